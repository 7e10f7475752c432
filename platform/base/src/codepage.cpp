#include "base/codepage.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace base {
namespace {

// Unicode of the bytes 0x80 to 0x9F; the five bytes Windows-1252 leaves undefined map to the
// C1 control of the same number, as the platform's own conversion does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kBad = 0xFFFFFFFF;

char32_t Byte_To_Unicode(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) ? kHighControls[byte - 0x80] : byte;
}

char Unicode_To_Byte(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

// Decodes one UTF-8 sequence at text[i], advancing i; kBad for a malformed sequence
// (overlong forms, surrogates and values above U+10FFFF included).
char32_t Next_Utf8(std::string_view text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t code;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code = lead & 0x07, minimum = 0x10000;
  } else {
    return kBad;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return kBad;
    code = (code << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kBad;
  return code;
}

// Decodes one UTF-16 character at text[i], advancing i; kBad for a lone surrogate.
char32_t Next_Utf16(std::u16string_view text, size_t& i) {
  const char32_t unit = text[i++];
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  if (unit >= 0xDC00 || i >= text.size() || text[i] < 0xDC00 || text[i] > 0xDFFF) return kBad;
  const char32_t low = text[i++];
  return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
}

void Append_Utf8(std::string& out, char32_t code) {
  if (code == kBad) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

// The conversions below size their result for the worst case, write it through a pointer
// and cut it to what was written: pages run to tens of megabytes, and ASCII, by far the most
// common text, then costs one comparison and one store a character.

std::string Utf16_To_Ansi(std::u16string_view text) {
  std::string out(text.size(), '\0');
  char* to = out.data();
  for (size_t i = 0; i < text.size();) {
    if (text[i] < 0x80) {
      *to++ = static_cast<char>(text[i++]);
      continue;
    }
    const char32_t code = Next_Utf16(text, i);
    *to++ = code == kBad ? '?' : Unicode_To_Byte(code);
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return out;
}

std::u16string Ansi_To_Utf16(std::string_view text) {
  std::u16string out(text.size(), u'\0');
  char16_t* to = out.data();
  for (char c : text) *to++ = static_cast<char16_t>(Byte_To_Unicode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8_To_Ansi(std::string_view text) {
  std::string out(text.size(), '\0');
  char* to = out.data();
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      *to++ = text[i++];
      continue;
    }
    const char32_t code = Next_Utf8(text, i);
    *to++ = code == kBad ? '?' : Unicode_To_Byte(code);
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return out;
}

std::string Ansi_To_Utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) Append_Utf8(out, Byte_To_Unicode(static_cast<unsigned char>(c)));
  return out;
}

std::u16string Utf8_To_Utf16(std::string_view text) {
  // Every UTF-8 sequence gives at most as many UTF-16 units as it has bytes.
  std::u16string out(text.size(), u'\0');
  char16_t* to = out.data();
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      *to++ = static_cast<char16_t>(text[i++]);
      continue;
    }
    char32_t code = Next_Utf8(text, i);
    if (code == kBad) code = 0xFFFD;
    if (code < 0x10000) {
      *to++ = static_cast<char16_t>(code);
    } else {
      code -= 0x10000;
      *to++ = static_cast<char16_t>(0xD800 + (code >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return out;
}

std::string Utf16_To_Utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) Append_Utf8(out, Next_Utf16(text, i));
  return out;
}

bool Is_Valid_Utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // Eight ASCII bytes at a time: whole pages are checked before they are parsed.
    uint64_t block;
    if (text.size() - i >= 8 && (std::memcpy(&block, text.data() + i, 8), (block & 0x8080808080808080ull) == 0)) {
      i += 8;
      continue;
    }
    if (Next_Utf8(text, i) == kBad) return false;
  }
  return true;
}

}  // namespace base
