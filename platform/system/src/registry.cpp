/*
 * Emulates the Win32 registry API over three hive files in a per-user folder. A handle is either a
 * fixed value for a hive root or a pointer to a heap OpenKey record tracked in a set. Each record
 * holds a hive index and a path of names, not a pointer into parsed data, so handles survive
 * re-parsing. Reads use a per-hive parse cache that is checked against the file's text. Writes go
 * through Modify_Hive, which re-reads, edits and rewrites the file atomically under a lock file. A
 * key removed under an open handle shows up as ERROR_KEY_DELETED.
 */
#include "system/registry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "base/files.h"
#include "durable_file.h"
#include "system/registry_hive.h"

namespace sys {

// The first variable that is set and non-empty decides the folder. With none set, the result is
// empty: reads then see empty hives and writes fail with ERROR_CANTWRITE.
std::string Registry_Folder() {
  if (const char* folder = std::getenv("QUILLEX_REGISTRY_DIR"); folder && *folder) return folder;
  if (const char* home = std::getenv("QUILLEX_HOME"); home && *home) return std::string(home) + "/registry";
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
    return std::string(config) + "/quillex/registry";
  }
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/quillex/registry";
  return std::string();
}

}  // namespace sys

namespace {

using sys::RegistryKey;
using sys::RegistryValue;
using KeyPath = std::vector<std::string>;

constexpr int kHiveCount = 3;
// The index into this table is the hive number used by handles and by the cache.
const char* const kHiveFiles[kHiveCount] = {"classes.reg", "user.reg", "machine.reg"};

// path lists subkey names from the hive root; it is empty for the root itself.
struct OpenKey {
  int hive;
  KeyPath path;
};

std::mutex handles_mutex;
// Resolve checks membership before reading a record, so a closed or unknown pointer is rejected
// instead of dereferenced.
std::unordered_set<OpenKey*> open_keys;

// Finds the hive and path a handle stands for.
bool Resolve(HKEY key, int* hive, KeyPath* path) {
  for (int i = 0; i < kHiveCount; ++i) {
    // Hive root handles are the values 0x80000000 plus the hive index; they are never in open_keys
    // and need no allocation.
    if (key == reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u + i))) {
      *hive = i;
      path->clear();
      return true;
    }
  }
  std::lock_guard lock(handles_mutex);
  auto* open_key = reinterpret_cast<OpenKey*>(key);
  // The hive and path are copied out under the lock, so a concurrent RegCloseKey cannot free what
  // the caller uses.
  if (!open_keys.count(open_key)) return false;
  *hive = open_key->hive;
  *path = open_key->path;
  return true;
}

HKEY New_Handle(int hive, KeyPath path) {
  // The record lives until RegCloseKey erases and deletes it.
  auto* open_key = new OpenKey{hive, std::move(path)};
  std::lock_guard lock(handles_mutex);
  open_keys.insert(open_key);
  return reinterpret_cast<HKEY>(open_key);
}

std::string Hive_File(int hive) {
  std::string folder = sys::Registry_Folder();
  return folder.empty() ? std::string() : folder + "/" + kHiveFiles[hive];
}

// The last parsed form of each hive, reused while the file's text is unchanged.
struct CachedHive {
  std::string file;
  std::string text;
  std::shared_ptr<const RegistryKey> root;
};
std::mutex cache_mutex;
CachedHive hive_cache[kHiveCount];

// Without a folder, the hive is an empty root with no keys; an unreadable file gives null.
// Unchanged text returns the same shared root. Callers still holding an older root keep a
// consistent snapshot after the cache is replaced.
std::shared_ptr<const RegistryKey> Load_Hive(int hive) {
  std::string file = Hive_File(hive);
  if (file.empty()) return std::make_shared<const RegistryKey>();
  std::optional<std::string> text = base::Read_Whole_File(file, true);
  if (!text) return nullptr;
  std::lock_guard lock(cache_mutex);
  CachedHive& cached = hive_cache[hive];
  if (!cached.root || cached.file != file || cached.text != *text) {
    cached.root = std::make_shared<const RegistryKey>(sys::Parse_Hive(*text));
    cached.file = file;
    cached.text = std::move(*text);
  }
  return cached.root;
}

// An empty path returns the starting key; any missing name gives null.
const RegistryKey* Walk(const RegistryKey* key, const KeyPath& path) {
  for (const std::string& name : path) {
    if (!(key = key->Find_Subkey(name))) return nullptr;
  }
  return key;
}

