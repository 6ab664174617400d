/*
 * Reads and writes property lists, leaving the formats to the detail functions. Reading checks the
 * size, then picks a parser by the leading bytes; writing builds the whole XML text in memory
 * first.
 */
#include "cf/plist.h"

#include <cstring>

#include "cf/plist_private.h"
#include "sys/system.h"

namespace cf::plist {

Ref<Object> parse(std::span<const uint8_t> bytes, Mutability m, const Limits& limits) {
  if (bytes.empty() || bytes.size() > limits.maxBytes) return nullptr;
  // Seven bytes are compared, so the digit after "bplist0" may vary; everything else goes to the
  // XML parser.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "bplist0", 7) == 0)
    return detail::parseBinary(bytes, m, limits);
  return detail::parseXML(bytes, m, limits);
}

Ref<Object> parse(std::string_view bytes, Mutability m, const Limits& limits) {
  return parse(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), m, limits);
}

Ref<Object> readFile(const std::string& path, Mutability m, const Limits& limits) {
  if (path.empty()) return nullptr;
  std::string bytes;
  if (!sys::readFile(path, bytes, limits.maxBytes)) return nullptr;
  return parse(bytes, m, limits);
}

std::string toXML(const Object* root) {
  std::string out;
  detail::writeXML(root, out);
  return out;
}

bool writeFile(const std::string& path, const Object* root) {
  if (path.empty()) return false;
  std::string out;
  // Failing here, before the disk is touched, keeps the old file.
  if (!detail::writeXML(root, out)) return false;
  return sys::writeFileAtomically(path, out);
}

}  // namespace cf::plist
