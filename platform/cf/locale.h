// The user's locale: date and time texts, the measurement system.
#pragma once

#include <string>

#include "cf/object.h"
#include "cf/string.h"

namespace cf {

enum class DateStyle : int32_t { None = 0, Short = 1, Medium = 2, Long = 3, Full = 4 };

// The locale identifier in use ("en_US", ...): $LC_ALL, then $LC_TIME, then $LANG, else "en_US".
std::string currentLocaleIdentifier();
// Whether the locale measures in metric units ($LC_ALL, then $LC_MEASUREMENT, then $LANG); only
// the US system counts as not metric.
bool usesMetricSystem();

// A date in the locale's formats for the styles; null when the formatter cannot be made.
Ref<String> formatDate(double absoluteTime, DateStyle dateStyle, DateStyle timeStyle,
                       const std::string& localeID = currentLocaleIdentifier());

}  // namespace cf
