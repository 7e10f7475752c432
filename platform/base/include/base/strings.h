#pragma once
// Text throughout Quillex is std::string holding single-byte text in the Windows-1252
// code page (the system's ANSI code page); code-page conversion happens only where text
// enters or leaves the system (see base/codepage.h).

#include <string>
#include <string_view>
#include <vector>

namespace base {

// A growable array of strings.
using StringArray = std::vector<std::string>;

// A to Z become a to z; every other byte is kept.
char Ascii_Lower(char c);
std::string Ascii_Lower(std::string_view text);

// Compares without regard to case of A to Z, bytes as unsigned values: negative, 0 or positive.
int Compare_No_Case(std::string_view a, std::string_view b);

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace base
