#include "vaultry/text_match.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/strings.h"

namespace vaultry {
namespace {

// Lower_1252 as a table: searches fold every byte of every text they look at.
const std::array<char, 256>& Fold_Table() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> folded{};
    for (int byte = 0; byte < 256; ++byte) folded[byte] = base::Lower_1252(static_cast<char>(byte));
    return folded;
  }();
  return table;
}

}  // namespace

bool Text_Contains(std::string_view haystack, std::string_view needle, bool match_case, bool whole_word) {
  if (needle.empty() || needle.size() > haystack.size()) return false;
  // Searches run over many texts: the folded copies reuse their buffers.
  thread_local std::string folded_haystack, folded_needle;
  std::string_view text = haystack, word = needle;
  if (!match_case) {
    const std::array<char, 256>& table = Fold_Table();
    auto fold = [&table](std::string& into, std::string_view from) {
      into.resize(from.size());
      for (size_t i = 0; i < from.size(); ++i) into[i] = table[static_cast<unsigned char>(from[i])];
    };
    fold(folded_haystack, haystack);
    fold(folded_needle, needle);
    text = folded_haystack;
    word = folded_needle;
  }
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    if (!whole_word) return true;
    const bool starts_word = at == 0 || !base::Is_Alnum_1252(haystack[at - 1]);
    const size_t end = at + word.size();
    const bool ends_word = end == haystack.size() || !base::Is_Alnum_1252(haystack[end]);
    if (starts_word && ends_word) return true;
  }
  return false;
}

}  // namespace vaultry
