/*
 * Drives WebBrowser over a test site of framesets and pages, checking the events it fires, the
 * documents and frame windows it builds and its COM interfaces. Navigate wraps a URL in a BSTR for
 * the browser. Recorder, a BrowserEventSink, logs each event as "dispid who file", while RawSink
 * implements IDispatch by hand to see the exact DISPPARAMS an advised sink receives. Either sink
 * can cancel a navigation whose URL ends with its cancel_url. Two tests compare
 * Object::Live_Objects before and after a scope to check that every object made in it has been
 * released.
 */
#include "browser/web_browser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "browser/url.h"
#include "win/headless.h"
#include "win/winuser.h"

namespace browser {
namespace {

// The site folder comes from the QUILLEX_TESTDATA path, and Site turns a page path under it into a
// URL with To_Url.
const std::u16string kSite = base::Utf8_To_Utf16(QUILLEX_TESTDATA "/site/");

std::u16string Site(const char16_t* page) {
  return To_Url(kSite + page);
}

// The BSTR is allocated from the UTF-16 data and freed as soon as Navigate returns.
HRESULT Navigate(WebBrowser& browser, const std::u16string& url) {
  BSTR text = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
  const HRESULT result = browser.Navigate(text);
  SysFreeString(text);
  return result;
}

// Records every event as "id name-of-object url-file-name".
class Recorder : public BrowserEventSink {
 public:
  explicit Recorder(WebBrowser& browser) : browser_(browser) {}
  // "browser" marks the browser itself; any other object is named by its window name, falling back
  // to "frame" when it is not an HtmlWindow. For example, the menu frame's BeforeNavigate2 logs as
  // "250 menu menu.htm".
  void On_Event(const BrowserEvent& event) override {
    std::u16string who = event.object ? u"browser" : u"-";  // OnQuit has no object
    if (event.object && event.object != static_cast<IDispatch*>(&browser_)) {
      who = u"frame";
      Ref<HtmlWindow> window = Query<HtmlWindow>(event.object);
      if (window) window->get_name(who);
    }
    // Only the file name after the last slash is logged; a URL with no slash, like the empty one
    // of OnQuit, is logged whole, giving "253 - ".
    const size_t slash = event.url.rfind(u'/');
    log.push_back(std::to_string(event.dispid) + " " + base::Utf16_To_Utf8(who) + " " +
                  base::Utf16_To_Utf8(slash == std::u16string::npos ? event.url : event.url.substr(slash + 1)));
    // Only events that carry a cancel flag can be cancelled, and only when their URL ends with
    // cancel_url.
    if (event.cancel && event.url.ends_with(cancel_url)) *event.cancel = VARIANT_TRUE;
  }
  std::vector<std::string> log;
  // Tests set this to a page name such as "boats.htm" to cancel navigations to that page.
  std::u16string cancel_url = u"\x1";

 private:
  // The browser is held by reference to tell its own events from its frames' events, so each
  // Recorder is declared after its browser and is destroyed first.
  WebBrowser& browser_;
};

std::u16string Body_Of(HtmlDocument* document) {
  return document ? document->Get_Body_Text() : u"<none>";
}

// A sink written directly against IDispatch: it records each call's identifier, the types of
// its arguments as they lie in DISPPARAMS (last argument first), the URL and the object.
class RawSink : public IDispatch {
 public:
  // One Invoke as seen. types holds each argument's variant type, last argument first, with "&"
  // for by reference and "->n" for the type inside a referenced variant.
  struct Call {
    DISPID member;
    std::string types;
    std::u16string url;
    IDispatch* object;
  };

