// Byte buffers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cf/object.h"

namespace cf {

class Data : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Data;
  // A MutableData passes this test too, since both classes report the same type id; only the
  // subclass's own test also asks isMutable().
  static bool classof(const Object* o) { return o->typeID() == kTypeID; }

  static Ref<Data> create(std::span<const uint8_t> bytes);
  static Ref<Data> create(const void* bytes, size_t length);

  TypeID typeID() const override { return kTypeID; }
  const std::vector<uint8_t>& bytes() const noexcept { return b_; }
  size_t length() const noexcept { return b_.size(); }

 protected:
  explicit Data(std::vector<uint8_t> b) : b_(std::move(b)) {}
  template <class T, class... A>
  friend Ref<T> make(A&&...);
  std::vector<uint8_t> b_;
};

class MutableData : public Data {
 public:
  static bool classof(const Object* o) { return o->typeID() == kTypeID && o->isMutable(); }
  static Ref<MutableData> create(std::span<const uint8_t> bytes = {});

  bool isMutable() const override { return true; }
  // This is the live storage, not a copy, so growing it can invalidate pointers and spans taken
  // from bytes() earlier.
  std::vector<uint8_t>& mutableBytes() noexcept { return b_; }
  // The span must not view this object's own buffer: a vector insert may not take its source range
  // from the vector itself.
  void append(std::span<const uint8_t> bytes) { b_.insert(b_.end(), bytes.begin(), bytes.end()); }

 private:
  explicit MutableData(std::vector<uint8_t> b) : Data(std::move(b)) {}
  template <class T, class... A>
  friend Ref<T> make(A&&...);
};

}  // namespace cf
