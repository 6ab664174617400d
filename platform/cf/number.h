// Numbers (integers and reals kept distinct, both 64-bit) and booleans.
#pragma once

#include "cf/object.h"

namespace cf {

class Number : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Number;
  static bool classof(const Object* o) { return o->typeID() == kTypeID; }

  static Ref<Number> create(int64_t v);
  static Ref<Number> create(double v);
  // Disambiguate plain ints.
  static Ref<Number> create(int32_t v) { return create(static_cast<int64_t>(v)); }
  static Ref<Number> create(uint32_t v) { return create(static_cast<int64_t>(v)); }
  // Integers above INT64_MAX (property lists carry up to 2^64-1); smaller values are plain.
  static Ref<Number> createUnsigned(uint64_t v);

  TypeID typeID() const override { return kTypeID; }

  bool isReal() const noexcept { return real_; }
  // An integer above INT64_MAX; int64Value() saturates for it, uint64Value() is exact.
  bool isUnsigned() const noexcept { return unsigned_; }
  // Saturates for unsigned values above INT64_MAX.
  int64_t int64Value() const noexcept;
  // Exact for unsigned values; negative integers and reals convert as by a C cast.
  uint64_t uint64Value() const noexcept;
  // Truncates toward zero and clamps to the 32-bit range, as reading a number "as SInt32" does.
  int32_t int32Value() const noexcept;
  double doubleValue() const noexcept {
    return real_ ? d_ : unsigned_ ? static_cast<double>(static_cast<uint64_t>(i_)) : static_cast<double>(i_);
  }

  // Numeric equality (an integer equals a real of the same value).
  bool equals(const Number& o) const noexcept;

 private:
  explicit Number(int64_t v) : real_(false), i_(v) {}
  explicit Number(double v) : real_(true), d_(v) {}
  Number(uint64_t v, bool) : real_(false), unsigned_(v > static_cast<uint64_t>(INT64_MAX)), i_(static_cast<int64_t>(v)) {}
  template <class T, class... A>
  friend Ref<T> make(A&&...);

  bool real_;
  bool unsigned_ = false;
  union {
    int64_t i_;
    double d_;
  };
};

class Boolean : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Boolean;
  static bool classof(const Object* o) { return o->typeID() == kTypeID; }

  // The two shared instances.
  static Boolean* trueValue();
  static Boolean* falseValue();
  static Boolean* get(bool v) { return v ? trueValue() : falseValue(); }

  TypeID typeID() const override { return kTypeID; }
  bool value() const noexcept { return v_; }

 private:
  explicit Boolean(bool v) : v_(v) {}
  bool v_;
};

}  // namespace cf
