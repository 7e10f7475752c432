#include "vaultry/text_match.h"

#include <gtest/gtest.h>

namespace vaultry {
namespace {

TEST(TextMatch, CaseAndWholeWords) {
  struct Case {
    const char *haystack, *needle;
    bool match_case, whole_word, expected;
  };
  const Case cases[] = {
      {"The Cell wall", "cell", false, false, true},
      {"The Cell wall", "cell", true, false, false},
      {"The Cell wall", "Cell", true, true, true},
      {"Cells divide", "cell", false, true, false},
      {"cell-wall", "cell", false, true, true},
      {"a cell2", "cell", false, true, false},
      {"cellcell cell", "cell", false, true, true},    // a later occurrence may be a whole word
      {"_cell_", "cell", false, true, true},           // the underscore is no letter
      {"\xE9t\xE9", "\xC9T\xC9", false, false, true},  // accented letters fold too
      {"caf\xE9s", "caf", false, true, false},         // an accented letter continues the word
      {"abc", "", false, false, false},
      {"ab", "abc", false, false, false},
      {"x, y", "x, y", false, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text_Contains(c.haystack, c.needle, c.match_case, c.whole_word), c.expected)
        << c.haystack << " / " << c.needle << " case " << c.match_case << " word " << c.whole_word;
}

}  // namespace
}  // namespace vaultry