RegistryKey* Walk(RegistryKey* key, const KeyPath& path) {
  return const_cast<RegistryKey*>(Walk(static_cast<const RegistryKey*>(key), path));
}

// One read-modify-write of a hive under its lock file. change returns the result code and sets
// changed when the hive must be written.
LSTATUS Modify_Hive(int hive, const std::function<LSTATUS(RegistryKey* root, bool* changed)>& change) {
  // The folder is created on demand. The hive is parsed from the file itself, not the cache, so
  // edits another process made since the last read are kept.
  std::string folder = sys::Registry_Folder();
  if (folder.empty() || !base::Make_Private_Folders(folder)) return static_cast<LSTATUS>(ERROR_CANTWRITE);
  std::string file = folder + "/" + kHiveFiles[hive];
  sys::File_Lock lock(file + ".lock");
  if (!lock.Held()) return static_cast<LSTATUS>(ERROR_CANTWRITE);
  std::optional<std::string> text = base::Read_Whole_File(file, true);
  if (!text) return static_cast<LSTATUS>(ERROR_CANTREAD);
  RegistryKey root = sys::Parse_Hive(*text);
  bool changed = false;
  LSTATUS result = change(&root, &changed);
  // The file is rewritten only on success with changed set, so a no-op edit leaves it untouched.
  if (result == static_cast<LSTATUS>(ERROR_SUCCESS) && changed &&
      !base::Write_File_Atomically(file, sys::Serialize_Hive(root), 0600)) {
    return static_cast<LSTATUS>(ERROR_CANTWRITE);
  }
  return result;
}

LSTATUS Error(DWORD code) {
  return static_cast<LSTATUS>(code);
}

// The handle's key with sub_key appended; false when the handle is unknown or a name is bad.
LSTATUS Resolve_Sub_Key(HKEY key, LPCSTR sub_key, int* hive, KeyPath* path) {
  // A null sub_key means the handle's own key.
  if (!Resolve(key, hive, path)) return Error(ERROR_INVALID_HANDLE);
  KeyPath names;
  if (sub_key && !sys::Split_Key_Path(sub_key, &names)) return Error(ERROR_INVALID_PARAMETER);
  path->insert(path->end(), names.begin(), names.end());
  return Error(ERROR_SUCCESS);
}

// Reads the key a handle stands for; ERROR_KEY_DELETED when it is gone.
LSTATUS Read_Key(HKEY key, std::shared_ptr<const RegistryKey>* root, const RegistryKey** found) {
  int hive;
  KeyPath path;
  if (!Resolve(key, &hive, &path)) return Error(ERROR_INVALID_HANDLE);
  *root = Load_Hive(hive);
  if (!*root) return Error(ERROR_CANTREAD);
  *found = Walk(root->get(), path);
  return *found ? Error(ERROR_SUCCESS) : Error(ERROR_KEY_DELETED);
}

