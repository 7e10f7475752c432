#pragma once
// The text-search rule of the knowledge base over Windows-1252 text.

#include <string_view>

namespace vaultry {

// Whether needle occurs in haystack. Without match_case letters compare without regard to
// case; with whole_word an occurrence must have no letter or digit right before or after it.
// An empty needle occurs nowhere.
bool Text_Contains(std::string_view haystack, std::string_view needle, bool match_case, bool whole_word);

}  // namespace vaultry
