// Property-list files: Apple's XML format (read and written) and the binary format (read).
//
// Reading never throws and never trusts its input: anything that is not a well-formed property
// list within the limits below reads as null. Writing replaces the file atomically.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cf/copy.h"
#include "cf/object.h"

namespace cf::plist {

struct Limits {
  size_t maxBytes = 64u << 20;  // larger files are not read
  int maxDepth = 512;           // nesting of arrays and dictionaries
  size_t maxObjects = 8u << 20;
};

// XML or binary, told apart by the content.
Ref<Object> parse(std::span<const uint8_t> bytes, Mutability m = Mutability::Immutable,
                  const Limits& limits = {});
Ref<Object> parse(std::string_view bytes, Mutability m = Mutability::Immutable, const Limits& limits = {});
// Null for a missing path, any read error or data that does not parse.
Ref<Object> readFile(const std::string& path, Mutability m = Mutability::Immutable,
                     const Limits& limits = {});

// The XML text exactly as the platform's tools write it (header, DOCTYPE, tab indentation,
// ISO 8601 dates, base64 data in lines of 76 columns counting each tab as 8). Values a property list cannot carry (URLs,
// objects of other layers, text with characters XML 1.0 forbids) make it fail: empty.
std::string toXML(const Object* root);
// Writes a temporary file in the same folder, flushes it and renames it over the path; false
// (the old file untouched) when the tree cannot be written or the write fails.
bool writeFile(const std::string& path, const Object* root);

}  // namespace cf::plist
