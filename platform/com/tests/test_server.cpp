// A small in-process server: one class whose object answers IDispatch, with the entry points
// an in-process server exports.

#include "test_server.h"

#include <atomic>
#include <cstring>
#include <string>

#include "com/automation.h"
#include "com/categories.h"
#include "system/module.h"
#include "system/registry.h"
#include "system/version.h"

namespace {

// Counts widgets and factories alive across the whole library; together with locks it decides
// DllCanUnloadNow.
std::atomic<long> live_objects{0};
// The net number of LockServer(TRUE) calls minus LockServer(FALSE) calls.
std::atomic<long> locks{0};

class Widget : public IDispatch {
 public:
  Widget() { ++live_objects; }
  virtual ~Widget() { --live_objects; }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    ULONG left = --references_;
    // The object deletes itself at zero, which lowers live_objects and may allow the library to
    // unload.
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    // Only kRepeat exists. The argument count is checked before the types, and both before any
    // work is done.
    if (member != kRepeat) return DISP_E_MEMBERNOTFOUND;
    if (!parameters || parameters->cArgs != 2) return DISP_E_BADPARAMCOUNT;
    // com::Argument maps the call-order index to the reversed rgvarg, so index 0 is the text.
    VARIANT* text = com::Argument(parameters, 0);
    VARIANT* count = com::Argument(parameters, 1);
    if (text->vt != VT_BSTR || count->vt != VT_I4) return DISP_E_TYPEMISMATCH;
    std::string repeated;
    // A zero or negative count produces an empty string.
    for (LONG i = 0; i < count->lVal; ++i) repeated += com::Ansi_From_Bstr(text->bstrVal);
    // The result is optional; when it is null the text is discarded.
    if (result) *result = com::Variant_Bstr(repeated);
    return S_OK;
  }

 private:
  // Starts at 0 because each creator adds the first reference before handing the object out.
  std::atomic<ULONG> references_{0};
};

class WidgetFactory : public IClassFactory {
 public:
  WidgetFactory() { ++live_objects; }
  virtual ~WidgetFactory() { --live_objects; }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The temporary AddRef/Release pair around QueryInterface deletes the widget when iid is
    // unsupported and otherwise leaves only the caller's reference.
    auto* widget = new Widget();
    widget->AddRef();
    HRESULT result = widget->QueryInterface(iid, object);
    widget->Release();
    return result;
  }
  HRESULT LockServer(BOOL lock) override {
    // TRUE adds 1 and FALSE subtracts 1, with no check for going below zero.
    locks += lock ? 1 : -1;
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{0};
};

std::string Class_Key() {
  return "CLSID\\" + com::Guid_To_String(CLSID_TestWidget);
}

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_TestWidget) return CLASS_E_CLASSNOTAVAILABLE;
  // The same pattern as CreateInstance: an unsupported iid deletes the new factory.
  auto* factory = new WidgetFactory();
  factory->AddRef();
  HRESULT result = factory->QueryInterface(iid, object);
  factory->Release();
  return result;
}

extern "C" HRESULT DllCanUnloadNow() {
  // S_OK only when no widget or factory is alive and no lock is held.
  return live_objects == 0 && locks == 0 ? S_OK : S_FALSE;
}

extern "C" HMODULE Test_Own_Module() {
  // The address of one of its own exports identifies the module this code lives in.
  return sys::Module_Of_Address(reinterpret_cast<const void*>(&DllCanUnloadNow));
}

extern "C" HRESULT DllRegisterServer() {
  char path[4096];
  if (!GetModuleFileNameA(Test_Own_Module(), path, sizeof path)) return SELFREG_E_CLASS;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, (Class_Key() + "\\InprocServer32").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return SELFREG_E_CLASS;
  }
  // The length passed includes the terminator.
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path), static_cast<DWORD>(strlen(path) + 1));
  // 10 bytes are the 9 characters of the threading model plus its terminator.
  RegSetValueExA(key, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>("Apartment"), 10);
  RegCloseKey(key);

  // The categories manager is reached through CoCreateInstance; this CoInitialize/CoUninitialize
  // pair nests inside any initialization the caller already holds.
  CoInitialize(nullptr);
  ICatRegister* categories = nullptr;
  HRESULT result = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                    reinterpret_cast<void**>(&categories));
  if (SUCCEEDED(result)) {
    CATEGORYINFO info{CATID_TestWidgets, 0x409, {}};
    // 140 characters exceed the limit, so only 127 are copied, and the array zeroed by the
    // initializer keeps a terminator after them.
    std::u16string description(140, u'w');  // longer than a description may be
    description.copy(info.szDescription, 127);
    CATID category = CATID_TestWidgets;
    result = categories->RegisterCategories(1, &info);
    // The class is marked with the category only if the category itself was registered.
    if (SUCCEEDED(result)) result = categories->RegisterClassImplCategories(CLSID_TestWidget, 1, &category);
    categories->Release();
  }
  CoUninitialize();
  return SUCCEEDED(result) ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT DllUnregisterServer() {
  // Keys are deleted child first: the category entry, its parent, the server key, then the class
  // key. A name ending in a backslash gets the category GUID appended.
  for (const char* sub : {"\\Implemented Categories\\", "\\Implemented Categories", "\\InprocServer32", ""}) {
    std::string name = Class_Key() + sub;
    if (name.back() == '\\') name += com::Guid_To_String(CATID_TestWidgets);
    RegDeleteKeyA(HKEY_CLASSES_ROOT, name.c_str());
  }
  // Deletion results are not checked, so this always reports S_OK.
  return S_OK;
}
