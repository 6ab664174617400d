// Device URIs of DNS-SD queues: any text, taken as a URI and as a bare host name, splits into
// service readings that put the host name back together, one per split point, the first one
// being the only reading tried when the instance name may not hold dots.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cf/url.h"
#include "device/detail.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void checkSplits(const std::string& host) {
  auto all = zt::device::splitServiceName(host, true);
  auto first = zt::device::splitServiceName(host, false);
  size_t parts = 1;
  for (char c : host) parts += c == '.';
  check(all.size() == (parts > 3 ? parts - 3 : 0));
  check(first.size() == (all.empty() ? 0 : 1));
  if (!first.empty()) check(first[0].escapedName == all[0].escapedName && first[0].domain == all[0].domain);
  for (const auto& s : all) {
    std::string joined = s.escapedName + "." + s.type + "." + s.domain;
    check(host.compare(0, joined.size(), joined) == 0);
    check(joined.size() == host.size() || host[joined.size()] == '.');
    check(s.domain.find('.') == std::string::npos);
    check(s.name.size() <= s.escapedName.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  checkSplits(text);
  if (cf::Ref<cf::URL> uri = cf::URL::create("dnssd://" + text)) checkSplits(uri->host());
  if (cf::Ref<cf::URL> uri = cf::URL::create(text)) checkSplits(uri->host());
  return 0;
}
