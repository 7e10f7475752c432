/*
 * Checks word segmentation and the text-range and document objects built on a parsed HTML page.
 * Units turns the offsets from Word_Boundaries into the substrings between them, so segmentation
 * can be compared as plain strings. Each TextRangeTest fixture parses one paragraph, gets its body
 * and creates a text range over all of the body text. The tests then move, compare, search and
 * select that range and read its text back, and the last test reads a document's title, metas,
 * ready state and location.
 */
#include <gtest/gtest.h>

#include "browser/dom.h"
#include "browser/word_unit.h"

namespace browser {
namespace {

// Each pair of neighbouring offsets bounds one unit: offsets {0, 4, 8} over "The tide" give "The "
// and "tide". Testing i + 1 < size, not i < size - 1, keeps an empty offset list from wrapping.
std::vector<std::u16string> Units(std::u16string_view text) {
  const std::vector<int32_t> bounds = Word_Boundaries(text);
  std::vector<std::u16string> units;
  for (size_t i = 0; i + 1 < bounds.size(); ++i) units.emplace_back(text.substr(bounds[i], bounds[i + 1] - bounds[i]));
  return units;
}

TEST(WordUnit, AWordTakesTheWhiteSpaceAfterItAndPunctuationStandsAlone) {
  using V = std::vector<std::u16string>;
  // A word keeps the white space after it, the comma keeps its space and the full stop stands
  // alone. Below, an apostrophe inside a word stays in it but one at either edge stands alone,
  // leading space forms its own unit, CR LF follows its word, hyphens and the decimal point split
  // "a--b 3.5", and a no-break space counts as trailing white space.
  EXPECT_EQ(Units(u"The tide, it rises."), (V{u"The ", u"tide", u", ", u"it ", u"rises", u"."}));
  EXPECT_EQ(Units(u"don't stop"), (V{u"don't ", u"stop"}));
  EXPECT_EQ(Units(u"'quoted'"), (V{u"'", u"quoted", u"'"}));
  EXPECT_EQ(Units(u"  lead\r\nline"), (V{u"  ", u"lead\r\n", u"line"}));
  EXPECT_EQ(Units(u"a--b 3.5"), (V{u"a", u"-", u"-", u"b ", u"3", u".", u"5"}));
  EXPECT_EQ(Units(u"caf\u00e9\u00a0cr\u00e8me"), (V{u"caf\u00e9\u00a0", u"cr\u00e8me"}));
  EXPECT_EQ(Units(u""), V{});
  // Empty text still has the single offset 0, which is why Units yields no units for it.
  EXPECT_EQ(Word_Boundaries(u""), std::vector<int32_t>{0});
}

class TextRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp asserts, so a missing body or range stops the test before its body runs.
    document = Make<HtmlDocument>(u"file:///t.htm", Parse_Html("<p>The tide rises, the tide falls.</p>"));
    Ref<Element> body;
    ASSERT_EQ(document->get_body(body), S_OK);
    ASSERT_EQ(Query<BodyElement>(body.Get())->createTextRange(range), S_OK);
  }
  std::u16string Text(const Ref<TxtRange>& r) {
    std::u16string text;
    r->get_text(text);
    return text;
  }
  Ref<HtmlDocument> document;
  Ref<TxtRange> range;
};

TEST_F(TextRangeTest, MovesReportHowFarTheyReallyWent) {
  int32_t moved = 0;
  EXPECT_EQ(Text(range), u"The tide rises, the tide falls.");
  // Two words from offset 0 skip "The " and "tide ", leaving the start at "rises".
  range->moveStart(u"word", 2, moved);
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(Text(range), u"rises, the tide falls.");
  // Collapsing to the start leaves an empty range at "rises", so the next moveEnd counts words
  // from there: "rises" and ", ".
  range->collapse(true);
  range->moveEnd(u"word", 2, moved);
  EXPECT_EQ(Text(range), u"rises, ");
  range->moveEnd(u"word", 100, moved);
  EXPECT_EQ(moved, 4);  // "the ", "tide ", "falls", "." and nothing further
  range->moveEnd(u"word", 1, moved);
  // moved counts only units really crossed, and the end already sits at the end of the text.
  EXPECT_EQ(moved, 0);
  range->moveStart(u"word", -100, moved);
  // From "rises" back to the start there are only "tide " and "The ".
  EXPECT_EQ(moved, -2);
  range->moveStart(u"character", 5, moved);
  EXPECT_EQ(Text(range), u"ide rises, the tide falls.");
  range->moveStart(u"word", -1, moved);  // from inside a word to its start
  EXPECT_EQ(Text(range), u"tide rises, the tide falls.");
  // One textedit unit back takes the end to the start of the text, a single step, so moved is -1.
  range->moveEnd(u"textedit", -1, moved);
  EXPECT_EQ(moved, -1);
  EXPECT_EQ(Text(range), u"");  // the start follows the end back
  range->moveEnd(u"textedit", 1, moved);
  EXPECT_EQ(Text(range), u"The tide rises, the tide falls.");
  // "sentence" is not one of the units accepted here, so the call returns E_INVALIDARG.
  EXPECT_EQ(range->moveEnd(u"sentence", 1, moved), E_INVALIDARG);
}

