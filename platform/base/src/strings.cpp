/*
 * Provides ASCII and Windows-1252 case folding and letter tests, a case-insensitive ordering and
 * printf-style formatting into a std::string. Ascii_Lower changes only A to Z and leaves every
 * other byte as it is.
 */
#include "base/strings.h"

#include <cstdarg>
#include <cstdio>

namespace base {

namespace {
// Inlined where it is used: as an exported function each character would cost a call through
// the library's procedure table, and sorting and address comparisons call it millions of times.
inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
}  // namespace

char Ascii_Lower(char c) { return Lower(c); }

std::string Ascii_Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

int Compare_No_Case(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Bytes compare as unsigned, so bytes of 0x80 and above sort after ASCII.
    const auto ca = static_cast<unsigned char>(Lower(a[i]));
    const auto cb = static_cast<unsigned char>(Lower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When one is a prefix of the other, the shorter sorts first.
  return a.size() < b.size() ? -1 : 1;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // The first pass only measures the length; the copy of the argument list is needed because this
  // call consumes args.
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  // A format error, which gives a negative length, or empty output yields an empty string.
  if (length > 0) {
    text.resize(static_cast<size_t>(length));
    // The size + 1 lets vsnprintf write its terminator into the string's own terminating slot.
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

}  // namespace base

namespace base {

char Lower_1252(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 'A' && byte <= 'Z') return static_cast<char>(byte + 0x20);
  if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<char>(byte + 0x20);
  if (byte == 0x8A || byte == 0x8C || byte == 0x8E) return static_cast<char>(byte + 0x10);
  if (byte == 0x9F) return static_cast<char>(0xFF);
  return c;
}

std::string Lower_1252(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower_1252(c);
  return lower;
}

bool Is_Alnum_1252(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Or-ing with 0x20 tests both letter cases against one range.
  if (byte < 0x80) return (byte >= '0' && byte <= '9') || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'z');
  switch (byte) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
    case 0xAA: case 0xB5: case 0xBA:
      return true;
    default:
      return byte >= 0xC0 && byte != 0xD7 && byte != 0xF7;
  }
}

}  // namespace base
