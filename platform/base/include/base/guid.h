#pragma once
// Globally unique identifiers (class IDs, interface IDs) and their registry text form.

#include <cstdint>
#include <string>

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
using CLSID = GUID;
using IID = GUID;

constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

namespace base {

// "{8A252525-B3EA-11D3-AEE3-00C0DF647817}": braces, upper-case hexadecimal groups 8-4-4-4-12.
std::string Guid_To_String(const GUID& guid);

}  // namespace base
