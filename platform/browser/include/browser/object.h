#pragma once
// Reference-counted objects of the browser's document model, each a component object: Object
// implements IUnknown and IDispatch once for all of them, and each class answers QueryInterface
// for its own interface identifier (the browser's published ones). Every object a caller
// obtains carries one reference; Ref<T> holds it and releases it when it goes. The IDispatch
// (equally the IUnknown) pointer is an object's identity, which is how a browser event's
// object is told apart from the browser itself.

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "com/automation.h"

// The browser's interfaces.
inline constexpr IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
inline constexpr IID DIID_DWebBrowserEvents2 = {
    0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};
inline constexpr IID IID_IHTMLDocument2 = {
    0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
inline constexpr IID IID_IHTMLFramesCollection2 = {
    0x332C4426, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
inline constexpr IID IID_IHTMLWindow2 = {0x332C4427, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};
inline constexpr IID IID_IHTMLElement = {0x3050F1FF, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
inline constexpr IID IID_IHTMLBodyElement = {
    0x3050F1D8, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
inline constexpr IID IID_IHTMLMetaElement = {
    0x3050F203, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
inline constexpr IID IID_IHTMLElementCollection = {
    0x3050F21F, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
inline constexpr IID IID_IHTMLTxtRange = {0x3050F220, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
inline constexpr IID IID_IHTMLSelectionObject = {
    0x3050F25A, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
inline constexpr IID IID_IHTMLLocation = {0x163BB1E0, 0x6E00, 0x11CF, {0x83, 0x7A, 0x48, 0xDC, 0x04, 0xC1, 0x00, 0x00}};

namespace browser {

class Object : public IDispatch {
 public:
  static constexpr const IID& kIid = IID_IDispatch;

  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // IUnknown: IID_IUnknown and IID_IDispatch give the object's identity, other identifiers
  // the interface of that name when the object has it (E_NOINTERFACE otherwise).
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override;

  // IDispatch: the model is reached through its own calls; late-bound calls find no member.
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                 EXCEPINFO* exception, UINT* argument_error) override;

  // Objects of the model alive in this process; tests use it to find unreleased references.
  static int64_t Live_Objects();

 protected:
  virtual ~Object();
  // The interface named by an identifier other than IUnknown's and IDispatch's, or null.
  // A class answers its own identifier and asks its base class for the others.
  virtual void* Interface(REFIID) { return nullptr; }

 private:
  std::atomic<ULONG> references_{1};
};

// Holds one reference to a component object.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Takes over a reference the caller already owns.
  static Ref Adopt(T* object) {
    Ref ref;
    ref.object_ = object;
    return ref;
  }
  // Adds a reference of its own.
  static Ref Retain(T* object) {
    if (object) object->AddRef();
    return Adopt(object);
  }
  Ref(const Ref& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <typename U>
  Ref(Ref<U> other) : object_(other.Detach()) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() {
    if (object_) object_->Release();
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Hands the reference to the caller.
  T* Detach() { return std::exchange(object_, nullptr); }

 private:
  T* object_ = nullptr;
};

template <typename T, typename... Args>
Ref<T> Make(Args&&... args) {
  return Ref<T>::Adopt(new T(std::forward<Args>(args)...));
}

// The identifier QueryInterface knows an interface by.
template <typename T>
constexpr const IID& Interface_Id() {
  if constexpr (std::is_same_v<T, IUnknown>) {
    return IID_IUnknown;
  } else if constexpr (std::is_same_v<T, IDispatch>) {
    return IID_IDispatch;
  } else {
    return T::kIid;
  }
}

// Asks an object for another of its interfaces through QueryInterface; null when it has none.
template <typename T>
Ref<T> Query(IUnknown* object) {
  void* found = nullptr;
  if (!object || FAILED(object->QueryInterface(Interface_Id<T>(), &found)) || !found) return nullptr;
  return Ref<T>::Adopt(static_cast<T*>(found));
}

}  // namespace browser
