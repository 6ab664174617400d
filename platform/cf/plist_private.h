// Readers and the writer behind plist.h.
#pragma once

#include <span>
#include <string>

#include "cf/plist.h"

namespace cf::plist::detail {

Ref<Object> parseXML(std::span<const uint8_t> bytes, Mutability m, const Limits& limits);
Ref<Object> parseBinary(std::span<const uint8_t> bytes, Mutability m, const Limits& limits);
// False when the tree holds something a property list cannot carry.
bool writeXML(const Object* root, std::string& out);

}  // namespace cf::plist::detail