  HRESULT QueryInterface(REFIID iid, void** object) override {
    // With refuse set, the sink denies DWebBrowserEvents2 while still answering IDispatch, and the
    // test expects Advise then to fail with CONNECT_E_CANNOTCONNECT.
    if (iid == IID_IUnknown || iid == IID_IDispatch || (iid == DIID_DWebBrowserEvents2 && !refuse)) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The sink lives on the stack, so the count is only tracked and never used to delete; the test
  // expects it back at 0 after Unadvise.
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                 UINT*) override {
    EXPECT_EQ(flags, DISPATCH_METHOD);
    Call call{member, "", u"", nullptr};
    for (UINT i = 0; i < parameters->cArgs; ++i) {
      const VARIANT& argument = parameters->rgvarg[i];
      // A VT_VARIANT | VT_BYREF argument pointing at a BSTR prints as "12&->8", and a plain
      // dispatch argument as "9".
      call.types += (i ? " " : "") + std::to_string(argument.vt & ~VT_BYREF) + (argument.vt & VT_BYREF ? "&" : "");
      if (argument.vt == (VT_VARIANT | VT_BYREF)) call.types += "->" + std::to_string(argument.pvarVal->vt);
    }
    // Arguments lie last first, so the object, which is the first argument, is the last element.
    // The URL, a referenced variant holding a BSTR, is the element before it.
    if (parameters->cArgs >= 2) {
      call.object = parameters->rgvarg[parameters->cArgs - 1].pdispVal;
      VARIANT* url = parameters->rgvarg[parameters->cArgs - 2].pvarVal;
      call.url = std::u16string(url->bstrVal, SysStringLen(url->bstrVal));
    }
    // The cancel flag is BeforeNavigate2's last argument, so it lies at index 0.
    if (member == DISPID_BEFORENAVIGATE2 && call.url.ends_with(cancel_url))
      *parameters->rgvarg[0].pboolVal = VARIANT_TRUE;
    calls.push_back(call);
    return S_OK;
  }

  ULONG references = 0;
  bool refuse = false;
  std::u16string cancel_url = u"\x1";
  std::vector<Call> calls;
};

// "?" marks an object that is not an HtmlWindow.
std::string Name_Of(IDispatch* object) {
  Ref<HtmlWindow> window = Query<HtmlWindow>(object);
  std::u16string name = u"?";
  if (window) window->get_name(name);
  return base::Utf16_To_Utf8(name);
}

TEST(WebBrowser, AnAdvisedSinkReceivesTheEventsThroughInvoke) {
  const int64_t before = Object::Live_Objects();
  RawSink sink;
  {
    auto browser = Make<WebBrowser>();
    IDispatch* self = browser.Get();
    void* found = nullptr;
    // Adopt is used because QueryInterface and FindConnectionPoint have already counted the
    // reference they return.
    ASSERT_EQ(browser->QueryInterface(IID_IConnectionPointContainer, &found), S_OK);
    auto container = Ref<IConnectionPointContainer>::Adopt(static_cast<IConnectionPointContainer*>(found));
    IConnectionPoint* raw_point = nullptr;
    ASSERT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &raw_point), S_OK);
    auto point = Ref<IConnectionPoint>::Adopt(raw_point);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);

