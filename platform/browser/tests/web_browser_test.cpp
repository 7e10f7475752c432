#include "browser/web_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "browser/url.h"

namespace browser {
namespace {

const std::u16string kSite = base::Utf8_To_Utf16(QUILLEX_TESTDATA "/site/");

std::u16string Site(const char16_t* page) {
  return To_Url(kSite + page);
}

// Records every event as "id name-of-object url-file-name".
class Recorder : public BrowserEventSink {
 public:
  explicit Recorder(WebBrowser& browser) : browser_(browser) {}
  void Invoke(const BrowserEvent& event) override {
    std::u16string who = u"browser";
    if (event.object != static_cast<Object*>(&browser_)) {
      who = u"frame";
      static_cast<HtmlWindow*>(event.object)->get_name(who);
    }
    const size_t slash = event.url.rfind(u'/');
    log.push_back(std::to_string(event.dispid) + " " + base::Utf16_To_Utf8(who) + " " +
                  base::Utf16_To_Utf8(slash == std::u16string::npos ? event.url : event.url.substr(slash + 1)));
    if (event.cancel && event.url.ends_with(cancel_url)) *event.cancel = true;
  }
  std::vector<std::string> log;
  std::u16string cancel_url = u"\x1";

 private:
  WebBrowser& browser_;
};

std::u16string Body_Of(HtmlDocument* document) {
  return document ? document->Get_Body_Text() : u"<none>";
}

TEST(WebBrowser, FiresTheEventsOfAFramesetInTheBrowsersOrder) {
  const int64_t before = Object::Live_Objects();
  {
    auto browser = Make<WebBrowser>();
    Recorder recorder(*browser);
    const uint32_t cookie = browser->Advise(&recorder);
    EXPECT_EQ(browser->Navigate(Site(u"index.htm").c_str()), S_OK);
    const std::vector<std::string> expected = {
        "250 browser index.htm", "252 browser index.htm",                       // the frameset
        "250 menu menu.htm",     "252 menu menu.htm",     "259 menu menu.htm",  // first frame
        "250 main main.htm",     "252 main main.htm",                           // nested frameset
        "250 top tides.htm",     "252 top tides.htm",     "259 top tides.htm", "250 bottom boats.htm",
        "252 bottom boats.htm",  "259 bottom boats.htm",  "259 main main.htm", "259 browser index.htm"};
    EXPECT_EQ(recorder.log, expected);
    browser->Unadvise(cookie);
    browser->Navigate(Site(u"boats.htm").c_str());
    EXPECT_EQ(recorder.log.size(), expected.size());
  }
  EXPECT_EQ(Object::Live_Objects(), before);
}

TEST(WebBrowser, StepwiseLoadingHoldsDocumentsLoading) {
  auto browser = Make<WebBrowser>();
  Recorder recorder(*browser);
  browser->Advise(&recorder);
  browser->Set_Stepwise(true);
  browser->Navigate(Site(u"index.htm").c_str());
  HtmlDocument* top = browser->Get_Top_Window()->Get_Document();
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(top->Is_Complete());
  EXPECT_EQ(recorder.log.size(), 2u);
  ASSERT_TRUE(browser->Complete_Next());
  EXPECT_EQ(recorder.log.back(), "259 menu menu.htm");
  ASSERT_TRUE(browser->Complete_Next());
  EXPECT_EQ(recorder.log.back(), "259 top tides.htm");
  HtmlWindow* main = top->Get_Frame_Windows()[1].Get();
  EXPECT_FALSE(main->Get_Document()->Is_Complete());
  std::u16string state;
  main->Get_Document()->get_readyState(state);
  EXPECT_EQ(state, u"loading");
  browser->Complete_All();
  EXPECT_TRUE(top->Is_Complete());
  EXPECT_FALSE(browser->Complete_Next());
  EXPECT_EQ(recorder.log.back(), "259 browser index.htm");
}

TEST(WebBrowser, CancelStopsTheLoadOfThatDocument) {
  auto browser = Make<WebBrowser>();
  Recorder recorder(*browser);
  browser->Advise(&recorder);
  recorder.cancel_url = u"tides.htm";
  browser->Navigate(Site(u"index.htm").c_str());
  HtmlDocument* main = browser->Get_Top_Window()->Get_Document()->Get_Frame_Windows()[1]->Get_Document();
  EXPECT_EQ(main->Get_Frame_Windows()[0]->Get_Document(), nullptr);
  EXPECT_NE(main->Get_Frame_Windows()[1]->Get_Document(), nullptr);
  EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "252 top tides.htm"), 0);

  recorder.cancel_url = u"boats.htm";
  browser->Navigate(Site(u"boats.htm").c_str());
  std::u16string url;
  browser->Get_Top_Window()->Get_Document()->get_URL(url);
  EXPECT_TRUE(url.ends_with(u"index.htm"));  // the page on show stays
}

