/*
 * Implements in-process class activation on top of a registry and a module loader.
 * CoCreateInstance answers the component-categories manager with a built-in object and sends every
 * other class through CoGetClassObject. CoGetClassObject reads the class's InprocServer32 path,
 * loads that library and calls its DllGetClassObject export. Each loaded library is kept once in a
 * mutex-guarded list together with its DllCanUnloadNow export, and CoFreeUnusedLibraries frees
 * those that answer S_OK. CoInitialize and CoUninitialize keep a per-thread count, and the call
 * that brings it back to zero runs that unload sweep.
 */
#include <mutex>
#include <string>
#include <vector>

#include "com/categories.h"
#include "com/unknown.h"
#include "system/module.h"
#include "system/registry.h"

namespace {

struct LoadedServer {
  HMODULE module;
  DllCanUnloadNowFunction can_unload_now;
};

std::mutex servers_mutex;
std::vector<LoadedServer> servers;  // each holds one load of its module
// Per-thread nesting depth; only the step from 1 back to 0 in CoUninitialize triggers the unload
// sweep.
thread_local int initialize_count = 0;

// The library path registered for the class, empty when none.
std::string Server_Path(REFCLSID clsid) {
  std::string key_name = "CLSID\\" + com::Guid_To_String(clsid) + "\\InprocServer32";
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key_name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::string();
  std::string path;
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    // The first query gives a size that counts the terminator. The second read may report fewer
    // bytes, so the string is trimmed to that count and then cut at its first NUL.
    path.resize(size);
    if (RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path.data()), &size) !=
        ERROR_SUCCESS) {
      path.clear();
    }
    path.resize(std::min<size_t>(size, path.size()));
    path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
  }
  RegCloseKey(key);
  return path;
}

// Loads the server once per process; later loads give back their extra reference.
void Remember_Server(HMODULE module) {
  std::lock_guard lock(servers_mutex);
  for (const LoadedServer& server : servers) {
    if (server.module == module) {
      // The caller's LoadLibraryExA added a load, so a module already in the list gives that extra
      // load back and stays held by its single list entry.
      FreeLibrary(module);
      return;
    }
  }
  // can_unload_now is null when the library lacks the export, and the sweep then never frees that
  // library.
  servers.push_back(LoadedServer{module, sys::Entry_Point<DllCanUnloadNowFunction>(module, "DllCanUnloadNow")});
}

}  // namespace

HRESULT CoInitialize(LPVOID) {
  // The first call on a thread gives S_OK and nested calls give S_FALSE.
  return initialize_count++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  // An unbalanced call at zero is ignored instead of driving the count negative.
  if (initialize_count > 0 && --initialize_count == 0) CoFreeUnusedLibraries();
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Only in-process contexts are served; any other request is reported as an unregistered class.
  if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
  std::string path = Server_Path(clsid);
  if (path.empty()) return REGDB_E_CLASSNOTREG;
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return CO_E_DLLNOTFOUND;
  auto get_class_object = sys::Entry_Point<DllGetClassObjectFunction>(module, "DllGetClassObject");
  if (!get_class_object) {
    FreeLibrary(module);
    return CO_E_ERRORINDLL;
  }
  // The library is listed before the export runs, so it stays listed even when DllGetClassObject
  // fails.
  Remember_Server(module);
  return get_class_object(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid == CLSID_StdComponentCategoriesMgr) {
    if (outer) return CLASS_E_NOAGGREGATION;
    return com::Categories_Manager()->QueryInterface(iid, object);
  }
  void* factory = nullptr;
  // A factory is requested first and the caller's iid goes to CreateInstance; the factory is
  // released whether or not creation worked.
  HRESULT result = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, &factory);
  if (FAILED(result)) return result;
  auto* class_factory = static_cast<IClassFactory*>(factory);
  result = class_factory->CreateInstance(outer, iid, object);
  class_factory->Release();
  return result;
}

void CoFreeUnusedLibraries() {
  std::vector<HMODULE> unused;
  {
    std::lock_guard lock(servers_mutex);
    for (auto server = servers.begin(); server != servers.end();) {
      if (server->can_unload_now && server->can_unload_now() == S_OK) {
        unused.push_back(server->module);
        server = servers.erase(server);
      } else {
        ++server;
      }
    }
  }
  // The libraries are freed after the lock is dropped, so their teardown never runs while
  // servers_mutex is held.
  for (HMODULE module : unused) FreeLibrary(module);
}
