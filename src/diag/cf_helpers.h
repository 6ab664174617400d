// Typed accessors over property-list values and the property-list file primitives. None of
// them throws: a missing or mistyped value answers none (null) or false.
//
// Type codes: 1 dictionary, 2 array, 3 string, 4 URL, 5 number, 6 boolean; any other code
// accepts every type (an array element must still be present).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cf/cf.h"
#include "printcore/cups_ppd.h"

enum : int32_t {
  kCFTypeCodeDictionary = 1,
  kCFTypeCodeArray = 2,
  kCFTypeCodeString = 3,
  kCFTypeCodeURL = 4,
  kCFTypeCodeNumber = 5,
  kCFTypeCodeBoolean = 6,
};

// True when the object is present and of that type.
bool CFTypeIsValid(const cf::Object* obj, cf::TypeID type);

// The value (borrowed), or null when dict is not a non-empty dictionary, the key is null or
// absent, or the value is not of the type.
cf::Object* CFDictionaryGetValueWithType(const cf::Object* dict, const cf::String* key, int32_t typeCode);
cf::Object* CFDictionaryGetValueWithType(const cf::Object* dict, std::string_view key, int32_t typeCode);

// True when a value of the type was found; *outValue receives it or null. False without an
// out place.
bool CFDictionaryGetValueIfPresentWithType(const cf::Object* dict, const cf::String* key, cf::Object** outValue,
                                           int32_t typeCode);
bool CFDictionaryGetValueIfPresentWithType(const cf::Object* dict, std::string_view key, cf::Object** outValue,
                                           int32_t typeCode);

// Always 0; writes the boolean into *outByte only when a boolean is stored under the key.
int32_t CFDictionaryGetBooleanIfPresent(const cf::Object* dict, const cf::String* key, uint8_t* outByte);
int32_t CFDictionaryGetBooleanIfPresent(const cf::Object* dict, std::string_view key, uint8_t* outByte);

// The boolean stored under the key; false when absent or not a boolean.
bool CFDictionaryGetBoolean(const cf::Object* dict, const cf::String* key);
bool CFDictionaryGetBoolean(const cf::Object* dict, std::string_view key);

// The element (borrowed), or null when array is not an array, the index is out of range, or
// the element is not of the type.
cf::Object* CFArrayGetValueAtIndexWithType(const cf::Object* array, int64_t index, int32_t typeCode);

// True for null and for the empty string.
bool CFStringIsEmpty(const cf::String* s);
// True when both are present and equal; caseSensitive 0 compares without regard to case.
bool CFStringEqualTo(const cf::String* a, const cf::String* b, int32_t caseSensitive);

// "%d" of the value.
cf::Ref<cf::String> CFStringCreateWithIntValue(int32_t value);
// The current date and time in the user's locale; styles 0 none, 1 short, 2 medium, 3 long,
// 4 full. Null when the locale or formatter cannot be made.
cf::Ref<cf::String> CFStringCreateWithCurrentLocaleDateTime(int32_t dateStyle, int32_t timeStyle);

// The PPD's product string between its first "(" and its last ")", as ASCII. Null without a
// PPD or product string.
cf::Ref<cf::String> CreateProductNameCFStringFromPPD(ppd_file_t* ppd);

// An optional leading "-", then decimal digits; the first other character ends the number.
// 0 for null, empty or digit-less text. Saturates at the 32-bit range.
int32_t str2num(const char* text);

// A mutable copy in Unicode Normalization Form C; null for null.
cf::Ref<cf::MutableString> UTF8CreateChangeEncodingStr(const cf::String* s);

// The packed system version ('sysv', 0x1058 for 10.5.8); 0 when not available.
int32_t GetSystemVersion();

// The property list in the file at the POSIX path (XML or binary), or null when the path is
// null, the file cannot be read or does not parse. Mutability 0 immutable, 1 mutable
// containers.
cf::Ref<cf::Object> MyPListCreateFromPathString(const cf::String* path, int32_t mutability);
cf::Ref<cf::Object> MyPListCreateFromPathString(const std::string& path, int32_t mutability);
// The same with mutability 0 and 1; null also when the file holds no dictionary.
cf::Ref<cf::Dictionary> MyPListCreateDictionaryFromPath(const cf::String* path);
cf::Ref<cf::Dictionary> MyPListCreateDictionaryFromPath(const std::string& path);
cf::Ref<cf::MutableDictionary> MyPListCreateDictionaryMutableFromPath(const cf::String* path);
cf::Ref<cf::MutableDictionary> MyPListCreateDictionaryMutableFromPath(const std::string& path);

// Writes the dictionary as an XML property list, replacing the file atomically; true on
// success.
bool WriteDictionaryToPlistFile(const cf::Dictionary* dict, const cf::String* path);
bool WriteDictionaryToPlistFile(const cf::Dictionary* dict, const std::string& path);
