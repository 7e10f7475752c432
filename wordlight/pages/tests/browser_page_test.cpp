#include "wordlight/browser_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/codepage.h"
#include "browser/url.h"
#include "wordlight/word_contexts.h"

namespace wordlight {
namespace {

using browser::Make;
using browser::Object;
using browser::Ref;
using pagewright::Pagewright;

std::u16string Site(const char16_t* page) {
  return browser::To_Url(base::Utf8_To_Utf16(QUILLEX_TESTDATA "/site/") + page);
}

class Listener : public IndexListener {
 public:
  void Index_Changed(IndexEvent event, int32_t frame) override { events.emplace_back(event, frame); }
  std::vector<std::pair<IndexEvent, int32_t>> events;
};

// A browser window with its word index and the forwarder of its events, as the add-on sets up.
class IndexedPageTest : public ::testing::Test {
 protected:
  IndexedPageTest() : page(browser.Get()), index(page), forwarder(browser.Get(), index) {
    index.Set_Listener(&listener);
  }
  void Navigate(const std::u16string& url) {
    BSTR text = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
    browser->Navigate(text);
    SysFreeString(text);
  }
  // Occurrences of a variant per frame, as "frame:count" pairs.
  std::string Counts(const char* key, const char* variant) {
    const WordEntry* entry = index.Get_Word_Table().Find(key);
    const VariantRecord* record = entry ? entry->Find_Variant(variant) : nullptr;
    std::string text;
    if (!record) return "-";
    for (const FrameCount& count : record->frames)
      text += (text.empty() ? "" : " ") + std::to_string(count.frame) + ":" + std::to_string(count.count);
    return text;
  }

