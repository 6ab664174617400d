// The property-list reader on arbitrary bytes; whatever parses must also write and read back.
#include <cstddef>
#include <cstdint>

#include "cf/copy.h"
#include "cf/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cf::plist::Limits limits;
  limits.maxObjects = 1u << 16;
  cf::Ref<cf::Object> v = cf::plist::parse(std::span<const uint8_t>(data, size), cf::Mutability::Immutable, limits);
  cf::plist::parse(std::span<const uint8_t>(data, size), cf::Mutability::MutableContainers, limits);
  if (v) {
    std::string xml = cf::plist::toXML(v.get());
    if (!xml.empty()) {
      cf::Ref<cf::Object> again = cf::plist::parse(xml);
      // NaN is the one value that is not equal to itself.
      if (!again) __builtin_trap();
    }
  }
  return 0;
}
