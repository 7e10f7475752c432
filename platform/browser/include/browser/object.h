#pragma once
// Reference-counted objects of the browser's document model. Every object a caller obtains
// carries one reference; Ref<T> holds it and releases it when it goes. Object is also the
// model's dispatch identity: two references name the same object when their Object pointers
// are equal, which is how a browser event's object is told apart from the browser itself.

#include <atomic>
#include <cstdint>
#include <utility>

namespace browser {

class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t AddRef() { return ++references_; }
  uint32_t Release();

  // Objects of the model alive in this process; tests use it to find unreleased references.
  static int64_t Live_Objects();

 protected:
  virtual ~Object();

 private:
  std::atomic<uint32_t> references_{1};
};

// Holds one reference to an object of the model.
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

// Asks an object for another of its interfaces; null when it has none.
template <typename T>
Ref<T> Query(Object* object) {
  return Ref<T>::Retain(dynamic_cast<T*>(object));
}

}  // namespace browser
