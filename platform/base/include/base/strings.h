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

namespace base {

// Letter case of Windows-1252 text as the system's ANSI code page knows it: A to Z and the
// accented capitals (and the capitals at 0x8A, 0x8C, 0x8E, 0x9F) become their small letters.
char Lower_1252(char c);
std::string Lower_1252(std::string_view text);
// Letters (of any case, accented ones included) and digits 0 to 9 of Windows-1252.
bool Is_Alnum_1252(char c);

}  // namespace base
