/*
 * Emulates the Win32 module calls on top of the dynamic linker. Module handles are dlopen handles,
 * and failures are reported through SetLastError. File names come from the linker's link map, or
 * from /proc/self/exe for the main program. Module_Of_Address finds the object that contains an
 * address and returns the program's own handle when that object is the main executable.
 */
#include "system/module.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Gives the path with symlinks resolved. If realpath fails, the path is returned as given.
std::string Real_Path(const char* path) {
  char resolved[PATH_MAX];
  return realpath(path, resolved) ? std::string(resolved) : std::string(path);
}

std::string Program_File() {
  char path[PATH_MAX];
  // readlink adds no terminator, so the returned length bounds the string; one byte is kept spare.
  // A failed read yields an empty string.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR path) {
  return LoadLibraryExA(path, nullptr, 0);
}

HMODULE LoadLibraryExA(LPCSTR path, HANDLE, DWORD) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // RTLD_NOW binds every symbol at load, so a missing symbol fails here rather than at its first
  // call. RTLD_LOCAL keeps the library's symbols out of the scope used by later loads.
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    struct stat info;
    // stat tells a file that exists but could not be loaded (bad format) apart from one that is
    // absent.
    SetLastError(stat(path, &info) == 0 ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* address = dlsym(module, name);
  if (!address) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

BOOL FreeLibrary(HMODULE module) {
  if (!module || dlclose(module) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size) {
  std::string path = sys::Module_File_Name(module);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!file_name || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Truncation: for a 10-character path and size 8, this copies 7 characters plus the zero and
  // returns 8 with ERROR_INSUFFICIENT_BUFFER.
  if (path.size() + 1 > size) {
    std::memcpy(file_name, path.data(), size - 1);
    file_name[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(file_name, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

HMODULE GetModuleHandleA(LPCSTR name) {
  // RTLD_NOLOAD finds only a library that is already loaded and adds a reference, which the
  // dlclose below drops. A null name gives the main program's handle.
  void* handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);  // the handle stays valid while the module is loaded
  return static_cast<HMODULE>(handle);
}

namespace sys {

HMODULE Module_Of_Address(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return nullptr;
  HMODULE module = GetModuleHandleA(info.dli_fname);
  if (module) {
    // The main program is found under its own name too; answer with its usual handle.
    HMODULE program = GetModuleHandleA(nullptr);
    if (Module_File_Name(module) == Program_File()) return program;
  }
  return module ? module : GetModuleHandleA(nullptr);
}

std::string Module_File_Name(HMODULE module) {
  // A null handle and a link-map entry with an empty name both stand for the main program.
  if (!module) return Program_File();
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) return std::string();
  if (!map->l_name || !*map->l_name) return Program_File();
  return Real_Path(map->l_name);
}

}  // namespace sys
