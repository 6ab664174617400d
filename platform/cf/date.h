// Dates: seconds since 2001-01-01 00:00:00 UTC (the platform's absolute time).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cf/object.h"

namespace cf {

// Seconds between 1970-01-01 and 2001-01-01.
inline constexpr double kAbsoluteTimeIntervalSince1970 = 978307200.0;

class Date : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Date;
  static bool classof(const Object* o) { return o->typeID() == kTypeID; }

  static Ref<Date> create(double absoluteTime);
  static Ref<Date> now();

  TypeID typeID() const override { return kTypeID; }
  double absoluteTime() const noexcept { return t_; }
  double unixTime() const noexcept { return t_ + kAbsoluteTimeIntervalSince1970; }

  // "YYYY-MM-DDTHH:MM:SSZ" (UTC, whole seconds), the property-list form.
  std::string iso8601() const;
  // Parses the property-list form; also accepts a fractional part and a "+HH:MM"/"-HHMM" offset.
  static std::optional<double> parseISO8601(std::string_view text);
  // "YYYY-MM-DD HH:MM:SS +0000", the platform's description (local time zone offset).
  std::string description() const;

 private:
  explicit Date(double t) : t_(t) {}
  template <class T, class... A>
  friend Ref<T> make(A&&...);
  double t_;
};

}  // namespace cf
