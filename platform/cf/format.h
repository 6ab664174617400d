// Text formatting with the platform's format rules: printf conversions plus "%@", which prints
// the description of a property-list object (passed as `const cf::Object*`).
#pragma once

#include <cstdarg>
#include <string>

#include "cf/object.h"

namespace cf {

std::string formatV(const char* fmt, va_list ap);
std::string format(const char* fmt, ...);
// The description of a value: a string's text, a number's digits, "true"/"false" for booleans,
// a date's description, "<hex bytes>" for data, and a nested text for arrays and dictionaries.
std::string describe(const Object* o);

}  // namespace cf
