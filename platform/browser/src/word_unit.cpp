#include "browser/word_unit.h"

#include <array>

namespace browser {
namespace {

constexpr CharClass Class_Of_Code(char16_t c) {
  if (c <= 0x20 || c == 0x7F || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
      c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF)
    return CharClass::kSpace;
  if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E))
    return CharClass::kPunctuation;
  // Latin-1 punctuation and symbols: inverted marks, guillemets, section sign, middle dot...
  if ((c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB2 && c != 0xB3 && c != 0xB5 && c != 0xB9 && c != 0xBA &&
       c != 0xBC && c != 0xBD && c != 0xBE) ||
      c == 0xD7 || c == 0xF7)
    return CharClass::kPunctuation;
  // General punctuation (dashes, quotes, ellipsis, per mille...) and CJK punctuation.
  if ((c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x3001 && c <= 0x3003) ||
      (c >= 0x3008 && c <= 0x3011))
    return CharClass::kPunctuation;
  return CharClass::kWord;
}

// The classes of the first 256 characters, looked up rather than computed: word boundaries are
// found in every character of every page.
constexpr std::array<CharClass, 256> kLatin1Classes = [] {
  std::array<CharClass, 256> classes{};
  for (int c = 0; c < 256; ++c) classes[c] = Class_Of_Code(static_cast<char16_t>(c));
  return classes;
}();

inline CharClass Class_At(std::u16string_view text, size_t i) {
  const char16_t c = text[i];
  return c < 256 ? kLatin1Classes[c] : Class_Of_Code(c);
}

inline bool Is_Apostrophe(char16_t c) {
  return c == u'\'' || c == 0x2019;
}

inline bool Word_Character_At(std::u16string_view text, size_t i) {
  const CharClass kind = Class_At(text, i);
  if (kind == CharClass::kWord) return true;
  return Is_Apostrophe(text[i]) && i > 0 && i + 1 < text.size() && Class_At(text, i - 1) == CharClass::kWord &&
         Class_At(text, i + 1) == CharClass::kWord;
}

}  // namespace

CharClass Classify(char16_t c) {
  return c < 256 ? kLatin1Classes[c] : Class_Of_Code(c);
}

bool Is_Word_Character_At(std::u16string_view text, size_t i) {
  return i < text.size() && Word_Character_At(text, i);
}

std::vector<int32_t> Word_Boundaries(std::u16string_view text) {
  std::vector<int32_t> boundaries{0};
  const size_t n = text.size();
  size_t i = 0;
  // Leading white space is a unit of its own.
  while (i < n && Class_At(text, i) == CharClass::kSpace) ++i;
  if (i > 0 && i < n) boundaries.push_back(static_cast<int32_t>(i));
  while (i < n) {
    if (Word_Character_At(text, i)) {
      while (i < n && Word_Character_At(text, i)) ++i;
    } else {
      ++i;  // one punctuation character
    }
    while (i < n && Class_At(text, i) == CharClass::kSpace) ++i;
    boundaries.push_back(static_cast<int32_t>(i));
  }
  if (n > 0 && boundaries.back() != static_cast<int32_t>(n)) boundaries.push_back(static_cast<int32_t>(n));
  return boundaries;
}

}  // namespace browser
