#pragma once
// Modules: shared libraries loaded at run time (dlopen). A module handle is the loader's own
// handle, so loading a module twice gives the same handle and needs two FreeLibrary calls.
// The main program is a module too (GetModuleHandleA(nullptr)).

#include <string>

#include "base/windef.h"

// Accepted: a module's own dependencies are found beside it through its run path.
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;

HMODULE LoadLibraryA(LPCSTR path);
// Null on failure with ERROR_MOD_NOT_FOUND (no such file) or ERROR_BAD_EXE_FORMAT.
HMODULE LoadLibraryExA(LPCSTR path, HANDLE reserved, DWORD flags);
// Null with ERROR_PROC_NOT_FOUND when the module has no such entry point.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// The full path of the module's file (null: the main program). Returns the length copied;
// when the buffer is too small the path is cut, size is returned and GetLastError gives
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size);
// A module already loaded, by the path it was loaded with (null: the main program).
HMODULE GetModuleHandleA(LPCSTR name);

namespace sys {
// The module whose code or data holds address: how a module finds its own instance handle
// (and through it its file and resources).
HMODULE Module_Of_Address(const void* address);
// The module's file path, empty when unknown.
std::string Module_File_Name(HMODULE module);
// Casts an entry point to its own type.
template <class Function>
Function Entry_Point(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(GetProcAddress(module, name));
}
}  // namespace sys
