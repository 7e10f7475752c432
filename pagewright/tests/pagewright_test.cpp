/*
 * Drives the library against a browser object that loads pages of a sample site in the test data
 * folder, or of a generated site in a temporary folder. It checks frame numbering, address
 * lookups, titles, status text, the browser bar, selections as word places, word contexts and
 * document locations. The fixture records the count of live objects after each navigation, and
 * teardown checks that the library released everything it obtained. Helpers adopt the raw pointers
 * the library returns, and read or set selections through the test browser's body text and
 * character offsets.
 */
#include "pagewright/pagewright.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/codepage.h"
#include "browser/url.h"

namespace pagewright {
namespace {

using browser::Make;
using browser::Object;
using browser::Ref;

std::string Site(const char* page) {
  // The file URL of a sample-site page, converted the way the library's addresses are, so it
  // compares directly with what the library returns.
  return base::Utf16_To_Ansi(browser::To_Url(base::Utf8_To_Utf16(std::string(QUILLEX_TESTDATA "/site/") + page)));
}

std::string Url_Of(IHTMLDocument2* document) {
  std::u16string url;
  // A null document reads as "<null>", so a missing frame shows plainly in failure messages.
  if (!document) return "<null>";
  document->get_URL(url);
  return base::Utf16_To_Ansi(url);
}

// A browser window showing a page of the sample site. Every test also checks that each object
// the library obtained was released: only what the browser itself holds stays alive.
class PagewrightTest : public ::testing::Test {
 protected:
  void Show(const char* page, bool stepwise = false) {
    // Stepwise loading leaves the page unfinished until Complete_All, which the ready-state test
    // relies on.
    browser->Set_Stepwise(stepwise);
    BSTR url = com::Bstr_From_Ansi(Site(page));
    browser->Navigate(url);
    SysFreeString(url);
    // Taken after navigation, so the objects the browser holds for the page are part of the
    // baseline.
    baseline = Object::Live_Objects();
  }
  void TearDown() override {
    // Tests that never take a baseline skip the check.
    if (baseline >= 0) {
      EXPECT_EQ(Object::Live_Objects(), baseline) << "an object was not released";
    }
  }
  // Takes over a document or window the library returned.
  template <typename T>
  static Ref<T> Own(T* object) {
    return Ref<T>::Adopt(object);
  }
  std::string Frame_Url(int frame) {
    return Url_Of(Own(Pagewright::Get_Document_For_Frame(browser.Get(), frame)).Get());
  }
  // The text the document of the frame has selected.
  std::string Selected(int frame) {
    auto document = Own(Pagewright::Get_Document_For_Frame(browser.Get(), frame));
    // Selection offsets are character positions in the body text the test document keeps.
    const std::u16string& body = document->Get_Body_Text();
    return base::Utf16_To_Ansi(
        body.substr(document->Get_Selection_Start(), document->Get_Selection_End() - document->Get_Selection_Start()));
  }
  void Select_Text(int frame, const char16_t* text, int occurrence = 0) {
    auto document = Own(Pagewright::Get_Document_For_Frame(browser.Get(), frame));
    const std::u16string& body = document->Get_Body_Text();
    size_t at = body.find(text);
    // Each further search starts one character after the last match, so occurrence 1 is the second
    // match.
    for (int i = 0; i < occurrence; ++i) at = body.find(text, at + 1);
    ASSERT_NE(at, std::u16string::npos);
    document->Set_Selection(static_cast<int32_t>(at), static_cast<int32_t>(at + std::u16string_view(text).size()));
  }
  // The window holding the frame's document, reached through its parent window.
  Ref<IHTMLWindow2> Frame_Window(int frame) {
    auto document = Own(Pagewright::Get_Document_For_Frame(browser.Get(), frame));
    Ref<IHTMLWindow2> window;
    document->get_parentWindow(window);
    return window;
  }

