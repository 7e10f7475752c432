#pragma once
// Component objects: reference counting and interface lookup (IUnknown), class factories, and
// the runtime that creates in-process servers through the registry. An in-process server is a
// shared library registered under HKEY_CLASSES_ROOT "CLSID\{clsid}\InprocServer32" (default
// value: the library's path) that exports the C entry points DllGetClassObject and
// DllCanUnloadNow (and DllRegisterServer and DllUnregisterServer for its registration).

#include "com/guid.h"

// The well-known identifiers of the basic interfaces.
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 0x17;

// Counted per thread: the first call gives S_OK, later ones S_FALSE. Creation does not
// require it.
HRESULT CoInitialize(LPVOID reserved);
// The thread's last CoUninitialize also unloads the servers that allow it.
void CoUninitialize();
// REGDB_E_CLASSNOTREG when the class has no InprocServer32 key, CO_E_DLLNOTFOUND when its
// library does not load, CO_E_ERRORINDLL when it has no DllGetClassObject; otherwise what the
// server answers.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID reserved, REFIID iid, LPVOID* object);
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);
// Asks each loaded server's DllCanUnloadNow and unloads those that answer S_OK.
void CoFreeUnusedLibraries();

// The entry points of an in-process server.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, LPVOID* object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
