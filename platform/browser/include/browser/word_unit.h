#pragma once
// The "word" text unit of text ranges. A word unit is
// - a run of word characters (letters, digits and every other character that is neither
//   white space nor punctuation; an apostrophe between two word characters belongs to the
//   word), or
// - one punctuation character,
// together with the white space that follows it. White space at the very start of a text is
// a unit of its own. Word positions count these units from the start of the body text, and
// selecting replays them with the same units. docs/element-text.md has examples.

#include <cstdint>
#include <string_view>
#include <vector>

namespace browser {

enum class CharClass { kSpace, kPunctuation, kWord };

CharClass Classify(char16_t c);

// Whether the character at i is part of a word (a word character, or an apostrophe joining two).
bool Is_Word_Character_At(std::u16string_view text, size_t i);

// The unit boundaries of a text: the start of every unit, then the text's length. Always starts
// with 0; an empty text gives {0}.
std::vector<int32_t> Word_Boundaries(std::u16string_view text);

}  // namespace browser