    // BeforeNavigate2: cancel (bool by reference), headers, post data, target frame, flags,
    // the URL (variants by reference to a string, nothing, a string, a number and a string),
    // and the object last, as the arguments lie last first.
    const std::string before_navigate = "11& 12&->8 12&->0 12&->8 12&->3 12&->8 9";
    const std::string completed = "12&->8 9";
    // In stepwise mode Navigate returns after the top document's BeforeNavigate2 and
    // NavigateComplete2, so exactly two calls are seen; each Complete_Next then loads one more
    // frame.
    browser->Set_Stepwise(true);
    Navigate(*browser, Site(u"index.htm"));
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[0].member, DISPID_BEFORENAVIGATE2);
    EXPECT_EQ(sink.calls[0].types, before_navigate);
    EXPECT_EQ(sink.calls[0].url, Site(u"index.htm"));
    EXPECT_EQ(sink.calls[0].object, self);
    EXPECT_EQ(sink.calls[1].member, DISPID_NAVIGATECOMPLETE2);
    EXPECT_EQ(sink.calls[1].types, completed);
    EXPECT_EQ(sink.calls[1].object, self);

    // Each frame's events carry the frame's window while the page is still loading.
    ASSERT_TRUE(browser->Complete_Next());
    ASSERT_EQ(sink.calls.size(), 5u);
    for (size_t i = 2; i < 5; ++i) {
      EXPECT_EQ(sink.calls[i].member, std::vector<DISPID>({250, 252, 259})[i - 2]);
      EXPECT_EQ(sink.calls[i].types, i == 2 ? before_navigate : completed);
      EXPECT_EQ(sink.calls[i].url, Site(u"menu.htm"));
      EXPECT_EQ(Name_Of(sink.calls[i].object), "menu");
    }
    // The top document's DocumentComplete comes last, after all its frames.
    browser->Complete_All();
    EXPECT_EQ(sink.calls.back().member, DISPID_DOCUMENTCOMPLETE);
    EXPECT_EQ(sink.calls.back().types, completed);
    EXPECT_EQ(sink.calls.back().url, Site(u"index.htm"));
    EXPECT_EQ(sink.calls.back().object, self);

    // Cancelling in BeforeNavigate2 stops that navigation: the frame stays empty, and a
    // cancelled top-level navigation leaves the page on show.
    browser->Set_Stepwise(false);
    sink.calls.clear();
    sink.cancel_url = u"boats.htm";
    Navigate(*browser, Site(u"index.htm"));
    // Frame 1 of index.htm is main, whose frame 1 holds boats.htm. Once that load is cancelled the
    // frame gets no document, and boats.htm appears only in the BeforeNavigate2 call.
    HtmlDocument* main = browser->Get_Top_Window()->Get_Document()->Get_Frame_Windows()[1]->Get_Document();
    EXPECT_EQ(main->Get_Frame_Windows()[1]->Get_Document(), nullptr);
    EXPECT_EQ(std::count_if(sink.calls.begin(), sink.calls.end(),
                            [](const RawSink::Call& call) { return call.url.ends_with(u"boats.htm"); }),
              1);
    sink.calls.clear();
    // A cancelled top-level navigation fires only BeforeNavigate2 and leaves index.htm on show.
    Navigate(*browser, Site(u"boats.htm"));
    ASSERT_EQ(sink.calls.size(), 1u);
    std::u16string url;
    browser->Get_Top_Window()->Get_Document()->get_URL(url);
    EXPECT_EQ(url, Site(u"index.htm"));

    // Unadvise drops the point's reference to the sink, bringing it back to 0, and afterwards the
    // cookie is no longer known.
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(sink.references, 0u);
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    sink.calls.clear();
    Navigate(*browser, Site(u"boats.htm"));
    EXPECT_TRUE(sink.calls.empty());
    sink.refuse = true;
    EXPECT_EQ(point->Advise(&sink, &cookie), CONNECT_E_CANNOTCONNECT);
  }
  // Every object made in the block has been released.
  EXPECT_EQ(Object::Live_Objects(), before);
}

