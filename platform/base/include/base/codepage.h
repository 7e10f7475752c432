#pragma once
// Conversion between Unicode (UTF-8, UTF-16) and Windows-1252 single-byte text. A character
// with no Windows-1252 form becomes '?', as the browser's own conversion does; malformed
// UTF-8 or UTF-16 counts one '?' per bad sequence.

#include <string>
#include <string_view>

namespace base {

std::string Utf16_To_Ansi(std::u16string_view text);
std::u16string Ansi_To_Utf16(std::string_view text);
std::string Utf8_To_Ansi(std::string_view text);
std::string Ansi_To_Utf8(std::string_view text);

std::u16string Utf8_To_Utf16(std::string_view text);
std::string Utf16_To_Utf8(std::u16string_view text);

bool Is_Valid_Utf8(std::string_view text);

}  // namespace base
