/*
 * Substring search over Windows-1252 text, with optional case folding and whole-word checks.
 * Text_Contains uses a plain find for case-sensitive needles and otherwise compares byte by byte
 * through the Lower_1252 fold table. On either path, each hit is tested with Is_Whole_Word when
 * whole words are asked for.
 */
#include "vaultry/text_match.h"

#include <array>

#include "base/strings.h"

namespace vaultry {
namespace {

// Lower_1252 as a table: searches fold every byte of every text they look at.
const std::array<unsigned char, 256>& Fold_Table() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> folded{};
    for (int byte = 0; byte < 256; ++byte)
      folded[byte] = static_cast<unsigned char>(base::Lower_1252(static_cast<char>(byte)));
    return folded;
  }();
  return table;
}

// A hit is a whole word when the bytes before and after it are not letters or digits, or lie
// outside the text. So "cat" passes in "a cat." and fails in "cats".
bool Is_Whole_Word(std::string_view haystack, size_t at, size_t length) {
  const bool starts_word = at == 0 || !base::Is_Alnum_1252(haystack[at - 1]);
  const size_t end = at + length;
  return starts_word && (end == haystack.size() || !base::Is_Alnum_1252(haystack[end]));
}

}  // namespace

bool Text_Contains(std::string_view haystack, std::string_view needle, bool match_case, bool whole_word) {
  // An empty needle never matches. The size check also keeps last_start below from wrapping
  // around.
  if (needle.empty() || needle.size() > haystack.size()) return false;
  if (match_case) {
    // Searching again from at + 1, rather than past the hit, lets an overlapping later hit be
    // tried when an earlier one is not a whole word.
    for (size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1))
      if (!whole_word || Is_Whole_Word(haystack, at, needle.size())) return true;
    return false;
  }
  // Compared through the fold table in place: no folded copies of the texts.
  const std::array<unsigned char, 256>& fold = Fold_Table();
  const auto* text = reinterpret_cast<const unsigned char*>(haystack.data());
  const auto* word = reinterpret_cast<const unsigned char*>(needle.data());
  // The first needle byte is folded once and tested before the inner loop, so most positions cost
  // a single table lookup.
  const unsigned char first = fold[word[0]];
  const size_t last_start = haystack.size() - needle.size();
  for (size_t at = 0; at <= last_start; ++at) {
    if (fold[text[at]] != first) continue;
    size_t k = 1;
    while (k < needle.size() && fold[text[at + k]] == fold[word[k]]) ++k;
    if (k == needle.size() && (!whole_word || Is_Whole_Word(haystack, at, needle.size()))) return true;
  }
  return false;
}

}  // namespace vaultry
