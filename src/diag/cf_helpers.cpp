/*
 * Wraps dictionary, array, string and property-list access so that null arguments and values of an
 * unexpected type end in null, false or 0. Dictionary reads meet in lookup(), which checks the
 * container and lets matches() test the value against a type code. The file loaders build on
 * MyPListCreateFromPathString() and narrow the root object to the wanted type. Raw pointers
 * returned here are borrowed from their container, while a cf::Ref is the caller's to hold.
 */
#include "diag/cf_helpers.h"

#include <limits>

#include "cf/locale.h"
#include "cf/plist.h"
#include "sys/system.h"

namespace {

// A code outside the six listed sets no condition on the type: a non-null value passes.
bool matches(const cf::Object* v, int32_t typeCode) {
  switch (typeCode) {
    case kCFTypeCodeDictionary: return cf::isType(v, cf::TypeID::Dictionary);
    case kCFTypeCodeArray: return cf::isType(v, cf::TypeID::Array);
    case kCFTypeCodeString: return cf::isType(v, cf::TypeID::String);
    case kCFTypeCodeURL: return cf::isType(v, cf::TypeID::URL);
    case kCFTypeCodeNumber: return cf::isType(v, cf::TypeID::Number);
    case kCFTypeCodeBoolean: return cf::isType(v, cf::TypeID::Boolean);
    default: return v != nullptr;
  }
}

cf::Object* lookup(const cf::Object* dict, std::string_view key, int32_t typeCode) {
  auto* d = cf::dyn<cf::Dictionary>(dict);
  if (!d || d->count() == 0) return nullptr;
  cf::Object* v = d->get(key);
  return matches(v, typeCode) ? v : nullptr;
}

}  // namespace

bool CFTypeIsValid(const cf::Object* obj, cf::TypeID type) { return cf::isType(obj, type); }

cf::Object* CFDictionaryGetValueWithType(const cf::Object* dict, const cf::String* key, int32_t typeCode) {
  return key ? lookup(dict, key->utf8(), typeCode) : nullptr;
}
cf::Object* CFDictionaryGetValueWithType(const cf::Object* dict, std::string_view key, int32_t typeCode) {
  return lookup(dict, key, typeCode);
}

bool CFDictionaryGetValueIfPresentWithType(const cf::Object* dict, const cf::String* key, cf::Object** outValue,
                                           int32_t typeCode) {
  // Once outValue is given, a failed lookup overwrites it with null, so a default stored there
  // beforehand is lost.
  if (!outValue) return false;
  *outValue = CFDictionaryGetValueWithType(dict, key, typeCode);
  return *outValue != nullptr;
}
bool CFDictionaryGetValueIfPresentWithType(const cf::Object* dict, std::string_view key, cf::Object** outValue,
                                           int32_t typeCode) {
  if (!outValue) return false;
  *outValue = lookup(dict, key, typeCode);
  return *outValue != nullptr;
}

// The result is 0 whether or not the key was found; presence shows in outByte alone.
int32_t CFDictionaryGetBooleanIfPresent(const cf::Object* dict, const cf::String* key, uint8_t* outByte) {
  if (key) CFDictionaryGetBooleanIfPresent(dict, std::string_view(key->utf8()), outByte);
  return 0;
}
int32_t CFDictionaryGetBooleanIfPresent(const cf::Object* dict, std::string_view key, uint8_t* outByte) {
  auto* b = cf::dyn<cf::Boolean>(lookup(dict, key, kCFTypeCodeBoolean));
  // Left untouched when the key is missing or holds no Boolean, so a caller can preset its
  // default.
  if (b && outByte) *outByte = b->value() ? 1 : 0;
  return 0;
}

bool CFDictionaryGetBoolean(const cf::Object* dict, const cf::String* key) {
  return key && CFDictionaryGetBoolean(dict, std::string_view(key->utf8()));
}
// A missing key, a wrong type and a stored false look the same here.
bool CFDictionaryGetBoolean(const cf::Object* dict, std::string_view key) {
  auto* b = cf::dyn<cf::Boolean>(lookup(dict, key, kCFTypeCodeBoolean));
  return b && b->value();
}

cf::Object* CFArrayGetValueAtIndexWithType(const cf::Object* array, int64_t index, int32_t typeCode) {
  auto* a = cf::dyn<cf::Array>(array);
  if (!a) return nullptr;
  cf::Object* v = a->at(index);
  return matches(v, typeCode) ? v : nullptr;
}

bool CFStringIsEmpty(const cf::String* s) { return !s || s->empty(); }

bool CFStringEqualTo(const cf::String* a, const cf::String* b, int32_t caseSensitive) {
  // Null equals nothing, not even another null.
  if (!a || !b) return false;
  if (caseSensitive) return a->utf8() == b->utf8();
  return a->compareCaseInsensitive(*b) == 0;
}

