#pragma once
// Resources: menus, dialog templates, string tables, accelerators, bitmaps, icons and cursors
// that a module (a shared library or the program) carries, found by type and number or name.
//
// Resources are compiled from a module's resource script at build time (tools/rc, CMake's
// quillex_resources) into the module's own read-only data, in the platform's binary layouts:
// dialog templates as DLGTEMPLATEEX, menu templates with the standard header, string tables as
// blocks of 16 counted UTF-16 strings (block number = id / 16 + 1), accelerator tables as 8-byte
// entries, bitmaps as packed device-independent bitmaps, icons and cursors as group directories
// (RT_GROUP_ICON, RT_GROUP_CURSOR) over RT_ICON/RT_CURSOR images. The compiled tables register
// themselves when their module is loaded and withdraw when it is unloaded.
//
// Numbers collide between modules, so every lookup names its module: a module handle from
// LoadLibrary/GetModuleHandle (null: the program). Code that works for another module (a control
// in a shared library used by a program) switches the current resource module, which
// AfxGetResourceHandle reports.
//
// Threading: lookups and registration may run on any thread. Resource data is read-only and lives
// as long as its module is loaded.

#include <cstddef>
#include <string>

#include "base/windef.h"

struct HRSRC__ {
  int unused;
};
using HRSRC = HRSRC__*;

constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Resource types by number.
inline LPCSTR const RT_CURSOR = MAKEINTRESOURCE(1);
inline LPCSTR const RT_BITMAP = MAKEINTRESOURCE(2);
inline LPCSTR const RT_ICON = MAKEINTRESOURCE(3);
inline LPCSTR const RT_MENU = MAKEINTRESOURCE(4);
inline LPCSTR const RT_DIALOG = MAKEINTRESOURCE(5);
inline LPCSTR const RT_STRING = MAKEINTRESOURCE(6);
inline LPCSTR const RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline LPCSTR const RT_RCDATA = MAKEINTRESOURCE(10);
inline LPCSTR const RT_GROUP_CURSOR = MAKEINTRESOURCE(12);
inline LPCSTR const RT_GROUP_ICON = MAKEINTRESOURCE(14);

// The resource of a type and a number (MAKEINTRESOURCE) or name (compared without case) in a
// module (null: the program). Null with ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
inline HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) {
  return FindResourceA(module, name, type);
}
// The resource's bytes; LockResource gives their address. They stay valid while the module is
// loaded, and FreeResource has nothing to free.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL loaded);

// The string of a string table as Windows-1252 text, cut to fit buffer_size - 1 characters and
// terminated. Returns the characters copied, 0 when there is no such string (or it is empty).
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int buffer_size);
inline int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int buffer_size) {
  return LoadStringA(instance, id, buffer, buffer_size);
}

// The current resource module: the framework's dialogs, menus and strings come from it. It is the
// program unless AfxSetResourceHandle changed it for the process or a Resource_Module_Scope for
// the calling thread.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// The module holding a resource: the current resource module when it has it, else the program.
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);

namespace sys {

// Switches the calling thread's current resource module while it lives (a control's entry points
// use one, so that its own dialogs and strings are found); scopes nest.
class Resource_Module_Scope {
 public:
  explicit Resource_Module_Scope(HINSTANCE module);
  ~Resource_Module_Scope();
  Resource_Module_Scope(const Resource_Module_Scope&) = delete;
  Resource_Module_Scope& operator=(const Resource_Module_Scope&) = delete;

 private:
  HINSTANCE previous_;
  bool had_previous_;
};

// A string table entry as text (empty when missing).
std::string Load_String(HINSTANCE instance, UINT id);

// One compiled resource, as the resource compiler emits it.
struct Compiled_Resource {
  WORD type;         // RT_* number
  WORD id;           // the number, 0 for a named resource
  const char* name;  // the upper-case name, or null
  const BYTE* data;
  DWORD size;
};

// A module's compiled resource table, registered while the object lives (the generated source
// holds one as a static object). The module is the one whose image holds the table.
class Resource_Table {
 public:
  Resource_Table(const Compiled_Resource* resources, size_t count);
  ~Resource_Table();
  Resource_Table(const Resource_Table&) = delete;
  Resource_Table& operator=(const Resource_Table&) = delete;

 private:
  const Compiled_Resource* resources_;
};

}  // namespace sys
