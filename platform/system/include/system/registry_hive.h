#pragma once
// One registry hive in memory and its text file form. A hive file is readable text, one line
// per key or value:
//
//   [Software\Tarnwick Software\Quillex]
//   @=sz:"default value\x00"
//   "Path"=sz:"/opt/quillex\x00"
//   "Count"=dword:0000002a
//   "Blob"=hex(3):01,ff
//
// A key line names the key's full path; the value lines after it belong to that key (value
// lines before any key line belong to the hive's root). In quoted text a backslash escapes a
// backslash or a quote, and \xNN stands for a byte; bytes below 0x20 and from 0x7f up are
// always written that way. Lines that do not parse are skipped, so a damaged line costs only
// itself.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/windef.h"

namespace sys {

struct RegistryValue {
  std::string name;  // empty for the key's unnamed default value
  DWORD type = 0;
  std::string data;  // the bytes exactly as set
};

struct RegistryKey {
  std::string name;
  std::vector<RegistryValue> values;                  // in the order first set
  std::vector<std::unique_ptr<RegistryKey>> subkeys;  // sorted by name without regard to case

  // Names compare without regard to case; nullptr when absent.
  RegistryKey* Find_Subkey(std::string_view subkey_name) const;
  RegistryValue* Find_Value(std::string_view value_name);
  const RegistryValue* Find_Value(std::string_view value_name) const;
  // Finds the subkey or inserts it at its sorted place.
  RegistryKey* Find_Or_Add_Subkey(std::string_view subkey_name, bool* created);
  bool Remove_Subkey(std::string_view subkey_name);
  void Set_Value(std::string_view value_name, DWORD type, std::string data);
  bool Remove_Value(std::string_view value_name);
};

// A key name is 1 to 255 bytes with no backslash and no control character.
bool Is_Valid_Key_Name(std::string_view name);
// Splits "a\b\c" into its names; empty names (doubled or trailing backslashes) are dropped.
// False when a name is not valid.
bool Split_Key_Path(std::string_view path, std::vector<std::string>* names);

RegistryKey Parse_Hive(std::string_view text);
std::string Serialize_Hive(const RegistryKey& root);
bool Equal_Hives(const RegistryKey& a, const RegistryKey& b);

}  // namespace sys