TEST_F(TextRangeTest, ComparesAndSetsEndPoints) {
  Ref<TxtRange> other;
  range->duplicate(other);
  int32_t moved = 0, order = 9;
  other->moveStart(u"word", 1, moved);
  // Moving the end back four words crosses ".", "falls", "tide " and "the ", so other spans
  // offsets 4 to 16.
  other->moveEnd(u"word", -4, moved);
  EXPECT_EQ(Text(other), u"tide rises, ");
  range->compareEndPoints(u"StartToStart", other.Get(), order);
  EXPECT_EQ(order, -1);
  range->compareEndPoints(u"EndToEnd", other.Get(), order);
  EXPECT_EQ(order, 1);
  other->compareEndPoints(u"StartToStart", other.Get(), order);
  EXPECT_EQ(order, 0);
  // The first name picks this range's end point and the second the other's: start 0 against end 16
  // gives -1.
  range->compareEndPoints(u"StartToEnd", other.Get(), order);
  EXPECT_EQ(order, -1);
  // Sets this range's start to other's end, 16, keeping the end at 31.
  range->setEndPoint(u"StartToEnd", other.Get());
  EXPECT_EQ(Text(range), u"the tide falls.");
  // The end drops to other's start, 4, which lies before the start at 16, so the range ends up
  // empty.
  range->setEndPoint(u"EndToStart", other.Get());
  EXPECT_EQ(Text(range), u"");
  EXPECT_EQ(range->compareEndPoints(u"Sideways", other.Get(), order), E_INVALIDARG);
  auto elsewhere = Make<HtmlDocument>(u"file:///u.htm", Parse_Html("<p>x</p>"));
  Ref<Element> body;
  elsewhere->get_body(body);
  Ref<TxtRange> foreign;
  Query<BodyElement>(body.Get())->createTextRange(foreign);
  // End points are compared only within one document, so a range from another document is
  // rejected.
  EXPECT_EQ(range->compareEndPoints(u"StartToStart", foreign.Get(), order), E_INVALIDARG);
}

TEST_F(TextRangeTest, FindsWholeWordsWithCaseWithinTheRange) {
  bool found = false;
  Ref<TxtRange> r;
  range->duplicate(r);
  // With case matched, the capital "The" at 0 is passed over and the match starts at 16.
  r->findText(u"the", 0, kFindWholeWord | kFindMatchCase, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(r->Get_Start(), 16);
  range->duplicate(r);
  r->findText(u"the", 0, kFindWholeWord, found);
  EXPECT_EQ(r->Get_Start(), 0);  // case ignored without flag 4
  range->duplicate(r);
  r->findText(u"ide", 0, kFindWholeWord, found);
  EXPECT_FALSE(found);              // inside a longer word
  EXPECT_EQ(Text(r), Text(range));  // a failed search leaves the range
  r->findText(u"ide", 0, 0, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(Text(r), u"ide");
  range->duplicate(r);
  // A negative count searches backwards from the range's end, so the "tide" at 20 is found before
  // the one at 4.
  r->findText(u"tide", -1, kFindWholeWord, found);
  EXPECT_EQ(r->Get_Start(), 20);  // backwards: the last one
  range->duplicate(r);
  int32_t moved = 0;
  r->moveEnd(u"word", -4, moved);  // "The tide rises, "
  // The search stays inside the range, which ends at 16, so "falls" is out of reach.
  r->findText(u"falls", 0, kFindWholeWord, found);
  EXPECT_FALSE(found);
  // An empty search string finds nothing.
  r->findText(u"", 0, 0, found);
  EXPECT_FALSE(found);
}

TEST_F(TextRangeTest, SelectingMakesTheDocumentSelection) {
  Ref<SelectionObject> selection;
  document->get_selection(selection);
  std::u16string type;
  selection->get_type(type);
  EXPECT_EQ(type, u"None");
  int32_t moved = 0;
  range->moveStart(u"word", 1, moved);
  // Six words back from the end, ".", "falls", "tide ", "the ", ", " and "rises", leave offsets 4
  // to 9, which is "tide ".
  range->moveEnd(u"word", -6, moved);
  range->select();
  Ref<Object> created;
  // createRange hands back a generic Object, so it is queried for TxtRange before its text is
  // read.
  selection->createRange(created);
  Ref<TxtRange> chosen = Query<TxtRange>(created.Get());
  ASSERT_TRUE(chosen);
  EXPECT_EQ(Text(chosen), u"tide ");
  selection->get_type(type);
  EXPECT_EQ(type, u"Text");
}

TEST(Document, GivesElementsTitleMetasAndLocation) {
  // readyState stays "loading" because the document is only parsed, never completed, and the
  // title's double space collapses to one.
  auto document = Make<HtmlDocument>(
      u"http://h:8080/d/p.htm?q=1",
      Parse_Html("<title>A  title</title><meta name=k content='one, two'><meta content=three><body><p>x"));
  std::u16string text;
  document->get_title(text);
  EXPECT_EQ(text, u"A title");
  document->get_readyState(text);
  EXPECT_EQ(text, u"loading");
  Ref<ElementCollection> all, metas;
  document->get_all(all);
  all->tags("meta", metas);
  int32_t length = 0;
  metas->get_length(length);
  ASSERT_EQ(length, 2);
  Ref<Element> meta;
  // Items are numbered from 0 in document order, so 1 is the second meta and 2 is past the end.
  metas->item(1, meta);
  Query<MetaElement>(meta.Get())->get_content(text);
  EXPECT_EQ(text, u"three");
  meta->get_tagName(text);
  EXPECT_EQ(text, u"META");
  EXPECT_EQ(metas->item(2, meta), E_INVALIDARG);
  Ref<Location> location;
  document->get_location(location);
  // The host keeps the port, and search keeps its leading "?".
  location->get_host(text);
  EXPECT_EQ(text, u"h:8080");
  location->get_search(text);
  EXPECT_EQ(text, u"?q=1");
  Ref<HtmlWindow> window;
  EXPECT_EQ(document->get_parentWindow(window), E_FAIL);  // not shown in any window
}

}  // namespace
}  // namespace browser
