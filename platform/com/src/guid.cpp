/*
 * Converts GUIDs to and from their braced registry text, and supplies the task allocator that
 * StringFromCLSID uses for its result. Guid_To_String is the single formatter and the wide forms
 * copy its characters. CLSIDFromString narrows wide text to ASCII before handing it to
 * Guid_From_String.
 */
#include "com/guid.h"

#include <cstdio>
#include <cstdlib>

#include "base/codepage.h"

LPVOID CoTaskMemAlloc(size_t size) {
  // A zero request still allocates one byte, so success returns a pointer that CoTaskMemFree can
  // take.
  return std::malloc(size ? size : 1);
}

void CoTaskMemFree(LPVOID memory) {
  std::free(memory);
}

namespace com {

std::string Guid_To_String(REFGUID guid) {
  char text[40];
  // The output is 38 characters plus the zero, within the 40-byte buffer.
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

bool Guid_From_String(std::string_view text, GUID* guid) {
  // Positions of the 32 hexadecimal digits in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
      text[24] != '-') {
    return false;
  }
  unsigned char digits[32];
  int count = 0;
  // The 32 digits are collected in order, skipping the four dash positions already checked.
  for (size_t i = 1; i < 37; ++i) {
    if (i == 9 || i == 14 || i == 19 || i == 24) continue;
    char c = text[i];
    int value = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (value < 0) return false;
    digits[count++] = static_cast<unsigned char>(value);
  }
  auto number = [&digits](int first, int length) {
    uint32_t value = 0;
    for (int i = 0; i < length; ++i) value = value * 16 + digits[first + i];
    return value;
  };
  // Example: "{00020400-0000-0000-C000-000000000046}" gives Data1 0x00020400, Data2 0, Data3 0,
  // and Data4 C0 00 00 00 00 00 00 46, taken pairwise from digit 16 on.
  guid->Data1 = number(0, 8);
  guid->Data2 = static_cast<WORD>(number(8, 4));
  guid->Data3 = static_cast<WORD>(number(12, 4));
  for (int i = 0; i < 8; ++i) guid->Data4[i] = static_cast<BYTE>(number(16 + 2 * i, 2));
  return true;
}

}  // namespace com

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (!text) return E_INVALIDARG;
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
  if (!*text) return E_OUTOFMEMORY;
  // The buffer holds exactly the 39 characters StringFromGUID2 needs, so its result is not
  // checked.
  StringFromGUID2(clsid, *text, 39);
  return S_OK;
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) {
  return StringFromCLSID(iid, text);
}

int StringFromGUID2(REFGUID guid, LPOLESTR text, int length) {
  if (!text || length < 39) return 0;
  std::string narrow = com::Guid_To_String(guid);
  // Each ASCII character widens to one UTF-16 unit: 38 are written, then the zero at index 38.
  for (size_t i = 0; i < narrow.size(); ++i) text[i] = static_cast<OLECHAR>(narrow[i]);
  text[narrow.size()] = 0;
  return 39;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
  if (!text || !clsid) return E_INVALIDARG;
  std::u16string_view wide(text);
  std::string narrow;
  for (char16_t c : wide) {
    // Characters above 0x7f are rejected before narrowing, so none can become a valid digit or
    // brace when cut to one byte.
    if (c > 0x7f) return E_INVALIDARG;
    narrow.push_back(static_cast<char>(c));
  }
  return com::Guid_From_String(narrow, clsid) ? S_OK : E_INVALIDARG;
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
  return CLSIDFromString(text, iid);
}
