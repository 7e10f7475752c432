/*
 * Tests DocumentIndex against a fake page model. FakePage hands out a FakeHandle for the top-level
 * document and for each numbered frame, and each handle yields a FakeText returning that
 * document's title, metas, body and drop-down texts. A Recorder listener logs each index event
 * with its frame number. Events reach the index only as On_Navigate_Complete and
 * On_Document_Complete calls carrying an event object and a URL, and two member addresses in
 * FakePage stand for the top-level browser and a frame's browser.
 */
#include "wordlight/document_index.h"

#include "base/codepage.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <utility>

namespace wordlight {
namespace {

// A small page model: a top-level document and its frames, each with its texts.
struct FakeDocument {
  std::string url;
  // Is_Doc_Ready reports this flag; a document that is not ready is skipped until its completion
  // event.
  bool ready = true;
  std::u16string title;
  std::vector<std::u16string> metas;
  // std::nullopt makes Get_Body_Text return false, while an empty string gives a body with no
  // words.
  std::optional<std::u16string> body = u"";
  std::vector<std::u16string> selects;
  // When set, Get_Body_Text throws, so the index has to cope with an exception from the object
  // model.
  bool body_read_fails = false;
};

class FakeText : public DocumentText {
 public:
  // Takes a copy of the document, so changes the test makes to the page after Get_Text do not
  // reach this text.
  explicit FakeText(const FakeDocument& doc) : doc_(doc) {}
  std::u16string Get_Title() override { return doc_.title; }
  std::vector<std::u16string> Get_Meta_Contents() override { return doc_.metas; }
  bool Get_Body_Text(std::string& text) override {
    if (doc_.body_read_fails) throw std::runtime_error("object model read failed");
    if (!doc_.body) return false;
    text = base::Utf16_To_Ansi(*doc_.body);
    return true;
  }
  std::vector<std::u16string> Get_Drop_Down_Texts() override { return doc_.selects; }

 private:
  FakeDocument doc_;
};

class FakeHandle : public PageDocument {
 public:
  // Holds a reference into FakePage, so Is_Doc_Ready sees the readiness flag as the test changes
  // it; the FakeDocument must outlive the handle.
  explicit FakeHandle(const FakeDocument& doc) : doc_(doc) {}
  bool Is_Doc_Ready() override { return doc_.ready; }
  std::unique_ptr<DocumentText> Get_Text() override { return std::make_unique<FakeText>(doc_); }

 private:
  const FakeDocument& doc_;
};

class FakePage : public PageAccess {
 public:
  std::optional<FakeDocument> main;
  std::vector<FakeDocument> frames;
  std::vector<std::string> status;
  // Objects named in events: the top-level browser and the frames' browsers.
  const int top_object = 0;
  const int frame_object = 0;

  std::unique_ptr<PageDocument> Get_Main_Document() override {
    return main ? std::make_unique<FakeHandle>(*main) : nullptr;
  }
  int32_t Get_Frame_Count() override { return static_cast<int32_t>(frames.size()); }
  // Frames are numbered from 1; 0 and numbers past the end give no document.
  std::unique_ptr<PageDocument> Get_Document_For_Frame(int32_t n) override {
    if (n < 1 || n > Get_Frame_Count()) return nullptr;
    return std::make_unique<FakeHandle>(frames[n - 1]);
  }
  // A URL that no frame has leaves frame at -1 from Get_Document_Frame. The top-level document can
  // still be returned with that number, and the index then reads it as an unknown frame.
  std::unique_ptr<PageDocument> Get_Document_From_URL(const std::string& url, int32_t& frame) override {
    frame = Get_Document_Frame(url);
    if (frame > 0) return Get_Document_For_Frame(frame);
    if (main && main->url == url) return std::make_unique<FakeHandle>(*main);
    return nullptr;
  }
  int32_t Get_Document_Frame(const std::string& url) override {
    for (size_t i = 0; i < frames.size(); ++i)
      if (frames[i].url == url) return static_cast<int32_t>(i + 1);
    return -1;
  }
  bool Is_Main_Document(EventObject object) override { return object == &top_object; }
  void Put_Status_Text(const std::string& text) override { status.push_back(text); }
};

struct Recorder : IndexListener {
  std::vector<std::pair<IndexEvent, int32_t>> events;
  void Index_Changed(IndexEvent event, int32_t frame) override { events.emplace_back(event, frame); }
};

using Events = std::vector<std::pair<IndexEvent, int32_t>>;

class DocumentIndexTest : public ::testing::Test {
 protected:
  DocumentIndexTest() { index.Set_Listener(&listener); }

