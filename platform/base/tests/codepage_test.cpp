/*
 * Tests the conversions between single-byte code page text, UTF-8 and UTF-16. Mapped characters
 * become their byte, and a character without one or a malformed sequence becomes a single '?'.
 * Every byte value survives a round trip through Unicode.
 */
#include "base/codepage.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Codepage, Utf8ToAnsiMapsWindows1252AndReplacesTheRest) {
  struct Case {
    const char* utf8;
    const char* ansi;
  };
  const Case cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"caf\xC3\xA9", "caf\xE9"},                 // é is 0xE9
      {"\xE2\x82\xAC 5", "\x80 5"},               // € is 0x80
      {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},  // curly quotes
      {"\xC5\xB8", "\x9F"},                       // Ÿ
      {"\xE4\xB8\xAD", "?"},                      // CJK has no single-byte form
      {"\xF0\x9F\x98\x80!", "?!"},                // one character outside the BMP, one '?'
      {"\xC3", "?"},                              // truncated sequence
      {"\xC0\xAF", "?"},                          // overlong slash
      {"\xED\xA0\x80", "?"},                      // encoded surrogate
  };
  // Streams the UTF-8 input so a failure names its case.
  for (const Case& c : cases) EXPECT_EQ(Utf8_To_Ansi(c.utf8), c.ansi) << c.utf8;
}

TEST(Codepage, Utf16SurrogatesAndLoneHalves) {
  EXPECT_EQ(Utf16_To_Ansi(u"a\U0001F600b"), "a?b");
  // A high half followed by a non-surrogate, and a low half alone, each become '?'.
  const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0};
  EXPECT_EQ(Utf16_To_Ansi(lone), "x?y?");
}

TEST(Codepage, EveryByteRoundTripsThroughUnicode) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf16_To_Ansi(Ansi_To_Utf16(all)), all);
  EXPECT_EQ(Utf8_To_Ansi(Ansi_To_Utf8(all)), all);
  EXPECT_TRUE(Is_Valid_Utf8(Ansi_To_Utf8(all)));
}

TEST(Codepage, Utf8AndUtf16AgreeAndFlagBadInput) {
  const std::string text = "Stra\xC3\x9F" "e \xF0\x9F\x98\x80";
  EXPECT_EQ(Utf16_To_Utf8(Utf8_To_Utf16(text)), text);
  EXPECT_TRUE(Is_Valid_Utf8(text));
  EXPECT_FALSE(Is_Valid_Utf8("caf\xE9"));
  // Into UTF-16 a bad byte becomes U+FFFD rather than '?'.
  EXPECT_EQ(Utf8_To_Utf16("\xFF"), u"\uFFFD");
}

}  // namespace
}  // namespace base
