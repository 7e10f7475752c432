/*
 * Checks that case-insensitive comparison and lowering fold only ASCII letters, and that Format
 * sizes its result to the formatted text.
 */
#include "base/strings.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Strings, CompareNoCaseFoldsOnlyAsciiLetters) {
  EXPECT_EQ(Compare_No_Case("Apple", "apple"), 0);
  EXPECT_LT(Compare_No_Case("apple", "Banana"), 0);
  // A prefix sorts before the longer string.
  EXPECT_LT(Compare_No_Case("app", "apple"), 0);
  EXPECT_GT(Compare_No_Case("\xE9t\xE9", "zoo"), 0);  // bytes compare unsigned
  EXPECT_NE(Compare_No_Case("\xC9", "\xE9"), 0);      // É and é are not folded
  EXPECT_EQ(Ascii_Lower("MiXeD \xC9"), "mixed \xC9");
}

TEST(Strings, FormatGrowsToFit) {
  EXPECT_EQ(Format("Indexing: %d%% done", 45), "Indexing: 45% done");
  // A 1000-character argument checks that the result is not cut short.
  EXPECT_EQ(Format("%s", std::string(1000, 'x').c_str()).size(), 1000u);
  EXPECT_EQ(Format("%s", ""), "");
}

}  // namespace
}  // namespace base