TEST(WebBrowser, ASinkRefusesMalformedEvents) {
  class Counter : public BrowserEventSink {
   public:
    void On_Event(const BrowserEvent&) override { ++events; }
    int events = 0;
  } counter;
  DISPPARAMS none{};
  // OnQuit needs no arguments and reaches On_Event. NavigateComplete2 with no arguments is
  // rejected by count, and an identifier the sink does not handle gives DISP_E_MEMBERNOTFOUND.
  EXPECT_EQ(counter.Invoke(DISPID_ONQUIT, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(counter.Invoke(DISPID_NAVIGATECOMPLETE2, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(counter.Invoke(102, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // The URL given directly instead of by reference.
  com::DispatchArguments arguments;
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_DISPATCH;
  VARIANT url = com::Variant_Bstr("file:///a.htm");
  // The URL goes in as a plain BSTR variant instead of a referenced one, so the type check fails
  // before On_Event is called.
  arguments.Add(&object).Add(&url);
  EXPECT_EQ(counter.Invoke(DISPID_DOCUMENTCOMPLETE, GUID_NULL, 0, DISPATCH_METHOD, arguments.Parameters(), nullptr,
                           nullptr, nullptr),
            DISP_E_TYPEMISMATCH);
  // Only the OnQuit call got through to On_Event.
  EXPECT_EQ(counter.events, 1);
  EXPECT_EQ(counter.Connect(nullptr), E_NOINTERFACE);
}

TEST(WebBrowser, FiresTheEventsOfAFramesetInTheBrowsersOrder) {
  const int64_t before = Object::Live_Objects();
  {
    auto browser = Make<WebBrowser>();
    Recorder recorder(*browser);
    ASSERT_EQ(recorder.Connect(browser.Get()), S_OK);
    EXPECT_EQ(Navigate(*browser, Site(u"index.htm")), S_OK);
    // Each document fires BeforeNavigate2 and NavigateComplete2 before its frames load depth
    // first, and its DocumentComplete only after all of its frames. So main completes after tides
    // and boats, and index completes last.
    const std::vector<std::string> expected = {
        "250 browser index.htm", "252 browser index.htm",                       // the frameset
        "250 menu menu.htm",     "252 menu menu.htm",     "259 menu menu.htm",  // first frame
        "250 main main.htm",     "252 main main.htm",                           // nested frameset
        "250 top tides.htm",     "252 top tides.htm",     "259 top tides.htm", "250 bottom boats.htm",
        "252 bottom boats.htm",  "259 bottom boats.htm",  "259 main main.htm", "259 browser index.htm"};
    EXPECT_EQ(recorder.log, expected);
    // After Disconnect no more events are logged.
    recorder.Disconnect();
    Navigate(*browser, Site(u"boats.htm"));
    EXPECT_EQ(recorder.log.size(), expected.size());
  }
  EXPECT_EQ(Object::Live_Objects(), before);
}

TEST(WebBrowser, StepwiseLoadingHoldsDocumentsLoading) {
  auto browser = Make<WebBrowser>();
  Recorder recorder(*browser);
  recorder.Connect(browser.Get());
  browser->Set_Stepwise(true);
  Navigate(*browser, Site(u"index.htm"));
  HtmlDocument* top = browser->Get_Top_Window()->Get_Document();
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(top->Is_Complete());
  EXPECT_EQ(recorder.log.size(), 2u);
  // Each step completes one frame page in load order, menu first and then tides; main stays
  // loading while boats is pending.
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
  // Complete_Next returns false once nothing is left to load.
  EXPECT_FALSE(browser->Complete_Next());
  EXPECT_EQ(recorder.log.back(), "259 browser index.htm");
}

TEST(WebBrowser, CancelStopsTheLoadOfThatDocument) {
  auto browser = Make<WebBrowser>();
  Recorder recorder(*browser);
  recorder.Connect(browser.Get());
  // Cancelling tides.htm leaves main's first frame without a document while its second, boats.htm,
  // still loads, and no NavigateComplete2 fires for tides.
  recorder.cancel_url = u"tides.htm";
  Navigate(*browser, Site(u"index.htm"));
  HtmlDocument* main = browser->Get_Top_Window()->Get_Document()->Get_Frame_Windows()[1]->Get_Document();
  EXPECT_EQ(main->Get_Frame_Windows()[0]->Get_Document(), nullptr);
  EXPECT_NE(main->Get_Frame_Windows()[1]->Get_Document(), nullptr);
  EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "252 top tides.htm"), 0);

  recorder.cancel_url = u"boats.htm";
  Navigate(*browser, Site(u"boats.htm"));
  std::u16string url;
  browser->Get_Top_Window()->Get_Document()->get_URL(url);
  EXPECT_TRUE(url.ends_with(u"index.htm"));  // the page on show stays
}

TEST(WebBrowser, FramesLoadRecursivelyWithRelativeAddresses) {
  auto browser = Make<WebBrowser>();
  Navigate(*browser, Site(u"iframes.htm"));
  HtmlDocument* page = browser->Get_Top_Window()->Get_Document();
  ASSERT_EQ(page->Get_Frame_Windows().size(), 2u);
  // The body text around the two frames joins its lines with CR LF.
  EXPECT_EQ(Body_Of(page), u"Before the frames.\r\nBetween the frames.\r\nAfter the frames.");
  HtmlDocument* note = page->Get_Frame_Windows()[1]->Get_Document();
  std::u16string url;
  note->get_URL(url);
  // The frame's relative address is resolved against the page's URL, into the sub folder.
  EXPECT_EQ(url, Site(u"sub/note.htm"));
  Ref<HtmlWindow> top;
  page->Get_Frame_Windows()[1]->get_top(top);
  EXPECT_EQ(top.Get(), browser->Get_Top_Window());
  IDispatch* document = nullptr;
  // get_Document returns a counted reference, which is released below.
  ASSERT_EQ(browser->get_Document(&document), S_OK);
  EXPECT_EQ(Query<HtmlDocument>(document).Get(), page);
  document->Release();

  // Frames by position: an integer variant in, the frame's window as a dispatch object out.
  Ref<FramesCollection> frames;
  page->get_frames(frames);
  VARIANT result;
  const struct {
    VARIANT index;
    HRESULT expected;
  } cases[] = {{com::Variant_I4(1), S_OK}, {com::Variant_I4(2), E_INVALIDARG}, {com::Variant_I4(-1), E_INVALIDARG}};
  for (const auto& c : cases) {
    EXPECT_EQ(frames->item(&c.index, &result), c.expected);
    if (c.expected == S_OK) {
      ASSERT_EQ(result.vt, VT_DISPATCH);
      EXPECT_EQ(result.pdispVal, static_cast<IDispatch*>(page->Get_Frame_Windows()[1].Get()));
    } else {
      EXPECT_EQ(result.vt, VT_EMPTY);
    }
    VariantClear(&result);
  }
  VARIANT unsigned_index;
  VariantInit(&unsigned_index);
  // An unsigned index is accepted as well.
  unsigned_index.vt = VT_UI4;
  unsigned_index.ulVal = 0;
  ASSERT_EQ(frames->item(&unsigned_index, &result), S_OK);
  VariantClear(&result);
  // A frame name instead of a number is rejected.
  VARIANT name = com::Variant_Bstr("note");
  EXPECT_EQ(frames->item(&name, &result), E_INVALIDARG);
  VariantClear(&name);
}

TEST(WebBrowser, APageFramingItselfEnds) {
  auto browser = Make<WebBrowser>();
  Recorder recorder(*browser);
  recorder.Connect(browser.Get());
  Navigate(*browser, Site(u"self.htm"));
  int depth = 0;
  // Follows each document's first frame downwards while the document has frames.
  for (HtmlDocument* d = browser->Get_Top_Window()->Get_Document(); d && !d->Get_Frame_Windows().empty();
       d = d->Get_Frame_Windows()[0]->Get_Document())
    ++depth;
  // The self-framing page nests until kMaxFrameDepth stops it, giving kMaxFrameDepth + 1 documents
  // that hold a frame. The load still ends with the top document's DocumentComplete.
  EXPECT_EQ(depth, kMaxFrameDepth + 1);
  EXPECT_EQ(recorder.log.back(), "259 browser self.htm");
}

TEST(WebBrowser, AFrameNavigatesOnItsOwn) {
  auto browser = Make<WebBrowser>();
  Recorder recorder(*browser);
  Navigate(*browser, Site(u"index.htm"));
  // Connecting after the page has loaded logs only the frame's own navigation.
  recorder.Connect(browser.Get());
  HtmlWindow* menu = browser->Get_Top_Window()->Get_Document()->Get_Frame_Windows()[0].Get();
  // The relative address is resolved for the menu frame, and only that window fires events, named
  // "menu".
  ASSERT_EQ(menu->navigate(u"boats.htm"), S_OK);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"250 menu boats.htm", "252 menu boats.htm", "259 menu boats.htm"}));
  EXPECT_EQ(Body_Of(menu->Get_Document()).substr(0, 5), u"Boats");
}

TEST(WebBrowser, StatusTextBarRequestsAndQuit) {
  auto browser = Make<WebBrowser>();
  // A non-null sentinel checks that the failing get_Document still clears its output.
  IDispatch* document = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(browser->get_Document(&document), E_FAIL);
  EXPECT_EQ(document, nullptr);
  BSTR text = com::Bstr_From_Ansi("Indexing");
  browser->put_StatusText(text);
  SysFreeString(text);
  BSTR status = nullptr;
  ASSERT_EQ(browser->get_StatusText(&status), S_OK);
  EXPECT_EQ(com::Ansi_From_Bstr(status), "Indexing");
  SysFreeString(status);
  // A null status text reads back as an empty string.
  browser->put_StatusText(nullptr);
  browser->get_StatusText(&status);
  EXPECT_EQ(SysStringLen(status), 0u);
  SysFreeString(status);
  EXPECT_EQ(browser->Get_Status_Text_Calls(), 2);

  // The bar's class identifier crosses as a string, the flag as a boolean.
  VARIANT clsid = com::Variant_Bstr("{8A252525-B3EA-11D3-AEE3-00C0DF647817}");
  VARIANT hide = com::Variant_Bool(false);
  VARIANT number = com::Variant_I4(1);
  VARIANT not_a_guid = com::Variant_Bstr("8A252525");
  // The class identifier must be a BSTR holding a braced GUID, and the flag must be a boolean or
  // absent, which shows the bar. Every other pairing returns E_INVALIDARG, and only the two
  // accepted calls are recorded.
  EXPECT_EQ(browser->ShowBrowserBar(&clsid, &hide), S_OK);
  EXPECT_EQ(browser->ShowBrowserBar(&clsid, nullptr), S_OK);  // no flag shows
  EXPECT_EQ(browser->ShowBrowserBar(&clsid, &number), E_INVALIDARG);
  EXPECT_EQ(browser->ShowBrowserBar(&number, &hide), E_INVALIDARG);
  EXPECT_EQ(browser->ShowBrowserBar(&not_a_guid, &hide), E_INVALIDARG);
  EXPECT_EQ(browser->ShowBrowserBar(nullptr, &hide), E_INVALIDARG);
  ASSERT_EQ(browser->Get_Bar_Requests().size(), 2u);
  EXPECT_EQ(browser->Get_Bar_Requests()[0].clsid, u"{8A252525-B3EA-11D3-AEE3-00C0DF647817}");
  EXPECT_FALSE(browser->Get_Bar_Requests()[0].show);
  EXPECT_TRUE(browser->Get_Bar_Requests()[1].show);
  VariantClear(&clsid);
  VariantClear(&not_a_guid);

  EXPECT_EQ(browser->Navigate(nullptr), E_INVALIDARG);
  Recorder recorder(*browser);
  recorder.Connect(browser.Get());
  // Quit fires OnQuit with no object and no URL, logged as "253 - ".
  browser->Quit();
  EXPECT_EQ(recorder.log, std::vector<std::string>{"253 - "});
}

TEST(WebBrowser, HasAHiddenTopLevelWindowOfItsOwnClass) {
  HWND window = nullptr;
  {
    auto browser = Make<WebBrowser>();
    ASSERT_EQ(browser->get_HWND(&window), S_OK);
    ASSERT_TRUE(IsWindow(window));
    char name[64] = {};
    GetClassName(window, name, sizeof name);
    // The window is a hidden top-level window of kBrowserWindowClass, owned by this thread and
    // distinct for each browser.
    EXPECT_STREQ(name, kBrowserWindowClass);
    EXPECT_EQ(GetParent(window), nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), win::Current_Thread_Id());
    auto other = Make<WebBrowser>();
    HWND other_window = nullptr;
    other->get_HWND(&other_window);
    EXPECT_NE(other_window, window);
  }
  // Destroying the browser destroys its window.
  EXPECT_FALSE(IsWindow(window));  // the window goes with its browser
}

