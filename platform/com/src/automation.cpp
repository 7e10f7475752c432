/*
 * Implements the string and variant primitives declared in automation.h and the helpers built on
 * them. A BSTR is one malloc block: a 32-bit byte count, then the UTF-16 text, then a zero
 * character. Every function finds the block again by stepping back from the text pointer. A
 * variant owns its string or interface unless VT_BYREF is set; VariantClear and VariantCopy keep
 * that ownership straight, and DispatchArguments relies on them to own a call's arguments laid out
 * last first.
 */
#include "com/automation.h"

#include <cstdlib>
#include <cstring>

#include "base/codepage.h"

namespace {

// A BSTR points just past its 32-bit byte length.
constexpr size_t kPrefix = sizeof(uint32_t);

// Only valid for pointers returned by SysAllocStringLen; stepping back reaches the length prefix
// at the start of the malloc block.
char* Block_Of(BSTR string) {
  return reinterpret_cast<char*>(string) - kPrefix;
}

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
  // Byte counts above 0xFFFFFFF0 give null, which keeps the count representable in the 32-bit
  // prefix.
  if (bytes > 0xFFFFFFF0u) return nullptr;
  char* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  auto byte_length = static_cast<uint32_t>(bytes);
  std::memcpy(block, &byte_length, kPrefix);
  auto* string = reinterpret_cast<BSTR>(block + kPrefix);
  if (text) std::memcpy(string, text, bytes);
  // The terminating zero is written even when text is null, so uninitialised contents still end in
  // a zero.
  string[length] = 0;
  return string;
}

BSTR SysAllocString(LPCOLESTR text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::u16string_view(text).size()));
}

INT SysReAllocString(BSTR* string, LPCOLESTR text) {
  if (!string) return FALSE;
  BSTR replacement = SysAllocString(text);
  // A null text gives a null replacement and still succeeds after freeing the old string; a failed
  // allocation returns FALSE and leaves *string untouched.
  if (text && !replacement) return FALSE;
  SysFreeString(*string);
  *string = replacement;
  return TRUE;
}

void SysFreeString(BSTR string) {
  if (string) std::free(Block_Of(string));
}

UINT SysStringByteLen(BSTR string) {
  if (!string) return 0;
  uint32_t byte_length;
  std::memcpy(&byte_length, Block_Of(string), kPrefix);
  return byte_length;
}

UINT SysStringLen(BSTR string) {
  // Example: a byte length of 10 gives 5 characters; a null string gives 0.
  return SysStringByteLen(string) / sizeof(OLECHAR);
}

void VariantInit(VARIANT* variant) {
  std::memset(variant, 0, sizeof *variant);
  variant->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* variant) {
  if (!variant) return E_INVALIDARG;
  if (!(variant->vt & VT_BYREF)) {
    switch (variant->vt) {
      case VT_BSTR:
        SysFreeString(variant->bstrVal);
        break;
      case VT_DISPATCH:
        if (variant->pdispVal) variant->pdispVal->Release();
        break;
      case VT_UNKNOWN:
        if (variant->punkVal) variant->punkVal->Release();
        break;
      default:
        break;
    }
  }
  VariantInit(variant);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
  if (!destination || !source) return E_INVALIDARG;
  // Copying onto itself returns early, since clearing the destination would free the source's own
  // string.
  if (destination == source) return S_OK;
  // The copy is completed before the destination is cleared, so a failed string allocation leaves
  // the destination as it was, and an interface the destination already holds gains its reference
  // before the clear releases one.
  VARIANT copy = *source;
  if (!(source->vt & VT_BYREF)) {
    if (source->vt == VT_BSTR && source->bstrVal) {
      copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
      if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((source->vt == VT_DISPATCH || source->vt == VT_UNKNOWN) && source->punkVal) {
      source->punkVal->AddRef();
    }
  }
  VariantClear(destination);
  *destination = copy;
  return S_OK;
}

namespace com {

BSTR Bstr_From_Ansi(std::string_view text) {
  std::u16string wide = base::Ansi_To_Utf16(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string Ansi_From_Bstr(BSTR text) {
  if (!text) return std::string();
  // The length comes from the prefix, so zero characters inside the string are kept rather than
  // ending the text.
  return base::Utf16_To_Ansi(std::u16string_view(text, SysStringLen(text)));
}

VARIANT Variant_Bstr(std::string_view text) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_BSTR;
  variant.bstrVal = Bstr_From_Ansi(text);
  return variant;
}

VARIANT Variant_Bool(bool value) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_BOOL;
  variant.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return variant;
}

VARIANT Variant_I4(LONG value) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_I4;
  variant.lVal = value;
  return variant;
}

VARIANT* Argument(const DISPPARAMS* parameters, UINT index) {
  if (!parameters || index >= parameters->cArgs || !parameters->rgvarg) return nullptr;
  // Example: with cArgs 3, index 0 (the first argument) is rgvarg[2] and index 2 is rgvarg[0].
  return &parameters->rgvarg[parameters->cArgs - 1 - index];
}

DispatchArguments::~DispatchArguments() {
  for (VARIANT& value : last_first_) VariantClear(&value);
}

DispatchArguments& DispatchArguments::Add(VARIANT* value) {
  // Inserting at the front keeps the vector last first: Add(a) then Add(b) gives [b, a]. The
  // caller's variant is emptied, so only this list clears the value.
  last_first_.insert(last_first_.begin(), *value);
  VariantInit(value);
  return *this;
}

DISPPARAMS* DispatchArguments::Parameters() {
  // The pointer is into the vector, so a later Add may move the storage; call Parameters again
  // after adding. With no arguments rgvarg is null.
  parameters_.rgvarg = last_first_.empty() ? nullptr : last_first_.data();
  parameters_.rgdispidNamedArgs = nullptr;
  parameters_.cArgs = static_cast<UINT>(last_first_.size());
  parameters_.cNamedArgs = 0;
  return &parameters_;
}

}  // namespace com
