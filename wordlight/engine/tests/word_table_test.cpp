#include "wordlight/word_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace wordlight {
namespace {

// key -> total, for comparing a whole table at once.
std::map<std::string, int> Totals(const WordTable& table) {
  std::map<std::string, int> totals;
  for (const auto& entry : table.Get_Entries()) totals[entry->Get_Key()] = entry->Get_Total();
  return totals;
}

std::map<std::string, int> Scan(std::string_view text, std::vector<ExcludedRange> excluded = {}) {
  WordTable table;
  table.Scan_Body_Text(text, excluded, 0, nullptr);
  EXPECT_TRUE(table.Check_Invariants());
  return Totals(table);
}

TEST(WordTable, SplitsAndFoldsWords) {
  struct Case {
    const char* text;
    std::map<std::string, int> words;
  };
  const Case cases[] = {
      {"a b c", {}},
      {"ab", {{"ab", 1}}},
      {"caf\xE9 bar", {{"caf", 1}, {"bar", 1}}},
      {"x86-64", {{"x86", 1}, {"64", 1}}},
      {"e-mail", {{"mail", 1}}},
      {"Don't they're o'clock", {{"don", 1}, {"they", 1}, {"o'clock", 1}}},
      {"rock'n'roll he'd dogs'", {{"rock'n'roll", 1}, {"he", 1}, {"dogs", 1}}},
      // The first apostrophe comes before any letter and separates; later ones join words.
      {"'quoted' text 'tis", {{"quoted", 1}, {"text", 1}, {"tis", 1}}},
      // After the first letter a lone pair of apostrophes is a token whose key is "'".
      {"go ''", {{"go", 1}, {"'", 1}}},
      {"ma'am y'know", {{"ma", 1}, {"y'know", 1}}},  // cut when at most 2 characters follow
      {"end.", {{"end", 1}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.text), c.words) << c.text;
}

TEST(WordTable, CountsVariantsPerFrame) {
  WordTable table;
  EXPECT_TRUE(table.Scan_Body_Text("Hello, hello HELLO", {}, 0, nullptr));
  const WordEntry* hello = table.Find("hello");
  ASSERT_NE(hello, nullptr);
  EXPECT_EQ(hello->Get_Total(), 3);
  ASSERT_EQ(hello->Get_Variants().size(), 3u);
  for (const char* variant : {"Hello", "hello", "HELLO"}) {
    const VariantRecord* record = hello->Find_Variant(variant);
    ASSERT_NE(record, nullptr) << variant;
    ASSERT_EQ(record->frames.size(), 1u);
    EXPECT_EQ(record->frames[0].frame, 0);
    EXPECT_EQ(record->frames[0].count, 1);
  }
  EXPECT_EQ(hello->Get_Variants()[0]->text, "Hello");  // first met first

  table.Scan_Body_Text("hello", {}, 2, nullptr);
  table.Scan_Body_Text("hello hello", {}, 1, nullptr);
  const VariantRecord* lower = hello->Find_Variant("hello");
  ASSERT_EQ(lower->frames.size(), 3u);
  EXPECT_EQ(lower->frames[1].frame, 2);
  EXPECT_EQ(lower->frames[2].frame, 1);
  EXPECT_EQ(lower->frames[2].count, 2);
  EXPECT_EQ(lower->total, 4);
  EXPECT_EQ(hello->Get_Total(), 6);
  EXPECT_TRUE(table.Check_Invariants());
}

TEST(WordTable, ALoneApostropheHandedInIsDropped) {
  WordTable table;
  table.Add_Word("'", 0);
  EXPECT_TRUE(table.Empty());
  table.Add_Word("'x", 0);  // folds to a 1-character key, which is counted
  EXPECT_NE(table.Find("x"), nullptr);
}

TEST(WordTable, ExcludedRangesDropWordsStartingInside) {
  // "one two" is a drop-down list's text at offset 4; its range also covers the character
  // right after it, so a word starting there is dropped too.
  const std::string text = "pre one twoXY tail one";
  const std::vector<ExcludedRange> excluded = {{4, 8}};
  EXPECT_EQ(Scan(text, excluded), (std::map<std::string, int>{{"pre", 1}, {"tail", 1}, {"one", 1}}));
  // The list text "one." ends in a separator: a word right after it is still dropped.
  EXPECT_EQ(Scan("pre one.XY tail", {{4, 5}}), (std::map<std::string, int>{{"pre", 1}, {"tail", 1}}));
  EXPECT_EQ(Scan("pre one. XY tail", {{4, 5}}), (std::map<std::string, int>{{"pre", 1}, {"xy", 1}, {"tail", 1}}));
}

TEST(WordTable, RemoveFrameKeepsWordsThatOnlyLostSomeOccurrences) {
  WordTable table;
  table.Scan_Body_Text("apple apple apple", {}, 1, nullptr);
  table.Scan_Body_Text("Apple pear", {}, 2, nullptr);
  EXPECT_TRUE(table.Remove_Frame(2));  // "pear" vanished
  const WordEntry* apple = table.Find("apple");
  ASSERT_NE(apple, nullptr);
  EXPECT_EQ(apple->Get_Total(), 3);
  EXPECT_EQ(apple->Get_Variants().size(), 1u);
  EXPECT_EQ(table.Find("pear"), nullptr);
  EXPECT_TRUE(table.Check_Invariants());

  table.Scan_Body_Text("Apple", {}, 2, nullptr);
  EXPECT_FALSE(table.Remove_Frame(2));  // apple lost a variant but stays
  EXPECT_FALSE(table.Remove_Frame(7));  // no such frame
  EXPECT_TRUE(table.Check_Invariants());

  // Words removed and added again are found through the rebuilt indexes.
  table.Scan_Body_Text("Apple pear", {}, 2, nullptr);
  EXPECT_EQ(table.Find("pear")->Get_Total(), 1);
  EXPECT_EQ(table.Find("apple")->Get_Total(), 4);
  EXPECT_FALSE(table.Remove_Frame(1));  // variant "apple" goes, "Apple" of frame 2 stays
  EXPECT_EQ(table.Find("apple")->Get_Total(), 1);
  EXPECT_EQ(table.Find("apple")->Find_Variant("apple"), nullptr);
  EXPECT_TRUE(table.Check_Invariants());
}

TEST(WordTable, ManyVariantsOfOneWord) {
  // Every case spelling of "abcdefgh" is a variant of one word: 256 of them.
  std::string text;
  for (int bits = 0; bits < 256; ++bits) {
    for (int i = 0; i < 8; ++i) text += static_cast<char>(((bits >> i) & 1 ? 'A' : 'a') + i);
    text += ' ';
  }
  WordTable table;
  table.Scan_Body_Text(text, {}, 1, nullptr);
  table.Scan_Body_Text(text.substr(0, text.size() / 2), {}, 2, nullptr);
  ASSERT_EQ(table.Size(), 1u);
  EXPECT_EQ(table.Find("abcdefgh")->Get_Variants().size(), 256u);
  EXPECT_EQ(table.Find("abcdefgh")->Get_Total(), 384);
  EXPECT_FALSE(table.Remove_Frame(1));
  EXPECT_EQ(table.Find("abcdefgh")->Get_Variants().size(), 128u);
  EXPECT_NE(table.Find("abcdefgh")->Find_Variant("abcdefgh"), nullptr);
  EXPECT_EQ(table.Find("abcdefgh")->Find_Variant("ABCDEFGH"), nullptr);
  EXPECT_TRUE(table.Check_Invariants());
}

std::vector<std::string> Progress_Of(size_t length) {
  std::vector<std::string> shown;
  WordTable table;
  table.Scan_Body_Text(std::string(length, 'w'), {}, 0, [&](const std::string& text) { shown.push_back(text); });
  return shown;
}

TEST(WordTable, ReportsProgressInStepsOfFivePercent) {
  EXPECT_EQ(Progress_Of(10), (std::vector<std::string>{"Indexing: 5% done", "Done"}));

  const std::vector<std::string> shown = Progress_Of(39);
  ASSERT_EQ(shown.size(), 23u);  // 5%, then 0% to 100%, then Done
  EXPECT_EQ(shown[0], "Indexing: 5% done");
  EXPECT_EQ(shown[1], "Indexing: 0% done");
  EXPECT_EQ(shown[21], "Indexing: 100% done");
  EXPECT_EQ(shown[22], "Done");

  EXPECT_EQ(Progress_Of(4000).size(), 23u);
  EXPECT_TRUE(Progress_Of(0).empty());
}

TEST(WordTable, HeadingTextIsLowerCaseFrameZeroAndSplitsAtApostrophes) {
  HeadingWords headings;
  EXPECT_TRUE(Scan_Heading_Text("text/html; charset=iso-8859-1", headings));
  EXPECT_TRUE(Scan_Heading_Text("Don't PANIC", headings));
  EXPECT_FALSE(Scan_Heading_Text("a ' b", headings));
  std::vector<std::string> variants;
  for (const auto& v : headings.Get_Variants()) variants.push_back(v->text);
  EXPECT_EQ(variants, (std::vector<std::string>{"text", "html", "charset", "iso", "8859", "don", "panic"}));
  EXPECT_EQ(headings.Get_Total(), 7);
  EXPECT_EQ(headings.Find_Variant("panic")->frames[0].frame, 0);
  EXPECT_TRUE(Check_Invariants(headings));
}

TEST(WordTable, CompareWordsByWordAndByCount) {
  WordTable table;
  table.Scan_Body_Text("zebra 1999 apple banana Zebra", {}, 0, nullptr);
  const WordEntry* zebra = table.Find("zebra");
  const WordEntry* year = table.Find("1999");
  const WordEntry* apple = table.Find("apple");
  const WordEntry* banana = table.Find("banana");

  EXPECT_LT(Compare_Words(zebra, year, {0, 0}), 0);  // digits last
  EXPECT_GT(Compare_Words(zebra, year, {0, 1}), 0);  // reversed: digits first
  EXPECT_LT(Compare_Words(apple, zebra, {0, 0}), 0);
  EXPECT_GT(Compare_Words(apple, zebra, {0, 1}), 0);

  EXPECT_LT(Compare_Words(zebra, apple, {1, 0}), 0);  // higher count first
  EXPECT_GT(Compare_Words(zebra, apple, {1, 1}), 0);
  EXPECT_LT(Compare_Words(apple, banana, {1, 0}), 0);  // equal counts: by word, whatever the order
  EXPECT_LT(Compare_Words(apple, banana, {1, 1}), 0);

  EXPECT_EQ(Compare_Words(nullptr, apple, {0, 0}), 0);
  EXPECT_EQ(Compare_Words(apple, apple, {1, 1}), 0);
}

}  // namespace
}  // namespace wordlight
