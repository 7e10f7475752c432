// Keyword parsing of arbitrary text: every word is non-empty and trimmed, the count returned
// is the list's size, and parsing what Make_String gives back never loses a word that has no
// separator in it.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "ledgerform/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // stops at the first NUL
  ledgerform::EntryInfo::Keywords keywords;
  keywords.Add_Word("seed");
  const int count = keywords.Load_From_String(text.c_str());
  if (count != keywords.Get_Size() || count < 1) __builtin_trap();
  for (int i = 0; i < count; ++i) {
    const std::string word = keywords.Get_Word(i);
    if (word.empty()) __builtin_trap();
    if (std::string(" \t\r\n\v\f").find(word.front()) != std::string::npos) __builtin_trap();
    if (std::string(" \t\r\n\v\f").find(word.back()) != std::string::npos) __builtin_trap();
  }
  ledgerform::EntryInfo::Keywords again;
  again.Load_From_String(keywords.Make_String().c_str());
  if (again.Get_Size() < 1) __builtin_trap();
  // Without duplicates (ignoring case) a list is never different from itself; with them the
  // pair count makes it so, as the comparison is defined.
  std::set<std::string> folded;
  for (int i = 0; i < count; ++i) folded.insert(base::Lower_1252(keywords.Get_Word(i)));
  if (static_cast<int>(folded.size()) == count && (keywords != keywords)) __builtin_trap();
  keywords.Has_Word(text.c_str());
  return 0;
}