  Ref<pagewright::IWebBrowser2> browser = Make<pagewright::IWebBrowser2>();
  BrowserPageAccess page;
  DocumentIndex index;
  BrowserEventForwarder forwarder;
  Listener listener;
};

TEST_F(IndexedPageTest, AFramesetIsIndexedFrameByFrameAsItLoads) {
  index.Set_Enabled(true);
  browser->Set_Stepwise(true);
  Navigate(Site(u"index.htm"));
  EXPECT_TRUE(index.Get_Word_Table().Empty());
  ASSERT_TRUE(browser->Complete_Next());  // menu
  EXPECT_EQ(Counts("harbour", "Harbour"), "1:1");
  EXPECT_EQ(Counts("dover", "Dover"), "-");  // only inside a drop-down list
  EXPECT_EQ(Counts("pick", "Pick"), "1:1");
  ASSERT_TRUE(browser->Complete_Next());  // tides
  EXPECT_EQ(Counts("tide", "tide"), "2:2");
  EXPECT_EQ(Counts("hidden", "hidden"), "-");  // script text is not shown
  browser->Complete_All();                     // boats, the nested frameset, the top level
  EXPECT_EQ(Counts("harbour", "harbour"), "3:1");
  EXPECT_EQ(Counts("boats", "Boats"), "1:1 3:1");
  EXPECT_EQ(Counts("skiff", "Skiff"), "3:1");
  EXPECT_EQ(index.Get_Frame_Count(), 3);
  EXPECT_TRUE(index.Is_Main_Indexed());
  EXPECT_TRUE(index.Get_Word_Table().Check_Invariants());
  // Title and META contents of every document are heading words.
  EXPECT_NE(index.Get_Heading_Words().Find_Variant("notes"), nullptr);
  EXPECT_NE(index.Get_Heading_Words().Find_Variant("8859"), nullptr);
  EXPECT_NE(index.Get_Heading_Words().Find_Variant("menu"), nullptr);

  // The contexts of a word in a frame, as many as the index counted.
  const VariantRecord* tide = index.Get_Word_Table().Find("tide")->Find_Variant("tide");
  ASSERT_EQ(tide->frames[0].frame, 2);
  pagewright::CStringArray contexts(tide->frames[0].count);
  Pagewright::Get_All_Contexts(browser.Get(), "tide", 2, 1, 1, contexts);
  EXPECT_EQ(contexts, (pagewright::CStringArray{"The tide rises ", "The tide falls "}));
}

TEST_F(IndexedPageTest, AFrameThatNavigatesReplacesItsWords) {
  index.Set_Enabled(true);
  Navigate(Site(u"index.htm"));
  ASSERT_EQ(Counts("skiff", "Skiff"), "3:1");
  listener.events.clear();
  browser->Get_Top_Window()->Get_Document()->Get_Frame_Windows()[1]->Get_Document()->Get_Frame_Windows()[1]->navigate(
      u"sub/note.htm");
  EXPECT_EQ(Counts("skiff", "Skiff"), "-");
  EXPECT_EQ(Counts("note", "note"), "3:1");
  EXPECT_EQ(Counts("tide", "tide"), "2:2");  // other frames keep theirs
  EXPECT_EQ(listener.events, (std::vector<std::pair<IndexEvent, int32_t>>{{FRAME_REMOVED, 3}, {WORDS_ADDED, 0}}));
}

TEST_F(IndexedPageTest, WithTheBarHiddenNothingIsReadUntilItIsShown) {
  Navigate(Site(u"selects.htm"));
  EXPECT_TRUE(index.Get_Word_Table().Empty());
  index.Set_Enabled(true);
  EXPECT_EQ(Counts("red", "Red"), "0:1");  // the drop-down's "Red" is not counted
  EXPECT_EQ(Counts("green", "Green"), "-");
  EXPECT_EQ(Counts("flag", "flag"), "0:1");
  EXPECT_EQ(Counts("small", "Small"), "-");
  index.Set_Enabled(false);
  EXPECT_TRUE(index.Get_Word_Table().Empty());
}

TEST_F(IndexedPageTest, ShowingTheBarWhileThePageLoadsReadsTheReadyFramesFirst) {
  browser->Set_Stepwise(true);
  Navigate(Site(u"index.htm"));
  ASSERT_TRUE(browser->Complete_Next());  // menu
  ASSERT_TRUE(browser->Complete_Next());  // tides
  index.Set_Enabled(true);
  EXPECT_FALSE(index.Is_Main_Indexed());
  EXPECT_EQ(Counts("pick", "Pick"), "1:1");
  EXPECT_EQ(Counts("tide", "tide"), "2:2");
  EXPECT_EQ(Counts("skiff", "Skiff"), "-");  // boats has not loaded yet
  browser->Complete_All();
  EXPECT_TRUE(index.Is_Main_Indexed());
  EXPECT_EQ(Counts("skiff", "Skiff"), "3:1");
  EXPECT_EQ(Counts("pick", "Pick"), "1:1");  // read once
  // Navigating the whole window empties the index and reads the new page.
  browser->Set_Stepwise(false);
  listener.events.clear();
  Navigate(Site(u"iframes.htm"));
  EXPECT_EQ(listener.events.front(), std::make_pair(INDEX_CLEARED, 0));
  EXPECT_EQ(Counts("skiff", "Skiff"), "-");
  EXPECT_EQ(Counts("between", "Between"), "0:1");
  EXPECT_EQ(Counts("note", "note"), "2:1");
  EXPECT_EQ(Counts("tide", "tide"), "1:2");
}

// Each frame's words are counted under its number whether the frames are read as they load or
// all at once when the bar is shown afterwards: a page of many inline frames, one of them
// holding two of its own, each frame with a word naming its place (0 is the top-level page).
TEST_F(IndexedPageTest, InlineFramesKeepTheirNumbersWhenReadAsTheyLoadOrAllAtOnce) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("wordlight-frames-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  auto write = [&](const std::string& name, const std::string& html) { std::ofstream(folder / name) << html; };
  const int kFrames = 40;
  std::string top = "<p>place0</p>";
  int place = 1;
  for (int i = 0; i < kFrames; ++i) {
    const std::string name = "f" + std::to_string(i) + ".htm";
    if (i == 5) {
      write(name, "<p>nested</p><iframe src='in1.htm'></iframe><iframe src='in2.htm'></iframe>");
      write("in1.htm", "<p>place" + std::to_string(place++) + "</p>");
      write("in2.htm", "<p>place" + std::to_string(place++) + "</p>");
    } else {
      write(name, "<p>place" + std::to_string(place++) + "</p>");
    }
    top += "<iframe src='" + name + "'></iframe>";
  }
  write("top.htm", top);
  const std::u16string url = browser::To_Url(base::Utf8_To_Utf16((folder / "top.htm").string()));

  index.Set_Enabled(true);
  Navigate(url);
  ASSERT_EQ(index.Get_Frame_Count(), place - 1);
  for (int n = 0; n < place; ++n) {
    const std::string word = "place" + std::to_string(n);
    EXPECT_EQ(Counts(word.c_str(), word.c_str()), std::to_string(n) + ":1");
  }
  EXPECT_EQ(Counts("nested", "nested"), "-");  // a frame holding frames is not a leaf

  auto other_browser = Make<pagewright::IWebBrowser2>();
  BrowserPageAccess other_page(other_browser.Get());
  DocumentIndex shown_later(other_page);
  BrowserEventForwarder other_forwarder(other_browser.Get(), shown_later);
  BSTR text = SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
  other_browser->Navigate(text);
  SysFreeString(text);
  shown_later.Set_Enabled(true);
  ASSERT_EQ(shown_later.Get_Word_Table().Size(), index.Get_Word_Table().Size());
  for (const auto& entry : index.Get_Word_Table().Get_Entries()) {
    const WordEntry* same = shown_later.Get_Word_Table().Find(entry->Get_Key());
    ASSERT_NE(same, nullptr) << entry->Get_Key();
    for (const auto& variant : entry->Get_Variants()) {
      const VariantRecord* record = same->Find_Variant(variant->text);
      ASSERT_NE(record, nullptr) << variant->text;
      ASSERT_EQ(record->frames.size(), variant->record.frames.size()) << variant->text;
      for (size_t i = 0; i < record->frames.size(); ++i) {
        EXPECT_EQ(record->frames[i].frame, variant->record.frames[i].frame) << variant->text;
        EXPECT_EQ(record->frames[i].count, variant->record.frames[i].count) << variant->text;
      }
    }
  }
  std::filesystem::remove_all(folder);
}

TEST_F(IndexedPageTest, EveryReferenceIsReleased) {
  index.Set_Enabled(true);
  Navigate(Site(u"index.htm"));
  const int64_t alive = Object::Live_Objects();
  index.Index_All();
  int32_t frame = 0;
  page.Get_Document_From_URL(base::Utf16_To_Ansi(Site(u"boats.htm")), frame);
  EXPECT_EQ(frame, 3);
  EXPECT_EQ(Object::Live_Objects(), alive);
}

TEST_F(IndexedPageTest, WordContextsAreCutFromTheFramesOfThePage) {
  index.Set_Enabled(true);
  Navigate(Site(u"index.htm"));
  DocumentIndexWindow window(&index);
  BrowserContextAccess access(browser.Get());
  Preferences preferences;
  preferences.Words_Before(1);
  preferences.Words_After(1);
  WordContexts contexts(window, access, preferences);

  // One context per occurrence the index counted, grouped by variant, then by frame.
  ASSERT_TRUE(contexts.Load_Contexts("tide"));
  ASSERT_EQ(contexts.Count(), index.Get_Word_Table().Find("tide")->Get_Total());
  std::vector<WordContext> in_tides;
  int falls = -1;
  for (int i = 0; i < contexts.Count(); ++i) {
    if (contexts.Get(i).variant != "tide" || contexts.Get(i).frame != 2) continue;
    in_tides.push_back(contexts.Get(i));
    if (contexts.Get(i).occurrence == 1) falls = i;
  }
  EXPECT_EQ(in_tides, (std::vector<WordContext>{{"tide", 2, 0, "The tide rises "}, {"tide", 2, 1, "The tide falls "}}));

  // The position of a context is counted in words of its frame's body text, and selecting
  // that position selects the context's words.
  int32_t start = -1, length = -1;
  ASSERT_TRUE(contexts.Get_Word_Context_Position(falls, start, length));
  EXPECT_GT(length, 0);
  pagewright::CIELocation location;
  location.Set_Location(2, start, length);
  EXPECT_TRUE(Pagewright::Select(browser.Get(), location));
  pagewright::CIESelection selection;
  pagewright::IHTMLWindow2* selected = Pagewright::Get_Window_With_Selection(browser.Get(), selection);
  ASSERT_NE(selected, nullptr);
  selected->Release();
  EXPECT_NE(selection.Get_Text().find("tide falls"), std::string::npos);

  // A word spread over several frames has one context per occurrence the index counted.
  ASSERT_TRUE(contexts.Load_Contexts("boats"));
  EXPECT_EQ(contexts.Count(), index.Get_Word_Table().Find("boats")->Get_Total());
  for (int i = 0; i < contexts.Count(); ++i)
    EXPECT_NE(contexts.Get(i).text.find(contexts.Get(i).variant), std::string::npos) << contexts.Get(i).text;
}

}  // namespace
}  // namespace wordlight