cf::Ref<cf::String> CFStringCreateWithIntValue(int32_t value) { return cf::String::createFormat("%d", value); }

cf::Ref<cf::String> CFStringCreateWithCurrentLocaleDateTime(int32_t dateStyle, int32_t timeStyle) {
  return cf::formatDate(cf::Date::now()->absoluteTime(), static_cast<cf::DateStyle>(dateStyle),
                        static_cast<cf::DateStyle>(timeStyle));
}

cf::Ref<cf::String> CreateProductNameCFStringFromPPD(ppd_file_t* ppd) {
  if (!ppd || !ppd->product) return nullptr;
  std::string_view p(ppd->product);
  // Without a parenthesised part the whole text is the name.
  size_t open = p.find('(');
  // Takes the text between the first "(" and the last ")": for "(Laser 100)" begin is 1 and end is
  // 10, giving "Laser 100".
  size_t begin = open == std::string_view::npos ? 0 : open + 1;
  size_t close = p.rfind(')');
  // A ")" that is missing or stands before begin is ignored: "(Laser" gives "Laser".
  size_t end = (close == std::string_view::npos || close < begin) ? p.size() : close;
  std::string name(p.substr(begin, end - begin));
  for (char& c : name)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return cf::String::create(name);
}

// Reads an optional minus and the digits right after it: "12ab" gives 12, while " 5" and "+5" give
// 0.
int32_t str2num(const char* text) {
  if (!text) return 0;
  const char* p = text;
  bool neg = false;
  if (*p == '-') {
    neg = true;
    ++p;
  }
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Capped after each digit, so the next multiplication cannot overflow 64 bits however long the
    // text is. The cap is 2147483648, one above the largest int32, so that negation can reach the
    // smallest.
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) v = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  }
  if (neg) v = -v;
  // Brings the positive cap back into range: "3000000000" gives 2147483647, "-3000000000" gives
  // -2147483648.
  if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

cf::Ref<cf::MutableString> UTF8CreateChangeEncodingStr(const cf::String* s) {
  if (!s) return nullptr;
  auto m = cf::MutableString::createCopy(*s);
  // Normalises the copy, leaving the argument unchanged: "e" plus a combining acute becomes one
  // code point.
  m->normalizeNFC();
  return m;
}

int32_t GetSystemVersion() { return static_cast<int32_t>(sys::systemVersion()); }

cf::Ref<cf::Object> MyPListCreateFromPathString(const std::string& path, int32_t mutability) {
  // Codes other than 1 and 2 give an immutable tree.
  cf::Mutability m = mutability == 1   ? cf::Mutability::MutableContainers
                     : mutability == 2 ? cf::Mutability::MutableContainersAndLeaves
                                       : cf::Mutability::Immutable;
  return cf::plist::readFile(path, m);
}
cf::Ref<cf::Object> MyPListCreateFromPathString(const cf::String* path, int32_t mutability) {
  if (!path) return nullptr;
  return MyPListCreateFromPathString(path->utf8(), mutability);
}

cf::Ref<cf::Dictionary> MyPListCreateDictionaryFromPath(const std::string& path) {
  cf::Ref<cf::Object> o = MyPListCreateFromPathString(path, 0);
  // A root that is not a dictionary yields null.
  return cf::Ref<cf::Dictionary>(cf::dyn<cf::Dictionary>(o.get()));
}
cf::Ref<cf::Dictionary> MyPListCreateDictionaryFromPath(const cf::String* path) {
  if (!path) return nullptr;
  return MyPListCreateDictionaryFromPath(path->utf8());
}

cf::Ref<cf::MutableDictionary> MyPListCreateDictionaryMutableFromPath(const std::string& path) {
  // Mode 1 makes the containers mutable, which the cast below asks of the root; strings and other
  // leaves stay immutable.
  cf::Ref<cf::Object> o = MyPListCreateFromPathString(path, 1);
  return cf::Ref<cf::MutableDictionary>(cf::dyn<cf::MutableDictionary>(o.get()));
}
cf::Ref<cf::MutableDictionary> MyPListCreateDictionaryMutableFromPath(const cf::String* path) {
  if (!path) return nullptr;
  return MyPListCreateDictionaryMutableFromPath(path->utf8());
}

bool WriteDictionaryToPlistFile(const cf::Dictionary* dict, const std::string& path) {
  // Refused before writing, so a null dictionary leaves an existing file as it was.
  if (!dict) return false;
  return cf::plist::writeFile(path, dict);
}
bool WriteDictionaryToPlistFile(const cf::Dictionary* dict, const cf::String* path) {
  return path && WriteDictionaryToPlistFile(dict, path->utf8());
}
