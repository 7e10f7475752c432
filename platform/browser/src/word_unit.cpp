#include "browser/word_unit.h"

namespace browser {

CharClass Classify(char16_t c) {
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

namespace {
bool Is_Apostrophe(char16_t c) {
  return c == u'\'' || c == 0x2019;
}
}  // namespace

bool Is_Word_Character_At(std::u16string_view text, size_t i) {
  if (i >= text.size()) return false;
  const char16_t c = text[i];
  if (Classify(c) == CharClass::kWord) return true;
  return Is_Apostrophe(c) && i > 0 && i + 1 < text.size() && Classify(text[i - 1]) == CharClass::kWord &&
         Classify(text[i + 1]) == CharClass::kWord;
}

std::vector<int32_t> Word_Boundaries(std::u16string_view text) {
  std::vector<int32_t> boundaries{0};
  const size_t n = text.size();
  size_t i = 0;
  // Leading white space is a unit of its own.
  while (i < n && Classify(text[i]) == CharClass::kSpace) ++i;
  if (i > 0 && i < n) boundaries.push_back(static_cast<int32_t>(i));
  while (i < n) {
    if (Is_Word_Character_At(text, i)) {
      while (i < n && Is_Word_Character_At(text, i)) ++i;
    } else {
      ++i;  // one punctuation character
    }
    while (i < n && Classify(text[i]) == CharClass::kSpace) ++i;
    boundaries.push_back(static_cast<int32_t>(i));
  }
  if (n > 0 && boundaries.back() != static_cast<int32_t>(n)) boundaries.push_back(static_cast<int32_t>(n));
  return boundaries;
}

}  // namespace browser