TEST(WebBrowser, ObjectsAnswerQueryInterfaceForTheirOwnInterfaces) {
  auto browser = Make<WebBrowser>();
  Navigate(*browser, Site(u"boats.htm"));
  IDispatch* raw = nullptr;
  ASSERT_EQ(browser->get_Document(&raw), S_OK);
  Ref<IDispatch> document = Ref<IDispatch>::Adopt(raw);
  void* found = nullptr;
  // The document does not answer the browser's interface, and its output pointer is cleared; a
  // null output pointer gives E_POINTER.
  EXPECT_EQ(document->QueryInterface(IID_IWebBrowser2, &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(document->QueryInterface(IID_IHTMLDocument2, nullptr), E_POINTER);
  Ref<HtmlDocument> html = Query<HtmlDocument>(document.Get());
  ASSERT_TRUE(html);
  // Querying IUnknown from either reference gives the same pointer.
  EXPECT_EQ(Query<IUnknown>(html.Get()).Get(), Query<IUnknown>(document.Get()).Get());  // one identity
  Ref<Element> body;
  html->get_body(body);
  EXPECT_TRUE(Query<BodyElement>(body.Get()));
  EXPECT_TRUE(Query<Element>(Query<BodyElement>(body.Get()).Get()));
  EXPECT_FALSE(Query<MetaElement>(body.Get()));
  EXPECT_FALSE(Query<TxtRange>(body.Get()));
  Ref<HtmlWindow> window;
  html->get_parentWindow(window);
  EXPECT_FALSE(Query<HtmlDocument>(window.Get()));
  EXPECT_EQ(Query<WebBrowser>(browser.Get()).Get(), browser.Get());
  // The browser's connection-point container shares its identity and its count.
  Ref<IUnknown> container = Query<IUnknown>(browser.Get());
  void* points = nullptr;
  ASSERT_EQ(container->QueryInterface(IID_IConnectionPointContainer, &points), S_OK);
  auto cpc = Ref<IConnectionPointContainer>::Adopt(static_cast<IConnectionPointContainer*>(points));
  void* back = nullptr;
  // The container answers IUnknown with the browser's own IUnknown.
  ASSERT_EQ(cpc->QueryInterface(IID_IUnknown, &back), S_OK);
  EXPECT_EQ(back, container.Get());
  static_cast<IUnknown*>(back)->Release();
  IConnectionPoint* point = reinterpret_cast<IConnectionPoint*>(1);
  // Asking for any point other than DWebBrowserEvents2 fails and clears the sentinel.
  EXPECT_EQ(cpc->FindConnectionPoint(IID_IDispatch, &point), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point, nullptr);
}

TEST(WebBrowser, DocumentsOutliveTheirBrowserSafely) {
  Ref<HtmlDocument> kept;
  {
    auto browser = Make<WebBrowser>();
    Navigate(*browser, Site(u"index.htm"));
    // Retain takes its own reference to the raw frame document, which keeps the document alive
    // after the browser is gone.
    kept = Ref<HtmlDocument>::Retain(browser->Get_Top_Window()->Get_Document()->Get_Frame_Windows()[0]->Get_Document());
  }
  Ref<HtmlWindow> window;
  // With its browser gone the document has no parent window but keeps its body text.
  EXPECT_EQ(kept->get_parentWindow(window), E_FAIL);
  EXPECT_FALSE(Body_Of(kept.Get()).empty());

  // A frame window kept from a page the browser has left stands alone.
  Ref<HtmlWindow> frame;
  {
    auto browser = Make<WebBrowser>();
    Navigate(*browser, Site(u"index.htm"));
    HtmlDocument* main = browser->Get_Top_Window()->Get_Document()->Get_Frame_Windows()[1]->Get_Document();
    frame = main->Get_Frame_Windows()[0];
    // Navigating away leaves the kept frame window detached from the browser.
    Navigate(*browser, Site(u"boats.htm"));
  }
  Ref<HtmlWindow> top;
  frame->get_top(top);
  // A detached frame window is its own top and can no longer navigate.
  EXPECT_EQ(top.Get(), frame.Get());
  EXPECT_EQ(frame->navigate(u"boats.htm"), E_FAIL);
}

}  // namespace
}  // namespace browser