// Copies a name and its zero into a buffer of *length characters.
LSTATUS Copy_Name(const std::string& name, LPSTR buffer, LPDWORD length) {
  if (!buffer || !length) return Error(ERROR_INVALID_PARAMETER);
  // For "Run" with *length 3, 3+1 > 3 gives ERROR_MORE_DATA and *length 3. With *length 4, the 4
  // bytes including the zero are copied and *length becomes 3.
  if (name.size() + 1 > *length) {
    *length = static_cast<DWORD>(name.size());
    return Error(ERROR_MORE_DATA);
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *length = static_cast<DWORD>(name.size());
  return Error(ERROR_SUCCESS);
}

// type is always filled in. With size and no data, the call reports the size and succeeds. If the
// buffer is too small, *size is set to the needed size, ERROR_MORE_DATA is returned and nothing is
// copied.
LSTATUS Copy_Data(const RegistryValue& value, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (type) *type = value.type;
  if (!size) return data ? Error(ERROR_INVALID_PARAMETER) : Error(ERROR_SUCCESS);
  DWORD available = *size;
  *size = static_cast<DWORD>(value.data.size());
  if (!data) return Error(ERROR_SUCCESS);
  if (value.data.size() > available) return Error(ERROR_MORE_DATA);
  std::memcpy(data, value.data.data(), value.data.size());
  return Error(ERROR_SUCCESS);
}

}  // namespace

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM, const SECURITY_ATTRIBUTES*, PHKEY result,
                        LPDWORD disposition) {
  if (!result) return Error(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  int hive;
  KeyPath base_path;
  // The handle's own path is kept apart, so that only names beyond it are created and a key
  // deleted under the handle yields ERROR_KEY_DELETED.
  if (!Resolve(key, &hive, &base_path)) return Error(ERROR_INVALID_HANDLE);
  KeyPath path = base_path;
  if (LSTATUS status = Resolve_Sub_Key(key, sub_key, &hive, &path); status != Error(ERROR_SUCCESS)) return status;
  bool created = false;
  std::shared_ptr<const RegistryKey> root = Load_Hive(hive);
  // The cached read is a fast path. Only a missing key, or an unreadable hive, takes the file
  // lock, where Modify_Hive reports read errors itself.
  if (!root || !Walk(root.get(), path)) {
    LSTATUS status = Modify_Hive(hive, [&](RegistryKey* hive_root, bool* changed) {
      RegistryKey* walked = Walk(hive_root, base_path);
      if (!walked) return Error(ERROR_KEY_DELETED);
      for (size_t i = base_path.size(); i < path.size(); ++i) {
        bool added = false;
        // If another process created the key after the cached read, nothing is added, created
        // stays false, and the disposition reads as opened existing.
        walked = walked->Find_Or_Add_Subkey(path[i], &added);
        created = created || added;
      }
      *changed = created;
      return Error(ERROR_SUCCESS);
    });
    if (status != Error(ERROR_SUCCESS)) return status;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = New_Handle(hive, std::move(path));
  return Error(ERROR_SUCCESS);
}

LSTATUS RegCreateKeyA(HKEY key, LPCSTR sub_key, PHKEY result) {
  return RegCreateKeyExA(key, sub_key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD, REGSAM, PHKEY result) {
  if (!result) return Error(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  int hive;
  KeyPath path;
  if (LSTATUS status = Resolve_Sub_Key(key, sub_key, &hive, &path); status != Error(ERROR_SUCCESS)) return status;
  std::shared_ptr<const RegistryKey> root = Load_Hive(hive);
  if (!root) return Error(ERROR_CANTREAD);
  if (!Walk(root.get(), path)) return Error(ERROR_FILE_NOT_FOUND);
  *result = New_Handle(hive, std::move(path));
  return Error(ERROR_SUCCESS);
}

LSTATUS RegOpenKeyA(HKEY key, LPCSTR sub_key, PHKEY result) {
  return RegOpenKeyExA(key, sub_key, 0, KEY_ALL_ACCESS, result);
}

// Root handles resolve but are not in the set, so closing one succeeds and does nothing.
LSTATUS RegCloseKey(HKEY key) {
  int hive;
  KeyPath path;
  if (!Resolve(key, &hive, &path)) return Error(ERROR_INVALID_HANDLE);
  std::lock_guard lock(handles_mutex);
  auto* open_key = reinterpret_cast<OpenKey*>(key);
  // erase reports whether the record was tracked, so only a record still in the set is deleted.
  if (open_keys.erase(open_key)) delete open_key;
  return Error(ERROR_SUCCESS);
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR value_name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  int hive;
  KeyPath path;
  if (!Resolve(key, &hive, &path)) return Error(ERROR_INVALID_HANDLE);
  // Null data with size 0 stores an empty value.
  if (!data && size) return Error(ERROR_INVALID_PARAMETER);
  std::string name = value_name ? value_name : "";
  std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
  return Modify_Hive(hive, [&](RegistryKey* root, bool* changed) {
    RegistryKey* found = Walk(root, path);
    if (!found) return Error(ERROR_KEY_DELETED);
    const RegistryValue* old = found->Find_Value(name);
    *changed = !old || old->type != type || old->data != bytes;
    found->Set_Value(name, type, bytes);
    return Error(ERROR_SUCCESS);
  });
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::shared_ptr<const RegistryKey> root;
  const RegistryKey* found;
  if (LSTATUS status = Read_Key(key, &root, &found); status != Error(ERROR_SUCCESS)) return status;
  // A null name reads the value whose name is empty.
  const RegistryValue* value = found->Find_Value(value_name ? value_name : "");
  if (!value) return Error(ERROR_FILE_NOT_FOUND);
  return Copy_Data(*value, type, data, size);
}

LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR key_class, LPDWORD class_length, LPDWORD, LPDWORD subkeys,
                         LPDWORD max_subkey_length, LPDWORD max_class_length, LPDWORD values,
                         LPDWORD max_value_name_length, LPDWORD max_value_length, LPDWORD security_descriptor,
                         FILETIME* last_write) {
  std::shared_ptr<const RegistryKey> root;
  const RegistryKey* found;
  if (LSTATUS status = Read_Key(key, &root, &found); status != Error(ERROR_SUCCESS)) return status;
  // Classes, security descriptors and write times are not kept, so they come back empty or zero.
  if (key_class && class_length && *class_length) key_class[0] = '\0';
  if (class_length) *class_length = 0;
  if (max_class_length) *max_class_length = 0;
  if (security_descriptor) *security_descriptor = 0;
  if (last_write) *last_write = FILETIME{0, 0};
  if (subkeys) *subkeys = static_cast<DWORD>(found->subkeys.size());
  if (values) *values = static_cast<DWORD>(found->values.size());
  DWORD longest_subkey = 0, longest_name = 0, longest_data = 0;
  // Lengths are in characters and exclude the terminating zero.
  for (const auto& subkey : found->subkeys) longest_subkey = std::max<DWORD>(longest_subkey, subkey->name.size());
  for (const RegistryValue& value : found->values) {
    longest_name = std::max<DWORD>(longest_name, value.name.size());
    longest_data = std::max<DWORD>(longest_data, value.data.size());
  }
  if (max_subkey_length) *max_subkey_length = longest_subkey;
  if (max_value_name_length) *max_value_name_length = longest_name;
  if (max_value_length) *max_value_length = longest_data;
  return Error(ERROR_SUCCESS);
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_length, LPDWORD, LPSTR key_class,
                      LPDWORD class_length, FILETIME* last_write) {
  std::shared_ptr<const RegistryKey> root;
  const RegistryKey* found;
  if (LSTATUS status = Read_Key(key, &root, &found); status != Error(ERROR_SUCCESS)) return status;
  // An index at or past the count ends the enumeration.
  if (index >= found->subkeys.size()) return Error(ERROR_NO_MORE_ITEMS);
  if (key_class && class_length && *class_length) key_class[0] = '\0';
  if (class_length) *class_length = 0;
  if (last_write) *last_write = FILETIME{0, 0};
  return Copy_Name(found->subkeys[index]->name, name, name_length);
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_length, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  std::shared_ptr<const RegistryKey> root;
  const RegistryKey* found;
  if (LSTATUS status = Read_Key(key, &root, &found); status != Error(ERROR_SUCCESS)) return status;
  if (index >= found->values.size()) return Error(ERROR_NO_MORE_ITEMS);
  const RegistryValue& value = found->values[index];
  // The name is copied first; if its buffer is too small, the data outputs are left alone.
  if (LSTATUS status = Copy_Name(value.name, name, name_length); status != Error(ERROR_SUCCESS)) return status;
  return Copy_Data(value, type, data, size);
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR sub_key) {
  int hive;
  KeyPath path;
  if (LSTATUS status = Resolve_Sub_Key(key, sub_key, &hive, &path); status != Error(ERROR_SUCCESS)) return status;
  // An empty path is the hive root.
  if (path.empty()) return Error(ERROR_ACCESS_DENIED);  // a hive's root stays
  return Modify_Hive(hive, [&](RegistryKey* root, bool* changed) {
    RegistryKey* parent = Walk(root, KeyPath(path.begin(), path.end() - 1));
    RegistryKey* doomed = parent ? parent->Find_Subkey(path.back()) : nullptr;
    if (!doomed) return Error(ERROR_FILE_NOT_FOUND);
    // Only a key without subkeys can be removed; children must be deleted first.
    if (!doomed->subkeys.empty()) return Error(ERROR_ACCESS_DENIED);
    *changed = parent->Remove_Subkey(path.back());
    return Error(ERROR_SUCCESS);
  });
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR value_name) {
  int hive;
  KeyPath path;
  if (!Resolve(key, &hive, &path)) return Error(ERROR_INVALID_HANDLE);
  return Modify_Hive(hive, [&](RegistryKey* root, bool* changed) {
    RegistryKey* found = Walk(root, path);
    if (!found) return Error(ERROR_KEY_DELETED);
    *changed = found->Remove_Value(value_name ? value_name : "");
    // A missing value gives ERROR_FILE_NOT_FOUND with changed false, so nothing is written.
    return *changed ? Error(ERROR_SUCCESS) : Error(ERROR_FILE_NOT_FOUND);
  });
}