  // The frame numbers a word was counted in, in the order met.
  std::vector<int32_t> Frames_Of(const std::string& key) {
    std::vector<int32_t> frames;
    // A word missing from the table yields an empty list; otherwise each variant adds its frame
    // counts in stored order.
    if (const WordEntry* entry = index.Get_Word_Table().Find(key))
      for (const auto& variant : entry->Get_Variants())
        for (const FrameCount& fc : variant->record.frames) frames.push_back(fc.frame);
    return frames;
  }

  void Load_Two_Frame_Page() {
    // "shared" appears both in the top document and in frame 1, so it shows the order in which the
    // two are read.
    page.main = FakeDocument{"file:///top.html", true, u"Top Title", {}, u"topword shared", {}};
    page.frames = {FakeDocument{"file:///one.html", true, u"", {}, u"oneword shared", {}},
                   FakeDocument{"file:///two.html", true, u"", {}, u"twoword", {}}};
  }

  FakePage page;
  // page is declared before index, so it is constructed first and can be handed to the index by
  // reference.
  DocumentIndex index{page};
  Recorder listener;
  EventObject top = &page.top_object;
  EventObject frame = &page.frame_object;
};

TEST_F(DocumentIndexTest, HiddenBarIgnoresEventsAndShowingIndexesThePage) {
  Load_Two_Frame_Page();
  // While the index is disabled, navigation and completion events leave the table empty and notify
  // nothing.
  index.On_Navigate_Complete(top, "file:///top.html");
  index.On_Document_Complete(top, "file:///top.html");
  EXPECT_TRUE(index.Get_Word_Table().Empty());
  EXPECT_TRUE(listener.events.empty());

  index.Set_Enabled(true);
  EXPECT_TRUE(index.Is_Main_Indexed());
  // Frames are read before the top-level document.
  EXPECT_EQ(listener.events, (Events{{INDEX_CLEARED, 0}, {WORDS_ADDED, 0}, {WORDS_ADDED, 0}, {WORDS_ADDED, 0}}));
  // Frame 1 is read before the top document, so "shared" lists frame 1 and then frame 0.
  EXPECT_EQ(Frames_Of("shared"), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(Frames_Of("oneword"), (std::vector<int32_t>{1}));
  EXPECT_EQ(Frames_Of("twoword"), (std::vector<int32_t>{2}));
  EXPECT_EQ(Frames_Of("topword"), (std::vector<int32_t>{0}));
  // The title "Top Title" is scanned into the heading words in lower case.
  EXPECT_NE(index.Get_Heading_Words().Find_Variant("title"), nullptr);

  index.Set_Enabled(false);
  EXPECT_TRUE(index.Get_Word_Table().Empty());
  EXPECT_EQ(index.Get_Heading_Words().Get_Total(), 0);
  EXPECT_FALSE(index.Is_Main_Indexed());
  EXPECT_EQ(listener.events.back(), std::make_pair(INDEX_CLEARED, 0));
}

TEST_F(DocumentIndexTest, ShowingWhileTheTopDocumentLoadsWaitsForItsCompletion) {
  Load_Two_Frame_Page();
  page.main->ready = false;
  // Frame 2 is not ready, so enabling skips it while frame 1 is still read.
  page.frames[1].ready = false;
  index.Set_Enabled(true);
  EXPECT_FALSE(index.Is_Main_Indexed());
  EXPECT_EQ(Frames_Of("oneword"), (std::vector<int32_t>{1}));
  EXPECT_TRUE(Frames_Of("twoword").empty());
  EXPECT_TRUE(Frames_Of("topword").empty());

  page.frames[1].ready = true;
  // A completion for a frame's URL reads that frame under the number the URL maps to.
  index.On_Document_Complete(frame, "file:///two.html");
  EXPECT_EQ(Frames_Of("twoword"), (std::vector<int32_t>{2}));

  page.main->ready = true;
  index.On_Document_Complete(top, "file:///top.html");
  EXPECT_TRUE(index.Is_Main_Indexed());
  EXPECT_EQ(Frames_Of("topword"), (std::vector<int32_t>{0}));
  EXPECT_EQ(index.Get_Frame_Count(), 2);

  // A second completion of the top document does not read it twice.
  index.On_Document_Complete(top, "file:///top.html");
  EXPECT_EQ(index.Get_Word_Table().Find("topword")->Get_Total(), 1);
}

TEST_F(DocumentIndexTest, ANavigatingFrameIsRemovedThenReadAgain) {
  Load_Two_Frame_Page();
  index.Set_Enabled(true);
  listener.events.clear();

  // Frame 2 navigates to a new page: its old words go at navigation...
  page.frames[1].body = u"threeword";
  index.On_Navigate_Complete(frame, "file:///two.html");
  EXPECT_EQ(listener.events, (Events{{FRAME_REMOVED, 2}}));
  EXPECT_EQ(index.Get_Word_Table().Find("twoword"), nullptr);
  // ...and the new words come as frame 2 when its document completes.
  index.On_Document_Complete(frame, "file:///two.html");
  EXPECT_EQ(Frames_Of("threeword"), (std::vector<int32_t>{2}));

  listener.events.clear();
  index.On_Navigate_Complete(frame, "file:///one.html");
  EXPECT_EQ(listener.events, (Events{{FRAME_REMOVED, 1}}));
  // "shared" loses its frame 1 count but keeps its frame 0 count from the top document.
  EXPECT_EQ(Frames_Of("shared"), (std::vector<int32_t>{0}));
  EXPECT_TRUE(index.Get_Word_Table().Check_Invariants());

  // A top-level navigation clears everything and waits for the new page.
  index.On_Navigate_Complete(top, "file:///next.html");
  EXPECT_TRUE(index.Get_Word_Table().Empty());
  EXPECT_FALSE(index.Is_Main_Indexed());
}

TEST_F(DocumentIndexTest, FrameRemovalReportsOnlyWhenAWordVanished) {
  page.main = FakeDocument{"file:///top.html", true, u"", {}, u"common", {}};
  page.frames = {FakeDocument{"file:///one.html", true, u"", {}, u"common", {}}};
  index.Set_Enabled(true);
  listener.events.clear();
  index.On_Navigate_Complete(frame, "file:///one.html");
  // "common" stays because the top document also counted it, so no FRAME_REMOVED is sent, though
  // its total drops from 2 to 1.
  EXPECT_TRUE(listener.events.empty());
  EXPECT_EQ(index.Get_Word_Table().Find("common")->Get_Total(), 1);
}

TEST_F(DocumentIndexTest, UnknownFrameWordsStayUntilANavigationMatchesNothing) {
  page.main = FakeDocument{"file:///top.html", true, u"", {}, u"topword", {}};
  index.Set_Enabled(true);
  // A document found by URL without a frame number is read as frame -1.
  page.main->url = "file:///stray.html";
  page.main->body = u"strayword";
  // The completion comes from the frame object with a URL that no frame has, so the lookup falls
  // back to the top document under frame -1.
  index.On_Document_Complete(frame, "file:///stray.html");
  EXPECT_EQ(Frames_Of("strayword"), (std::vector<int32_t>{-1}));
  listener.events.clear();
  // A navigation to a URL that matches no frame removes the words held under frame -1.
  index.On_Navigate_Complete(frame, "file:///nowhere.html");
  EXPECT_EQ(listener.events, (Events{{FRAME_REMOVED, -1}}));
  EXPECT_EQ(index.Get_Word_Table().Find("strayword"), nullptr);
}

TEST_F(DocumentIndexTest, EmptyUrlCompletionIsIgnored) {
  Load_Two_Frame_Page();
  page.main->ready = false;
  index.Set_Enabled(true);
  page.main->ready = true;
  listener.events.clear();
  // A completion with an empty URL does nothing, even though the top document is ready by now.
  index.On_Document_Complete(top, "");
  EXPECT_TRUE(listener.events.empty());
  EXPECT_FALSE(index.Is_Main_Indexed());
}

TEST_F(DocumentIndexTest, DropDownTextsAreExcludedAtTheirFirstOccurrence) {
  // The list's text "red green" occurs first in the sentence, so that occurrence is the one
  // dropped, and the words of the list itself are counted.
  page.main = FakeDocument{"file:///top.html", true, u"", {}, u"pick red green\r\nred green onlyinlist", {}};
  // The empty list text and the one absent from the body exclude nothing.
  page.main->selects = {u"red green", u"", u"absent"};
  index.Set_Enabled(true);
  // With the first "red green" excluded, each of those words is counted once, from the second
  // line.
  EXPECT_EQ(index.Get_Word_Table().Find("pick")->Get_Total(), 1);
  EXPECT_EQ(index.Get_Word_Table().Find("red")->Get_Total(), 1);
  EXPECT_EQ(index.Get_Word_Table().Find("green")->Get_Total(), 1);

  // Only "select text" occurs in the text, starting at offset 3 after "ab "; the empty and the
  // absent list texts give no range.
  const std::vector<ExcludedRange> ranges = Find_Excluded_Ranges("ab select text", {"select text", "", "none"});
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].start, 3);
  EXPECT_EQ(ranges[0].length, 12);
}

TEST_F(DocumentIndexTest, HeadingWordsComeFromTitleAndMetas) {
  page.main = FakeDocument{"file:///top.html", true, u"My Page", {u"text/html; charset=iso-8859-1"}, u"", {}};
  index.Set_Enabled(true);
  const HeadingWords& headings = index.Get_Heading_Words();
  // The meta text is split at punctuation such as ';', '/', '=' and '-', so "iso-8859-1" yields
  // "iso" and "8859".
  for (const char* word : {"my", "page", "text", "html", "charset", "iso", "8859"})
    EXPECT_NE(headings.Find_Variant(word), nullptr) << word;
  // Title and META words never count as added body words.
  EXPECT_EQ(listener.events, (Events{{INDEX_CLEARED, 0}}));
}

TEST_F(DocumentIndexTest, ProgressGoesToTheStatusBarAndEmptyBodiesShowNone) {
  page.main = FakeDocument{"file:///top.html", true, u"", {}, u"", {}};
  index.Set_Enabled(true);
  // An empty body writes no status text at all.
  EXPECT_TRUE(page.status.empty());
  // Disabling clears the index, so the next enable reads the changed body again.
  index.Set_Enabled(false);
  page.main->body = u"some words here";
  index.Set_Enabled(true);
  // A body with words writes one progress text and then "Done".
  EXPECT_EQ(page.status, (std::vector<std::string>{"Indexing: 5% done", "Done"}));
}

TEST_F(DocumentIndexTest, AFailedReadKeepsWhatWasCountedAndReportsWordsAdded) {
  page.main = FakeDocument{"file:///top.html", true, u"Kept Title", {}, u"body words", {}};
  page.main->body_read_fails = true;
  index.Set_Enabled(true);
  // The throw from the body read does not stop indexing: the top document still counts as indexed,
  // the title words stay, and one WORDS_ADDED is still sent.
  EXPECT_TRUE(index.Is_Main_Indexed());
  EXPECT_NE(index.Get_Heading_Words().Find_Variant("kept"), nullptr);
  EXPECT_EQ(listener.events, (Events{{INDEX_CLEARED, 0}, {WORDS_ADDED, 0}}));
}

TEST_F(DocumentIndexTest, MissingBodyOrDocumentIsSkipped) {
  page.main = FakeDocument{"file:///top.html", true, u"", {}, std::nullopt, {}};
  page.frames = {FakeDocument{"file:///one.html", true, u"", {}, u"frameword", {}}};
  index.Set_Enabled(true);
  // A document without a body still counts as indexed, and its frames are still read.
  EXPECT_TRUE(index.Is_Main_Indexed());
  EXPECT_EQ(Frames_Of("frameword"), (std::vector<int32_t>{1}));

  FakePage empty;
  DocumentIndex no_page(empty);
  // With no top-level document at all, enabling indexes nothing.
  no_page.Set_Enabled(true);
  EXPECT_FALSE(no_page.Is_Main_Indexed());
}

TEST_F(DocumentIndexTest, TextIsConvertedToTheSingleByteCodePage) {
  // FakeText passes the body through Utf16_To_Ansi before the index scans it.
  page.main = FakeDocument{"file:///top.html", true, u"", {}, u"caf\u00e9 na\u00efve \u4e2dzz", {}};
  index.Set_Enabled(true);
  // é and ï are separators in the single-byte text; 中 becomes '?' and separates too.
  for (const char* key : {"caf", "na", "ve", "zz"}) EXPECT_NE(index.Get_Word_Table().Find(key), nullptr) << key;
}

}  // namespace
}  // namespace wordlight
