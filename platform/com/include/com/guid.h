#pragma once
// Globally unique identifiers of classes, interfaces and categories, and their registry text
// form: braces around upper-case hexadecimal groups of 8-4-4-4-12 digits.

#include <string>
#include <string_view>

#include "base/windef.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using CATID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFCATID = const CATID&;

constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
constexpr BOOL IsEqualGUID(REFGUID a, REFGUID b) {
  return a == b ? TRUE : FALSE;
}
constexpr BOOL IsEqualIID(REFIID a, REFIID b) {
  return IsEqualGUID(a, b);
}
constexpr BOOL IsEqualCLSID(REFCLSID a, REFCLSID b) {
  return IsEqualGUID(a, b);
}
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Wide text of the component interfaces: UTF-16.
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// Memory that one side of an interface allocates and the other frees.
LPVOID CoTaskMemAlloc(size_t size);
void CoTaskMemFree(LPVOID memory);

// *text receives the registry form in memory from CoTaskMemAlloc.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
// Writes the registry form and its zero (39 characters); returns that count, 0 when too small.
int StringFromGUID2(REFGUID guid, LPOLESTR text, int length);
// Reads the registry form (either case); E_INVALIDARG when it is not one.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);

namespace com {
// The registry form as single-byte text: "{8A252525-B3EA-11D3-AEE3-00C0DF647817}".
std::string Guid_To_String(REFGUID guid);
// False unless text is exactly a registry form (hexadecimal digits of either case).
bool Guid_From_String(std::string_view text, GUID* guid);
}  // namespace com
