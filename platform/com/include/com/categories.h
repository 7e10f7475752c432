#pragma once
// Component categories, recorded in the registry by the system's categories manager (created
// with CoCreateInstance(CLSID_StdComponentCategoriesMgr, ..., IID_ICatRegister)): a category's
// descriptions under HKEY_CLASSES_ROOT "Component Categories\{catid}" (one REG_SZ value per
// locale, named by the locale in hexadecimal, e.g. "409"), and a class's categories as keys
// under "CLSID\{clsid}\Implemented Categories" and "CLSID\{clsid}\Required Categories".

#include "com/unknown.h"

inline constexpr CLSID CLSID_StdComponentCategoriesMgr = {
    0x0002E005, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_ICatRegister = {0x0002E012, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct CATEGORYINFO {
  CATID catid;
  LCID lcid;
  OLECHAR szDescription[128];  // at most 127 characters are recorded
};

struct ICatRegister : IUnknown {
  virtual HRESULT RegisterCategories(ULONG count, CATEGORYINFO* categories) = 0;
  virtual HRESULT UnRegisterCategories(ULONG count, CATID* categories) = 0;
  virtual HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) = 0;
  virtual HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) = 0;
  virtual HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* categories) = 0;
  virtual HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* categories) = 0;
};

namespace com {
// The process's categories manager, served by CoCreateInstance without a registry entry.
ICatRegister* Categories_Manager();
}  // namespace com
