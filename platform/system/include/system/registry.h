#pragma once
// The registry: a tree of keys holding named values, in three hives. Each hive is a readable
// text file (system/registry_hive.h) in the registry folder: $QUILLEX_REGISTRY_DIR when set,
// else $QUILLEX_HOME/registry, else $XDG_CONFIG_HOME/quillex/registry (~/.config/...).
// Every change is a read-modify-write of the hive file under an exclusive lock file, written to
// a temporary file that is flushed and renamed over the hive, so several processes writing at
// once lose nothing and a crash leaves either the old or the new hive. Key and value names
// compare without regard to case and keep the case they were created with. Access rights are
// accepted and not enforced. Results are the ERROR_* codes.

#include <string>

#include "base/windef.h"

using LSTATUS = LONG;
using REGSAM = DWORD;
using PHKEY = HKEY*;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Creates every missing key along sub_key (or opens it) and returns a new handle to it.
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options, REGSAM access,
                        const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
LSTATUS RegCreateKeyA(HKEY key, LPCSTR sub_key, PHKEY result);
// ERROR_FILE_NOT_FOUND when the key does not exist.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegOpenKeyA(HKEY key, LPCSTR sub_key, PHKEY result);
LSTATUS RegCloseKey(HKEY key);
// A null or empty name stands for the key's unnamed default value. REG_SZ data are stored as
// given, normally with the terminating zero counted in size.
LSTATUS RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// With data null, *size receives the size. With a buffer too small, ERROR_MORE_DATA and *size
// receives the size needed.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR key_class, LPDWORD class_length, LPDWORD reserved, LPDWORD subkeys,
                         LPDWORD max_subkey_length, LPDWORD max_class_length, LPDWORD values,
                         LPDWORD max_value_name_length, LPDWORD max_value_length, LPDWORD security_descriptor,
                         FILETIME* last_write);
// Subkeys in order of name without regard to case. *name_length is the buffer's size in
// characters on entry and the name's length without its zero on return.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_length, LPDWORD reserved, LPSTR key_class,
                      LPDWORD class_length, FILETIME* last_write);
// Values in the order first set.
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_length, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD size);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR sub_key);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR value_name);

// The names without the A ending call the single-byte functions.
template <class... A>
LSTATUS RegCreateKeyEx(A... a) {
  return RegCreateKeyExA(a...);
}
template <class... A>
LSTATUS RegCreateKey(A... a) {
  return RegCreateKeyA(a...);
}
template <class... A>
LSTATUS RegOpenKeyEx(A... a) {
  return RegOpenKeyExA(a...);
}
template <class... A>
LSTATUS RegOpenKey(A... a) {
  return RegOpenKeyA(a...);
}
template <class... A>
LSTATUS RegSetValueEx(A... a) {
  return RegSetValueExA(a...);
}
template <class... A>
LSTATUS RegQueryValueEx(A... a) {
  return RegQueryValueExA(a...);
}
template <class... A>
LSTATUS RegQueryInfoKey(A... a) {
  return RegQueryInfoKeyA(a...);
}
template <class... A>
LSTATUS RegEnumKeyEx(A... a) {
  return RegEnumKeyExA(a...);
}
template <class... A>
LSTATUS RegEnumValue(A... a) {
  return RegEnumValueA(a...);
}
template <class... A>
LSTATUS RegDeleteKey(A... a) {
  return RegDeleteKeyA(a...);
}
template <class... A>
LSTATUS RegDeleteValue(A... a) {
  return RegDeleteValueA(a...);
}

namespace sys {
// The folder that holds the hive files, as chosen above.
std::string Registry_Folder();
}  // namespace sys