TEST(WebBrowser, FramesLoadRecursivelyWithRelativeAddresses) {
  auto browser = Make<WebBrowser>();
  browser->Navigate(Site(u"iframes.htm").c_str());
  HtmlDocument* page = browser->Get_Top_Window()->Get_Document();
  ASSERT_EQ(page->Get_Frame_Windows().size(), 2u);
  EXPECT_EQ(Body_Of(page), u"Before the frames.\r\nBetween the frames.\r\nAfter the frames.");
  HtmlDocument* note = page->Get_Frame_Windows()[1]->Get_Document();
  std::u16string url;
  note->get_URL(url);
  EXPECT_EQ(url, Site(u"sub/note.htm"));
  Ref<HtmlWindow> top;
  page->Get_Frame_Windows()[1]->get_top(top);
  EXPECT_EQ(top.Get(), browser->Get_Top_Window());
  Ref<Object> document;
  ASSERT_EQ(browser->get_Document(document), S_OK);
  EXPECT_EQ(Query<HtmlDocument>(document.Get()).Get(), page);
}

TEST(WebBrowser, APageFramingItselfEnds) {
  auto browser = Make<WebBrowser>();
  Recorder recorder(*browser);
  browser->Advise(&recorder);
  browser->Navigate(Site(u"self.htm").c_str());
  int depth = 0;
  for (HtmlDocument* d = browser->Get_Top_Window()->Get_Document(); d && !d->Get_Frame_Windows().empty();
       d = d->Get_Frame_Windows()[0]->Get_Document())
    ++depth;
  EXPECT_EQ(depth, kMaxFrameDepth + 1);
  EXPECT_EQ(recorder.log.back(), "259 browser self.htm");
}

TEST(WebBrowser, AFrameNavigatesOnItsOwn) {
  auto browser = Make<WebBrowser>();
  Recorder recorder(*browser);
  browser->Navigate(Site(u"index.htm").c_str());
  browser->Advise(&recorder);
  HtmlWindow* menu = browser->Get_Top_Window()->Get_Document()->Get_Frame_Windows()[0].Get();
  ASSERT_EQ(menu->navigate(u"boats.htm"), S_OK);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"250 menu boats.htm", "252 menu boats.htm", "259 menu boats.htm"}));
  EXPECT_EQ(Body_Of(menu->Get_Document()).substr(0, 5), u"Boats");
}

TEST(WebBrowser, StatusTextBarRequestsQuitAndWindowHandle) {
  HWND handle = reinterpret_cast<HWND>(0x1234);
  auto browser = Make<WebBrowser>(handle);
  HWND got = nullptr;
  browser->get_HWND(got);
  EXPECT_EQ(got, handle);
  Ref<Object> document;
  EXPECT_EQ(browser->get_Document(document), E_FAIL);
  browser->put_StatusText(u"Indexing");
  browser->put_StatusText(nullptr);
  std::u16string status = u"x";
  browser->get_StatusText(status);
  EXPECT_EQ(status, u"");
  EXPECT_EQ(browser->Get_Status_Text_Calls(), 2);
  browser->ShowBrowserBar(u"{8A252525-B3EA-11D3-AEE3-00C0DF647817}", false);
  ASSERT_EQ(browser->Get_Bar_Requests().size(), 1u);
  EXPECT_FALSE(browser->Get_Bar_Requests()[0].show);
  EXPECT_EQ(browser->Navigate(nullptr), E_INVALIDARG);
  Recorder recorder(*browser);
  browser->Advise(&recorder);
  browser->Quit();
  EXPECT_EQ(recorder.log, std::vector<std::string>{"253 browser "});
}

TEST(WebBrowser, DocumentsOutliveTheirBrowserSafely) {
  Ref<HtmlDocument> kept;
  {
    auto browser = Make<WebBrowser>();
    browser->Navigate(Site(u"index.htm").c_str());
    kept = Ref<HtmlDocument>::Retain(browser->Get_Top_Window()->Get_Document()->Get_Frame_Windows()[0]->Get_Document());
  }
  Ref<HtmlWindow> window;
  EXPECT_EQ(kept->get_parentWindow(window), E_FAIL);
  EXPECT_FALSE(Body_Of(kept.Get()).empty());

  // A frame window kept from a page the browser has left stands alone.
  Ref<HtmlWindow> frame;
  {
    auto browser = Make<WebBrowser>();
    browser->Navigate(Site(u"index.htm").c_str());
    HtmlDocument* main = browser->Get_Top_Window()->Get_Document()->Get_Frame_Windows()[1]->Get_Document();
    frame = main->Get_Frame_Windows()[0];
    browser->Navigate(Site(u"boats.htm").c_str());
  }
  Ref<HtmlWindow> top;
  frame->get_top(top);
  EXPECT_EQ(top.Get(), frame.Get());
  EXPECT_EQ(frame->navigate(u"boats.htm"), E_FAIL);
}

}  // namespace
}  // namespace browser
