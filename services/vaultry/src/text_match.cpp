#include "vaultry/text_match.h"

#include <algorithm>
#include <string>

#include "base/strings.h"

namespace vaultry {

bool Text_Contains(std::string_view haystack, std::string_view needle, bool match_case, bool whole_word) {
  if (needle.empty() || needle.size() > haystack.size()) return false;
  std::string folded_haystack, folded_needle;
  std::string_view text = haystack, word = needle;
  if (!match_case) {
    folded_haystack = base::Lower_1252(haystack);
    folded_needle = base::Lower_1252(needle);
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
