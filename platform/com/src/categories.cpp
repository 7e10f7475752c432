/*
 * Writes and removes component category records in the registry under HKEY_CLASSES_ROOT, through
 * one process-wide ICatRegister object. The helpers build key paths from registry-form GUIDs, and
 * Create_Key opens or creates a key for writing; the manager's methods call them once per category
 * and close each key before the next. Registering a class's categories creates one empty key per
 * category under its "Implemented Categories" or "Required Categories" folder; unregistering
 * deletes those keys and then the folder if nothing is left in it.
 */
#include "com/categories.h"

#include <cstdio>
#include <string>

#include "base/codepage.h"
#include "system/registry.h"

namespace {

// The 128-character szDescription less its zero.
constexpr size_t kMaxDescription = 127;

std::string Category_Key(REFCATID category) {
  return "Component Categories\\" + com::Guid_To_String(category);
}

std::string Class_Key(REFCLSID clsid, const char* kind) {
  return "CLSID\\" + com::Guid_To_String(clsid) + "\\" + kind;
}

HRESULT Create_Key(const std::string& path, HKEY* key) {
  LSTATUS status = RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                   nullptr, key, nullptr);
  return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

HRESULT Register_Class_Categories(REFCLSID clsid, ULONG count, CATID* categories, const char* kind) {
  // A zero count with a null array does nothing; a nonzero count needs the array.
  if (count && !categories) return E_POINTER;
  for (ULONG i = 0; i < count; ++i) {
    HKEY key = nullptr;
    HRESULT result = Create_Key(Class_Key(clsid, kind) + "\\" + com::Guid_To_String(categories[i]), &key);
    // The first failure ends the loop; keys created for earlier categories stay.
    if (FAILED(result)) return result;
    RegCloseKey(key);
  }
  return S_OK;
}

// Removes the class's category keys, and the folder key once it is empty.
HRESULT Unregister_Class_Categories(REFCLSID clsid, ULONG count, CATID* categories, const char* kind) {
  if (count && !categories) return E_POINTER;
  HKEY folder = nullptr;
  // A folder that does not exist leaves nothing to remove, which counts as success.
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, Class_Key(clsid, kind).c_str(), 0, KEY_ALL_ACCESS, &folder) != ERROR_SUCCESS) {
    return S_OK;
  }
  // Failures of individual deletions are ignored.
  for (ULONG i = 0; i < count; ++i) RegDeleteKeyA(folder, com::Guid_To_String(categories[i]).c_str());
  // Starting at 1 keeps the folder unless the query reports that it has no subkeys left.
  DWORD subkeys = 1;
  RegQueryInfoKeyA(folder, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(folder);
  if (subkeys == 0) RegDeleteKeyA(HKEY_CLASSES_ROOT, Class_Key(clsid, kind).c_str());
  return S_OK;
}

class CategoriesManager : public ICatRegister {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ICatRegister) {
      *object = static_cast<ICatRegister*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // One object for the whole process: counting is not needed.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT RegisterCategories(ULONG count, CATEGORYINFO* categories) override {
    if (count && !categories) return E_POINTER;
    for (ULONG i = 0; i < count; ++i) {
      const CATEGORYINFO& info = categories[i];
      std::u16string_view wide(info.szDescription, std::char_traits<char16_t>::length(info.szDescription));
      // Truncating before conversion limits the description to 127 UTF-16 characters.
      std::string description = base::Utf16_To_Ansi(wide.substr(0, std::min(wide.size(), kMaxDescription)));
      HKEY key = nullptr;
      HRESULT result = Create_Key(Category_Key(info.catid), &key);
      if (FAILED(result)) return result;
      char locale[16];
      // The value name is the locale in lower-case hexadecimal without a prefix, e.g. 0x409 gives
      // "409".
      std::snprintf(locale, sizeof locale, "%x", info.lcid);
      LSTATUS status = RegSetValueExA(key, locale, 0, REG_SZ, reinterpret_cast<const BYTE*>(description.c_str()),
                                      static_cast<DWORD>(description.size() + 1));
      RegCloseKey(key);
      if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
    }
    return S_OK;
  }

  HRESULT UnRegisterCategories(ULONG count, CATID* categories) override {
    if (count && !categories) return E_POINTER;
    // The category's descriptions for every locale are values of this one key and go with it;
    // missing keys and failed deletions are not reported.
    for (ULONG i = 0; i < count; ++i) RegDeleteKeyA(HKEY_CLASSES_ROOT, Category_Key(categories[i]).c_str());
    return S_OK;
  }

  HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) override {
    return Register_Class_Categories(clsid, count, categories, "Implemented Categories");
  }
  HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) override {
    return Unregister_Class_Categories(clsid, count, categories, "Implemented Categories");
  }
  HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* categories) override {
    return Register_Class_Categories(clsid, count, categories, "Required Categories");
  }
  HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* categories) override {
    return Unregister_Class_Categories(clsid, count, categories, "Required Categories");
  }
};

}  // namespace

namespace com {

ICatRegister* Categories_Manager() {
  // A function-local static, constructed on the first call, so every caller gets the same object.
  static CategoriesManager manager;
  return &manager;
}

}  // namespace com
