/*
 * Serves resource lookups from tables of compiled resources that Resource_Table objects register
 * when they are constructed. Each table's module is found lazily by Resolve_Modules at the next
 * lookup, and FindResourceA scans the tables of the requested module for a matching type and name.
 * The HRSRC it returns points at the table entry itself, which LoadResource and SizeofResource
 * read directly. AfxGetResourceHandle prefers this thread's active Resource_Module_Scope, then the
 * process-wide handle from AfxSetResourceHandle, then the program.
 */
#include "system/resource.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <vector>

#include "base/codepage.h"
#include "system/module.h"

namespace {

// The module and module_known fields start unset and are filled in by Resolve_Modules.
struct Table {
  const sys::Compiled_Resource* resources;
  size_t count;
  HMODULE module;  // found on first lookup: the loader is busy while the table registers
  bool module_known;
};

// The one mutex guards both tables and current.
struct Registry {
  std::mutex mutex;
  std::vector<Table> tables;
  HINSTANCE current = nullptr;  // AfxSetResourceHandle's; null: the program
};

Registry& Reg() {
  static Registry* registry = new Registry;  // never destroyed: modules unregister during exit
  return *registry;
}

// While t_scope_depth is above zero, AfxGetResourceHandle returns t_scoped_module without taking
// the registry lock.
thread_local HINSTANCE t_scoped_module = nullptr;
thread_local int t_scope_depth = 0;

HMODULE Program() {
  static HMODULE program = GetModuleHandleA(nullptr);
  return program;
}

bool Matches(const sys::Compiled_Resource& r, LPCSTR name) {
  // An integer name matches only entries without a string name; a string name is compared
  // case-insensitively.
  if (IS_INTRESOURCE(name)) return !r.name && r.id == static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
  return r.name && strcasecmp(r.name, name) == 0;
}

// Finds the modules of tables registered since the last lookup. The loader's lock is taken
// outside the registry's: a module being loaded registers its table under the loader's lock.
void Resolve_Modules() {
  Registry& reg = Reg();
  // Snapshots the unresolved tables under the lock, finds their modules with the lock released,
  // then relocks to store them.
  std::vector<const sys::Compiled_Resource*> unresolved;
  {
    std::lock_guard<std::mutex> lock(reg.mutex);
    for (const Table& table : reg.tables)
      if (!table.module_known) unresolved.push_back(table.resources);
  }
  if (unresolved.empty()) return;
  std::vector<HMODULE> modules;
  for (const auto* resources : unresolved) modules.push_back(sys::Module_Of_Address(resources));
  std::lock_guard<std::mutex> lock(reg.mutex);
  for (Table& table : reg.tables) {
    // A table registered between the two locks is not in the snapshot and waits for the next
    // lookup.
    auto it = std::find(unresolved.begin(), unresolved.end(), table.resources);
    if (table.module_known || it == unresolved.end()) continue;
    table.module = modules[it - unresolved.begin()];
    table.module_known = true;
  }
}

}  // namespace

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  // Only integer types are accepted; a string type fails as type-not-found.
  if (!name || !type || !IS_INTRESOURCE(type)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if (!module) module = Program();
  Resolve_Modules();
  const WORD type_number = static_cast<WORD>(reinterpret_cast<uintptr_t>(type));
  bool type_seen = false;
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  for (const Table& table : reg.tables) {
    if (!table.module_known || table.module != module) continue;
    for (size_t i = 0; i < table.count; ++i) {
      const sys::Compiled_Resource& r = table.resources[i];
      if (r.type != type_number) continue;
      type_seen = true;
      if (Matches(r, name)) return reinterpret_cast<HRSRC>(const_cast<sys::Compiled_Resource*>(&r));
    }
  }
  // Reports name-not-found only when the module has some resource of the requested type.
  SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) return nullptr;
  // The loaded handle is the data pointer itself, and LockResource returns it unchanged.
  return const_cast<BYTE*>(reinterpret_cast<const sys::Compiled_Resource*>(resource)->data);
}

LPVOID LockResource(HGLOBAL loaded) {
  return loaded;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? reinterpret_cast<const sys::Compiled_Resource*>(resource)->size : 0;
}

BOOL FreeResource(HGLOBAL) {
  return FALSE;  // as the platform answers: nothing was freed
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int buffer_size) {
  if (!buffer || buffer_size <= 0) return 0;
  std::string text = sys::Load_String(instance, id);
  // Truncates and always terminates: with a buffer of 4, "Hello" becomes "Hel" and 3 is returned.
  size_t length = std::min(text.size(), static_cast<size_t>(buffer_size - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

HINSTANCE AfxGetResourceHandle() {
  if (t_scope_depth > 0) return t_scoped_module;
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  return reg.current ? reg.current : Program();
}

void AfxSetResourceHandle(HINSTANCE module) {
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  reg.current = module;
}

HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type) {
  HINSTANCE current = AfxGetResourceHandle();
  // Falls back to the program even when the resource is missing there too.
  if (FindResourceA(current, name, type)) return current;
  return Program();
}

namespace sys {

Resource_Module_Scope::Resource_Module_Scope(HINSTANCE module)
    : previous_(t_scoped_module), had_previous_(t_scope_depth > 0) {
  t_scoped_module = module ? module : Program();
  ++t_scope_depth;
}

Resource_Module_Scope::~Resource_Module_Scope() {
  --t_scope_depth;
  // Leaving the outermost scope clears the scoped module.
  t_scoped_module = had_previous_ ? previous_ : nullptr;
}

std::string Load_String(HINSTANCE instance, UINT id) {
  // Strings come in blocks of sixteen: id 35 is entry 3 of block 3.
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCE(static_cast<WORD>(id / 16 + 1)), RT_STRING);
  // An id above 0xFFFF would alias a lower id after the WORD conversion, so it yields an empty
  // string.
  if (!found || id > 0xFFFF) return std::string();
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
  const size_t size = SizeofResource(instance, found);
  // Sixteen counted strings; each count is checked against what remains.
  size_t at = 0;
  for (UINT index = 0; index <= id % 16; ++index) {
    if (size - at < 2) return std::string();
    const size_t length = data[at] | (data[at + 1] << 8);
    at += 2;
    // Dividing the remainder avoids overflow when length is doubled.
    if ((size - at) / 2 < length) return std::string();
    if (index == id % 16) {
      std::u16string text(length, u'\0');
      // Each UTF-16 unit is stored as a little-endian byte pair.
      for (size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(data[at + 2 * i] | (data[at + 2 * i + 1] << 8));
      return base::Utf16_To_Ansi(text);
    }
    at += 2 * length;
  }
  return std::string();
}

Resource_Table::Resource_Table(const Compiled_Resource* resources, size_t count) : resources_(resources) {
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  reg.tables.push_back(Table{resources, count, nullptr, false});
}

Resource_Table::~Resource_Table() {
  Registry& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  // The table's first entry identifies it; this object sits beside it in the same module.
  reg.tables.erase(std::remove_if(reg.tables.begin(), reg.tables.end(), [&](const Table& t) { return t.resources == resources_; }),
                   reg.tables.end());
}

}  // namespace sys
