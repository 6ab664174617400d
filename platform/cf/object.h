// Property-list values: the reference-counted objects every layer passes around.
//
// Ownership follows the platform's rule: Create/Copy hand out an owning Ref, Get hands out a
// borrowed raw pointer that stays valid while its owner holds the object. A borrowed pointer can
// always be turned into a new owning Ref (the count lives in the object).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace cf {

enum class TypeID : int32_t {
  String = 1,
  Number,
  Boolean,
  Date,
  Data,
  Array,
  Dictionary,
  URL,
  Other,  // objects of the layers above (print settings, images...) that ride in containers
};

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  virtual TypeID typeID() const = 0;
  // Whether the object's contents can change in place (mutable string, data, array, dictionary).
  virtual bool isMutable() const { return false; }

  void retain() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  void release() const noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // References taken and dropped while the object ends must not end it a second time.
      refs_.store(1, std::memory_order_relaxed);
      const_cast<Object*>(this)->dealloc();
    }
  }
  int32_t retainCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

 protected:
  Object() = default;
  // The last release. Runs while the whole object, subclasses included, is still alive: an
  // override does its own ending first and then calls its base's, which destroys the object.
  virtual void dealloc() noexcept { delete this; }

 private:
  mutable std::atomic<int32_t> refs_{0};
};

// Intrusive owning reference.
template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  // Retains: use for borrowed pointers (Get results) that must be kept.
  explicit Ref(T* p) noexcept : p_(p) {
    if (p_) p_->retain();
  }
  Ref(const Ref& o) noexcept : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& o) noexcept : Ref(static_cast<T*>(o.get())) {}
  template <class U>
  Ref(Ref<U>&& o) noexcept : p_(static_cast<T*>(o.leak())) {}
  ~Ref() {
    if (p_) p_->release();
  }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // Gives up ownership without releasing (the caller now owns one count).
  T* leak() noexcept { return std::exchange(p_, nullptr); }
  void reset() noexcept { Ref().swap(*this); }
  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// Adopts a freshly created object (count 0) into its first Ref.
template <class T, class... Args>
Ref<T> make(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

// Checked down-cast of a borrowed pointer: null when the object is not of that kind. Mutable
// kinds match only mutable objects (a dictionary read from a file immutably is no
// MutableDictionary).
template <class T>
T* dyn(const Object* o) noexcept {
  return (o && T::classof(o)) ? static_cast<T*>(const_cast<Object*>(o)) : nullptr;
}
template <class T, class U>
T* dyn(const Ref<U>& o) noexcept {
  return dyn<T>(o.get());
}

// True when the object is present and of the given kind.
inline bool isType(const Object* o, TypeID t) noexcept { return o && o->typeID() == t; }

}  // namespace cf
