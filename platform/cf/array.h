// Arrays of objects, kept by reference.
#pragma once

#include <vector>

#include "cf/object.h"

namespace cf {

class Array : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Array;
  static bool classof(const Object* o) { return o->typeID() == kTypeID; }

  static Ref<Array> create(std::vector<Ref<Object>> items = {});

  TypeID typeID() const override { return kTypeID; }
  int64_t count() const noexcept { return static_cast<int64_t>(items_.size()); }
  // Borrowed element, or null when the index is out of range.
  Object* at(int64_t index) const noexcept {
    return index >= 0 && index < count() ? items_[static_cast<size_t>(index)].get() : nullptr;
  }
  const std::vector<Ref<Object>>& items() const noexcept { return items_; }
  // Index of the first element equal (cf::equal) to the value, or -1.
  int64_t indexOf(const Object* value) const;
  bool contains(const Object* value) const { return indexOf(value) >= 0; }

 protected:
  explicit Array(std::vector<Ref<Object>> items) : items_(std::move(items)) {}
  template <class T, class... A>
  friend Ref<T> make(A&&...);
  std::vector<Ref<Object>> items_;
};

class MutableArray : public Array {
 public:
  static bool classof(const Object* o) { return o->typeID() == kTypeID && o->isMutable(); }
  static Ref<MutableArray> create(std::vector<Ref<Object>> items = {});

  bool isMutable() const override { return true; }
  // Null values are ignored: arrays hold objects only.
  void append(Ref<Object> value);
  void append(Object* value) { append(Ref<Object>(value)); }
  void insert(int64_t index, Ref<Object> value);
  void set(int64_t index, Ref<Object> value);
  void removeAt(int64_t index);
  void removeAll() { items_.clear(); }

 private:
  explicit MutableArray(std::vector<Ref<Object>> items) : Array(std::move(items)) {}
  template <class T, class... A>
  friend Ref<T> make(A&&...);
};

}  // namespace cf
