#pragma once
// Automation: length-prefixed UTF-16 strings (BSTR), variants, and late-bound calls through
// IDispatch::Invoke, whose arguments arrive last first as the browser passes them.

#include <string>
#include <string_view>
#include <vector>

#include "com/unknown.h"

using BSTR = OLECHAR*;
// Allocates a copy (length in characters); the length is kept before the text and a zero
// after it. Null text with a length gives uninitialised characters.
BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
INT SysReAllocString(BSTR* string, LPCOLESTR text);
void SysFreeString(BSTR string);
UINT SysStringLen(BSTR string);
UINT SysStringByteLen(BSTR string);

using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_NULL = 1;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_DISPATCH = 9;
constexpr VARTYPE VT_ERROR = 10;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_VARIANT = 12;
constexpr VARTYPE VT_UNKNOWN = 13;
constexpr VARTYPE VT_UI1 = 17;
constexpr VARTYPE VT_UI4 = 19;
constexpr VARTYPE VT_INT = 22;
constexpr VARTYPE VT_UINT = 23;
constexpr VARTYPE VT_BYREF = 0x4000;

struct IDispatch;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    ULONG ulVal;
    SHORT iVal;
    BYTE bVal;
    INT intVal;
    UINT uintVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    VARIANT* pvarVal;
    VARIANT_BOOL* pboolVal;
    BSTR* pbstrVal;
    LONG* plVal;
    void* byref;
  };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

void VariantInit(VARIANT* variant);
// Frees what the variant owns (a string, a reference) and leaves it empty; references (VT_BYREF)
// own nothing.
HRESULT VariantClear(VARIANT* variant);
// A deep copy: strings are copied, interfaces gain a reference.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);

using DISPID = LONG;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

struct DISPPARAMS {
  VARIANTARG* rgvarg;  // the arguments, last first
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  HRESULT scode;
};

struct ITypeInfo;  // type information is not offered: GetTypeInfo answers E_NOTIMPL

inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                         EXCEPINFO* exception, UINT* argument_error) = 0;
};

namespace com {

// Converts between the system's single-byte text and BSTRs.
BSTR Bstr_From_Ansi(std::string_view text);
std::string Ansi_From_Bstr(BSTR text);

// Variants holding a value; the string variant owns a new BSTR.
VARIANT Variant_Bstr(std::string_view text);
VARIANT Variant_Bool(bool value);
VARIANT Variant_I4(LONG value);

// The argument at its place in the call's own order (0 = first), or null.
VARIANT* Argument(const DISPPARAMS* parameters, UINT index);

// The arguments of one call, given in the call's own order and laid out last first.
// The list owns copies of the values and clears them when destroyed.
class DispatchArguments {
 public:
  DispatchArguments() = default;
  ~DispatchArguments();
  DispatchArguments(const DispatchArguments&) = delete;
  DispatchArguments& operator=(const DispatchArguments&) = delete;

  // Takes the value over (the caller's variant is left empty).
  DispatchArguments& Add(VARIANT* value);
  DISPPARAMS* Parameters();

 private:
  std::vector<VARIANT> last_first_;
  DISPPARAMS parameters_{};
};

}  // namespace com