  // A fresh browser for each test, with no page until something navigates it.
  Ref<IWebBrowser2> browser = Make<IWebBrowser2>();
  // -1 means no baseline was taken.
  int64_t baseline = -1;
};

TEST_F(PagewrightTest, APageWithoutFramesIsFrameZeroOnly) {
  Show("boats.htm");
  EXPECT_EQ(Pagewright::Get_Frame_Count(browser.Get()), 0);
  EXPECT_EQ(Frame_Url(0), Site("boats.htm"));
  EXPECT_EQ(Frame_Url(1), "<null>");
  auto main = Own(Pagewright::Get_Main_Document(browser.Get()));
  EXPECT_EQ(Url_Of(main.Get()), Site("boats.htm"));
}

TEST_F(PagewrightTest, LeafFramesAreNumberedDepthFirst) {
  Show("index.htm");  // menu, then main = (tides, boats)
  // Three leaves: menu, then tides and boats inside the nested frameset, which is not counted
  // itself.
  EXPECT_EQ(Pagewright::Get_Frame_Count(browser.Get()), 3);
  EXPECT_EQ(Frame_Url(0), Site("index.htm"));
  EXPECT_EQ(Frame_Url(1), Site("menu.htm"));
  EXPECT_EQ(Frame_Url(2), Site("tides.htm"));
  EXPECT_EQ(Frame_Url(3), Site("boats.htm"));
  EXPECT_EQ(Frame_Url(4), "<null>");
  EXPECT_EQ(Frame_Url(-1), "<null>");
  // The address is compared without case.
  EXPECT_EQ(Pagewright::Get_Document_Frame(browser.Get(), base::Ascii_Lower(Site("INDEX.HTM")).c_str()), 0);
  EXPECT_EQ(Pagewright::Get_Document_Frame(browser.Get(), Site("TIDES.htm").c_str()), 2);
  EXPECT_EQ(Pagewright::Get_Document_Frame(browser.Get(), Site("main.htm").c_str()), -1);  // a frameset
  EXPECT_EQ(Pagewright::Get_Document_Frame(browser.Get(), "file:///elsewhere.htm"), -1);
  int frame = 7;
  auto tides = Own(Pagewright::Get_Document_From_URL(browser.Get(), Site("tides.htm").c_str(), frame));
  // frame is overwritten with the number found; its earlier 7 is not kept.
  EXPECT_EQ(frame, 2);
  EXPECT_EQ(Url_Of(tides.Get()), Site("tides.htm"));
  // With frames present, an unknown address gives null and resets frame to -1.
  EXPECT_EQ(Pagewright::Get_Document_From_URL(browser.Get(), "file:///elsewhere.htm", frame), nullptr);
  EXPECT_EQ(frame, -1);
}

// A page of inline frames written to a temporary folder: leaves, an inline frame holding inline
// frames, one holding a frameset, one without an address, one address twice, then many more.
// Returns the leaf frames' addresses in the order they must be numbered (depth first).
std::vector<std::string> Write_Inline_Frame_Site(const std::filesystem::path& folder, int more) {
  std::filesystem::create_directories(folder);
  auto write = [&](const std::string& name, const std::string& html) { std::ofstream(folder / name) << html; };
  auto url = [&](const std::string& name) {
    return base::Utf16_To_Ansi(browser::To_Url(base::Utf8_To_Utf16((folder / name).string())));
  };
  auto iframe = [](const std::string& name) { return "<iframe src=\"" + name + "\"></iframe>"; };
  write("leaf.htm", "<p>leaf</p>");
  write("nest.htm", "<p>nest</p>" + iframe("inner1.htm") + iframe("inner2.htm"));
  write("inner1.htm", "<p>one</p>");
  write("inner2.htm", "<p>two</p>");
  write("set.htm", "<frameset cols='50%,50%'><frame src='left.htm'><frame src='right.htm'></frameset>");
  write("left.htm", "<p>left</p>");
  write("right.htm", "<p>right</p>");
  std::string top = "<html><body><p>top</p>" + iframe("leaf.htm") + iframe("nest.htm") + "<iframe></iframe>" +
                    iframe("leaf.htm") + iframe("set.htm");
  // Expected order: leaf, the two frames inside nest, the frame without a source (about:blank),
  // leaf again, then the frameset's two frames. set.htm itself is not a leaf.
  std::vector<std::string> leaves = {url("leaf.htm"),  url("inner1.htm"), url("inner2.htm"), "about:blank",
                                     url("leaf.htm"),  url("left.htm"),   url("right.htm")};
  // Each extra frame is appended both to the page and to the expected order.
  for (int i = 0; i < more; ++i) {
    const std::string name = "more" + std::to_string(i) + ".htm";
    write(name, "<p>more " + std::to_string(i) + "</p>");
    top += iframe(name);
    leaves.push_back(url(name));
  }
  write("top.htm", top + "</body></html>");
  return leaves;
}

TEST_F(PagewrightTest, GeneratedInlineFramePagesAreNumberedDepthFirst) {
  // The process id keeps separate runs from sharing the folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pagewright-frames-" + std::to_string(getpid()));
  const std::vector<std::string> leaves = Write_Inline_Frame_Site(folder, 60);
  const std::string top = base::Utf16_To_Ansi(browser::To_Url(base::Utf8_To_Utf16((folder / "top.htm").string())));
  BSTR address = com::Bstr_From_Ansi(top);
  browser->Navigate(address);
  SysFreeString(address);
  // The baseline is taken here because Show only loads sample-site pages.
  baseline = Object::Live_Objects();

  // Every leaf here has a document, so the count equals the number of expected addresses.
  EXPECT_EQ(Pagewright::Get_Frame_Count(browser.Get()), static_cast<int>(leaves.size()));
  EXPECT_EQ(Frame_Url(0), top);
  std::vector<Ref<IHTMLDocument2>> all = Pagewright::Get_Frame_Documents(browser.Get());
  ASSERT_EQ(all.size(), leaves.size());
  for (size_t i = 0; i < leaves.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    EXPECT_EQ(Frame_Url(number), leaves[i]) << "frame " << number;
    EXPECT_EQ(Url_Of(all[i].Get()), leaves[i]) << "frame " << number;
    // An address shown twice names its first frame.
    const int first = static_cast<int>(std::find(leaves.begin(), leaves.end(), leaves[i]) - leaves.begin()) + 1;
    EXPECT_EQ(Pagewright::Get_Document_Frame(browser.Get(), leaves[i].c_str()), first);
    int frame = 0;
    auto document = Own(Pagewright::Get_Document_From_URL(browser.Get(), leaves[i].c_str(), frame));
    EXPECT_EQ(frame, first);
    EXPECT_EQ(Url_Of(document.Get()), leaves[i]);
  }
  EXPECT_EQ(Frame_Url(static_cast<int>(leaves.size()) + 1), "<null>");
  // Releases the frame documents before the folder is removed.
  all.clear();
  std::filesystem::remove_all(folder);
}

TEST_F(PagewrightTest, TwoFramesWithOneAddressGiveTheFirst) {
  Show("twice.htm");
  // Both frames show boats.htm, so lookups by that address give frame 1.
  EXPECT_EQ(Pagewright::Get_Frame_Count(browser.Get()), 2);
  EXPECT_EQ(Pagewright::Get_Document_Frame(browser.Get(), Site("boats.htm").c_str()), 1);
  int frame = 0;
  Own(Pagewright::Get_Document_From_URL(browser.Get(), Site("boats.htm").c_str(), frame));
  EXPECT_EQ(frame, 1);
}

TEST_F(PagewrightTest, AFinishedPageWithoutFramesAnswersForAnyAddress) {
  Show("boats.htm", true);
  int frame = 5;
  EXPECT_FALSE(Pagewright::Is_Doc_Ready(Own(Pagewright::Get_Main_Document(browser.Get())).Get()));
  // The document is not complete yet, so an unknown address fails with -1.
  EXPECT_EQ(Pagewright::Get_Document_From_URL(browser.Get(), "file:///other.htm", frame), nullptr);
  EXPECT_EQ(frame, -1);
  browser->Complete_All();
  EXPECT_TRUE(Pagewright::Is_Doc_Ready(Own(Pagewright::Get_Main_Document(browser.Get())).Get()));
  // Once complete, a page without frames answers for any address as frame 0, while
  // Get_Document_Frame still gives -1.
  auto main = Own(Pagewright::Get_Document_From_URL(browser.Get(), "file:///other.htm", frame));
  EXPECT_EQ(frame, 0);
  EXPECT_EQ(Url_Of(main.Get()), Site("boats.htm"));
  EXPECT_EQ(Pagewright::Get_Document_Frame(browser.Get(), "file:///other.htm"), -1);
}

TEST_F(PagewrightTest, NothingShownGivesEmptyResults) {
  // Nothing is navigated, so the baseline is taken directly.
  baseline = Object::Live_Objects();
  int frame = 3;
  EXPECT_EQ(Pagewright::Get_Main_Document(browser.Get()), nullptr);
  EXPECT_EQ(Pagewright::Get_Frame_Count(browser.Get()), 0);
  EXPECT_EQ(Pagewright::Get_Document_From_URL(browser.Get(), "x", frame), nullptr);
  EXPECT_EQ(frame, -1);
  EXPECT_EQ(Pagewright::Get_Document_Frame(browser.Get(), "x"), -1);
  EXPECT_EQ(Pagewright::Get_Site_Title(browser.Get()), "");
  EXPECT_EQ(Pagewright::Get_Main_Document(nullptr), nullptr);
  EXPECT_FALSE(Pagewright::Select(browser.Get(), CIELocation(0, 1, 1)));
  CIESelection selection;
  EXPECT_EQ(Pagewright::Get_Window_With_Selection(browser.Get(), selection), nullptr);
  base::StringArray contexts(2, "kept");
  Pagewright::Get_All_Contexts(browser.Get(), "tide", 0, 1, 1, contexts);
  // Without a document the contexts keep their contents.
  EXPECT_EQ(contexts, base::StringArray(2, "kept"));
}

TEST_F(PagewrightTest, TellsTheBrowsersOwnEventsFromAFramesAndReadsTitles) {
  Show("index.htm");
  // Only the browser's own dispatch pointer counts as the main one.
  EXPECT_TRUE(Pagewright::Is_Main_Document(browser.Get(), browser.Get()));
  Ref<IHTMLWindow2> tides = Frame_Window(2);
  EXPECT_FALSE(Pagewright::Is_Main_Document(browser.Get(), tides.Get()));
  EXPECT_FALSE(Pagewright::Is_Main_Document(browser.Get(), nullptr));
  EXPECT_EQ(Pagewright::Get_Site_Title(browser.Get()), "Harbour Notes");
  EXPECT_EQ(Pagewright::Get_Site_Title(tides.Get()), "Harbour Notes");  // the frameset's, not the frame's
}

TEST_F(PagewrightTest, DrivesStatusTextHelpAndTheBar) {
  Show("boats.htm");
  auto status = [&] {
    BSTR text = nullptr;
    browser->get_StatusText(&text);
    std::string status = com::Ansi_From_Bstr(text);
    SysFreeString(text);
    return status;
  };
  // A character outside ASCII checks that the text comes back unchanged through the wide
  // conversion.
  Pagewright::Put_Status_Text(browser.Get(), "Indexing: 5% done \xE9");
  EXPECT_EQ(status(), "Indexing: 5% done \xE9");
  Pagewright::Put_Status_Text(browser.Get(), nullptr);
  EXPECT_EQ(status(), "");
  const GUID bar = {0x8A252525, 0xB3EA, 0x11D3, {0xAE, 0xE3, 0x00, 0xC0, 0xDF, 0x64, 0x78, 0x17}};
  Pagewright::Show_IE_Bar(browser.Get(), &bar, false);
  Pagewright::Show_IE_Bar(browser.Get(), &bar, true);
  ASSERT_EQ(browser->Get_Bar_Requests().size(), 2u);
  // The bar is named to the browser by the braced text form of the class id.
  EXPECT_EQ(browser->Get_Bar_Requests()[0].clsid, u"{8A252525-B3EA-11D3-AEE3-00C0DF647817}");
  EXPECT_FALSE(browser->Get_Bar_Requests()[0].show);
  EXPECT_TRUE(browser->Get_Bar_Requests()[1].show);
  Pagewright::Show_Help(browser.Get(), Site("tides.htm").c_str());
  // Show_Help navigates the browser itself, so frame 0 is now the tides page.
  EXPECT_EQ(Frame_Url(0), Site("tides.htm"));
  // Navigation replaced the page, so the baseline is taken again.
  baseline = Object::Live_Objects();
}

TEST_F(PagewrightTest, SelectionsAreCountedInWordsFromTheBodyStart) {
  Show("index.htm");
  // Frame 2's body: "Tides\r\nThe tide rises twice a day. ..."
  Ref<IHTMLWindow2> window = Frame_Window(2);
  CIESelection selection;
  EXPECT_FALSE(Pagewright::Get_Selection_In_Window(window.Get(), selection));  // nothing selected
  EXPECT_TRUE(selection.Is_Empty());

  Select_Text(2, u"Tides");
  ASSERT_TRUE(Pagewright::Get_Selection_In_Window(window.Get(), selection));
  EXPECT_EQ(selection.Get_Frame_Number(), 2);
  // "Tides" is word 0 and one word long.
  EXPECT_EQ(selection.Get_Word_Start_Count(), 0);
  EXPECT_EQ(selection.Get_Word_Length(), 1);
  EXPECT_EQ(selection.Get_Text(), "Tides");

  Select_Text(2, u"de rises");  // from the middle of word 2
  ASSERT_TRUE(Pagewright::Get_Selection_In_Window(window.Get(), selection));
  // Start counts word steps until the selection's start is reached, so a selection beginning
  // inside "tide" (word 2) starts at word 3.
  EXPECT_EQ(selection.Get_Word_Start_Count(), 3);
  EXPECT_EQ(selection.Get_Word_Length(), 1);

  Select_Text(2, u"tide", 1);  // "The tide falls": words "Tides The tide rises twice a day . The tide"
  ASSERT_TRUE(Pagewright::Get_Selection_In_Window(window.Get(), selection));
  EXPECT_EQ(selection.Get_Word_Start_Count(), 9);
  EXPECT_EQ(selection.Get_Word_Length(), 1);
  // Selecting the stored place again takes the word and the white space after it.
  browser->Get_Top_Window()->Get_Document();
  ASSERT_TRUE(Pagewright::Select(browser.Get(), selection));
  EXPECT_EQ(Selected(2), "tide ");
  ASSERT_TRUE(Pagewright::Select(browser.Get(), CIELocation(2, 9, 3)));
  EXPECT_EQ(Selected(2), "tide falls twice ");
  // Frame 9 does not exist on this page.
  EXPECT_FALSE(Pagewright::Select(browser.Get(), CIELocation(9, 0, 1)));
  EXPECT_FALSE(Pagewright::Select(browser.Get(), CIELocation(0, 0, 1)));  // a frameset has no text

  Select_Text(2, u"sail.");  // the end of the text
  ASSERT_TRUE(Pagewright::Get_Selection_In_Window(window.Get(), selection));
  // The full stop counts as a word, so "sail." is two words.
  EXPECT_EQ(selection.Get_Word_Length(), 2);
  ASSERT_TRUE(Pagewright::Select(browser.Get(), selection));
  EXPECT_EQ(Selected(2), "sail.");
}

TEST_F(PagewrightTest, FindsTheWindowHoldingTheSelection) {
  Show("index.htm");
  CIESelection selection;
  selection.Set_Location(0, 4, 4);
  // No text is selected anywhere, so no window is found.
  EXPECT_EQ(Pagewright::Get_Window_With_Selection(browser.Get(), selection), nullptr);
  Select_Text(2, u"neap");
  Ref<IHTMLWindow2> window = Own(Pagewright::Get_Window_With_Selection(browser.Get(), selection));
  ASSERT_TRUE(window);
  // The window found is frame 2's, reached by the walk from the main document.
  EXPECT_EQ(window.Get(), Frame_Window(2).Get());
  EXPECT_EQ(selection.Get_Text(), "neap");
  EXPECT_EQ(selection.Get_Frame_Number(), 0);  // as the caller set it
  ASSERT_TRUE(Pagewright::Get_Selection_In_Window(window.Get(), selection));
  // Get_Selection_In_Window works out the frame number itself.
  EXPECT_EQ(selection.Get_Frame_Number(), 2);
  // Show_Selection finds first-level frames only; tides is inside the nested frameset.
  Select_Text(1, u"Boats");
  auto menu = Own(Pagewright::Get_Document_For_Frame(browser.Get(), 1));
  // The menu's selection is emptied, so only tides has selected text.
  menu->Set_Selection(0, 0);
  Pagewright::Show_Selection(browser.Get());
  EXPECT_EQ(Selected(2), "neap");
}

TEST_F(PagewrightTest, AFrameShowingTheTopLevelAddressIsFrameZero) {
  Show("mirror.htm");  // an inline frame showing its own page, nested until the depth limit
  Ref<IHTMLWindow2> frame =
      Ref<IHTMLWindow2>::Retain(browser->Get_Top_Window()->Get_Document()->Get_Frame_Windows()[0].Get());
  frame->Get_Document()->Set_Selection(0, 6);
  CIESelection selection;
  selection.Set_Location(4, 4, 4);
  // The inline frame shows the top-level address, so it is frame 0 and the caller's 4 is replaced.
  ASSERT_TRUE(Pagewright::Get_Selection_In_Window(frame.Get(), selection));
  EXPECT_EQ(selection.Get_Frame_Number(), 0);
  EXPECT_EQ(selection.Get_Text(), "Mirror");
  // A frameset's own window has no text to select in.
  frame = nullptr;
  Show("index.htm");
  Ref<IHTMLWindow2> main =
      Ref<IHTMLWindow2>::Retain(browser->Get_Top_Window()->Get_Document()->Get_Frame_Windows()[1].Get());
  // The nested frameset's address matches no leaf, so the window has no frame number and the call
  // fails.
  EXPECT_FALSE(Pagewright::Get_Selection_In_Window(main.Get(), selection));
}

TEST_F(PagewrightTest, ContextsOfAWord) {
  Show("index.htm");
  base::StringArray contexts(3, "old");
  Pagewright::Get_All_Contexts(browser.Get(), "tide", 2, 3, 2, contexts);
  // Three words before the first "tide" reach past the body's start and stop there. The full stop
  // counts as one of the three before the second "tide". The third entry keeps "old" because there
  // are only two occurrences.
  EXPECT_EQ(contexts, (base::StringArray{"Tides\r\nThe tide rises twice ", "day. The tide falls twice ", "old"}));
  base::StringArray none;
  Pagewright::Get_All_Contexts(browser.Get(), "tide", 2, 3, 2, none);
  // An empty array asks for no contexts.
  EXPECT_TRUE(none.empty());
  base::StringArray capital(1, "old");
  Pagewright::Get_All_Contexts(browser.Get(), "Tide", 2, 1, 1, capital);  // case and whole words count
  EXPECT_EQ(capital, base::StringArray(1, "old"));
  base::StringArray zero(1);
  Pagewright::Get_All_Contexts(browser.Get(), "tide", 2, 0, 0, zero);
  // With no words around it, the context still takes the space after the word.
  EXPECT_EQ(zero[0], "tide ");
}

TEST_F(PagewrightTest, ShowsAContextAndGivesItsPositionKeepingTheUsersSelection) {
  Show("index.htm");
  Pagewright::Show_Context(browser.Get(), "tide", 2, 1, 1, 1);
  // One word on each side of the second "tide", with the space after the last word.
  EXPECT_EQ(Selected(2), "The tide falls ");
  Pagewright::Show_Context(browser.Get(), "tide", 2, 2, 1, 1);  // only two occurrences
  EXPECT_EQ(Selected(2), "The tide falls ");

  Select_Text(2, u"neap");
  int start = -1, length = -1;
  Pagewright::Get_Context_Position(browser.Get(), "tide", 2, 1, 1, 1, start, length);
  // Counting from 0 (Tides The tide rises twice a day . The), "The" is word 8, and the context is
  // three words long.
  EXPECT_EQ(start, 8);
  EXPECT_EQ(length, 3);
  // The user's selection is put back.
  EXPECT_EQ(Selected(2), "neap");
  // A word that does not occur reports the selection the document already had.
  Pagewright::Get_Context_Position(browser.Get(), "gale", 2, 0, 1, 1, start, length);
  EXPECT_EQ(Selected(2), "neap");
  CIESelection neap;
  ASSERT_TRUE(Pagewright::Get_Selection_In_Window(Frame_Window(2).Get(), neap));
  EXPECT_EQ(start, neap.Get_Word_Start_Count());
  // "neap" is a single word.
  EXPECT_EQ(length, 1);
  // A frame that does not exist zeroes both outputs.
  Pagewright::Get_Context_Position(browser.Get(), "tide", 9, 0, 1, 1, start, length);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 0);
}

TEST_F(PagewrightTest, ReadsDocumentLocations) {
  Show("index.htm");
  CDocumentLocation location;
  ASSERT_TRUE(Pagewright::Get_Document_Location(browser.Get(), 2, location));
  EXPECT_EQ(location.Get_Protocol(), "file:");
  EXPECT_EQ(location.Get_Host(), "");
  EXPECT_EQ(location.Get_Port(), "");
  EXPECT_EQ("/" + location.Get_Path(), Site("tides.htm").substr(7));
  EXPECT_EQ(location.Get_Parameters(), "");
  CDocumentLocation from_window;
  ASSERT_TRUE(Pagewright::Get_Document_Location(Frame_Window(3).Get(), from_window));
  EXPECT_TRUE(from_window.Get_Path().ends_with("boats.htm"));
  // The page has three leaves, so frame 4 has no document.
  EXPECT_FALSE(Pagewright::Get_Document_Location(browser.Get(), 4, location));

  Pagewright::Show_Help(browser.Get(), "http://Example.com:0080/a/b.htm?x=1");
  ASSERT_TRUE(Pagewright::Get_Document_Location(browser.Get(), 0, location));
  EXPECT_EQ(location.Get_Protocol(), "http:");
  // The host keeps the port text as given, while the port itself is rewritten as a number.
  EXPECT_EQ(location.Get_Host(), "Example.com:0080");
  EXPECT_EQ(location.Get_Port(), "80");
  EXPECT_EQ(location.Get_Path(), "/a/b.htm");
  EXPECT_EQ(location.Get_Parameters(), "?x=1");
  // Navigation replaced the page, so the baseline is taken again.
  baseline = Object::Live_Objects();
}

}  // namespace
}  // namespace pagewright
