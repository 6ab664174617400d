/*
 * Finds the current printer's connection type and network address from its device URI and keeps
 * both in the core context. PDECoreCheckIPAddress drives the path: a cached type and address go
 * straight to the IPv4 lookup; otherwise the URI's scheme gives the type, the type decides how the
 * address is derived, and what is found is stored for later calls. Each cache function takes
 * gAddressLock for itself, so type and address are not read or changed as a pair, and the lock is
 * not held during DNS-SD or host lookups.
 */
#include "device/printer_address.h"

#include <cctype>
#include <mutex>
#include <string>
#include <vector>

#include "cf/url.h"
#include "core/core_context.h"
#include "device/detail.h"
#include "device/timeouts.h"
#include "device/wake_on_lan.h"
#include "diag/cf_helpers.h"
#include "net/dnssd.h"
#include "net/resolver.h"
#include "store/preferences.h"
#include "store/print_settings.h"

namespace {

// Guards every context's cached address: the device workers and the main thread share it.
std::mutex gAddressLock;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<std::string> splitAtDots(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

}  // namespace

namespace zt::device {

// Decodes "%" plus two hex digits into one byte, so "%20" gives 2 * 16 + 0 = 32, a space. A "%"
// without two hex digits after it, as in "5%" or "%zz", is kept as it stands.
std::string percentUnescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    int hi, lo;
    if (s[i] == '%' && i + 2 < s.size() && (hi = hexDigit(s[i + 1])) >= 0 && (lo = hexDigit(s[i + 2])) >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool isPeerAddress(const std::string& location) {
  std::string host = location;
  size_t portAt = std::string::npos;
  if (!host.empty() && host[0] == '[') {
    size_t close = host.find(']');
    // At least two characters must stand between the brackets: "[::]" has its "]" at index 3 and
    // passes.
    if (close == std::string::npos || close < 3) return false;
    for (size_t i = 1; i < close; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(host[i])) && host[i] != ':' && host[i] != '.') return false;
    if (close + 1 < host.size()) {
      if (host[close + 1] != ':') return false;
      portAt = close + 1;
    }
  } else {
    // The last colon starts the port, so an IPv6 address without brackets, such as "fe80::1",
    // leaves a colon in the name and is refused below. Without a colon, npos makes substr take the
    // whole text.
    portAt = host.rfind(':');
    const std::string name = host.substr(0, portAt);
    // Requiring a letter or digit first keeps out a leading "-", which an argument parser could
    // take for an option, and means name[i - 1] below is not reached at i = 0.
    if (name.empty() || name.size() > 253 || !std::isalnum(static_cast<unsigned char>(name[0]))) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (std::isalnum(c) || c == '-' || c == '_') continue;
      // Labels are separated by single dots; a name may end with the root's dot.
      if (c == '.' && name[i - 1] != '.') continue;
      return false;
    }
  }
  if (portAt == std::string::npos) return true;
  const std::string port = host.substr(portAt + 1);
  // With five digits at most, std::stoi below cannot overflow; a value such as 99999 is then
  // refused by the range check.
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return std::stoi(port) <= 65535;
}

cf::Ref<cf::URL> copyDeviceURI(ZTSession* session) {
  pc::PMPrintSession ps = ZTGetPMPrintSession(session);
  pc::PMPrinter printer = nullptr;
  if (!ps || pc::PMSessionGetCurrentPrinter(ps, &printer) != 0 || !printer) return nullptr;
  cf::Ref<cf::URL> uri;
  if (pc::PMPrinterCopyDeviceURI(printer, &uri) != 0) return nullptr;
  return uri;
}

std::string netLocation(const cf::URL& uri) {
  std::string host = uri.host();
  int port = uri.port();
  return port >= 0 ? host + ":" + std::to_string(port) : host;
}

// The escaped name is tried only when no service can be created from the decoded one; a service
// that is created but does not resolve ends the attempt. Of several addresses the first is used.
std::optional<std::string> resolveService(ZTSession* session, const std::string& domain, const std::string& type,
                                          const std::string& name, const std::string& escapedName) {
  std::unique_ptr<net::DnsSdService> service = net::DnsSdService::create(domain, type, name, 0);
  if (!service) service = net::DnsSdService::create(domain, type, escapedName, 0);
  if (!service || !service->resolve(GetBonjorTimeoutArgument(session)) || service->addresses().empty())
    return std::nullopt;
  return net::formatIPv4(service->addresses().front());
}

// Each further split moves one more part into the service name. "Floor.2._ipp._tcp.local" first
// gives name "Floor", type "2._ipp", domain "_tcp", then name "Floor.2", type "_ipp._tcp", domain
// "local". Fewer than four parts give no split.
std::vector<ServiceNameSplit> splitServiceName(const std::string& hostName, bool allSplits) {
  std::vector<std::string> parts = splitAtDots(hostName);
  const size_t n = parts.size();
  std::vector<ServiceNameSplit> splits;
  for (size_t i = 0; i + 3 < n; ++i) {
    // Parts are joined still escaped and decoded afterwards, so a "%2E" inside a name becomes a
    // dot without acting as a separator.
    std::string escaped = parts[0];
    for (size_t k = 1; k <= i; ++k) escaped += "." + parts[k];
    // The domain is the one part after the type; "local." ends with an empty part.
    splits.push_back({parts[i + 3], parts[i + 1] + "." + parts[i + 2], percentUnescape(escaped), escaped});
    if (!allSplits) break;
  }
  return splits;
}

// Tries the shortest service name first and stops at the first split that resolves; failed tries
// can each use up their own time-out.
std::optional<std::string> resolveServiceName(ZTSession* session, const std::string& hostName, bool allSplits) {
  for (const ServiceNameSplit& s : splitServiceName(hostName, allSplits))
    if (auto address = resolveService(session, s.domain, s.type, s.name, s.escapedName)) return address;
  return std::nullopt;
}

}  // namespace zt::device

int32_t iGetProtocolByUrl(const cf::String* uri) {
  if (!uri) return kConnectionUnknown;
  const char* dnssd = GetSystemVersion() > 0x105F ? "dnssd://" : "mdns://";
  if (uri->hasPrefix(dnssd)) return kConnectionDNSSD;
  if (uri->hasPrefix("lpd://")) return kConnectionLPD;
  if (uri->hasPrefix("pap://")) return kConnectionAppleTalk;
  if (uri->hasPrefix("usb://")) return kConnectionUSB;
  return kConnectionUnknown;
}

int32_t GetConnectionType(ZTSession* session) {
  cf::Ref<cf::URL> uri = zt::device::copyDeviceURI(session);
  if (!uri) return kConnectionUnknown;
  return iGetProtocolByUrl(cf::str(uri->string()).get());
}

cf::Ref<cf::String> CopyIPAddressLpdOrBonjour(ZTSession* session, int32_t connectionType) {
  if (connectionType != kConnectionLPD && connectionType != kConnectionDNSSD) return nullptr;
  cf::Ref<cf::URL> uri = zt::device::copyDeviceURI(session);
  if (!uri) return nullptr;
  // An LPD address is taken from the URI without a lookup and may carry a port; a DNS-SD address
  // comes back as IPv4 text.
  if (connectionType == kConnectionLPD) {
    std::string location = zt::device::netLocation(*uri);
    return location.empty() ? nullptr : cf::String::create(location);
  }
  auto address = zt::device::resolveServiceName(session, uri->host(), true);
  return address ? cf::String::create(*address) : nullptr;
}

cf::Ref<cf::String> CopyChangeNetLocationToIPAddress(const cf::String* address) {
  if (!address) return nullptr;
  std::string text = address->utf8();
  if (text.size() > 1023) return nullptr;
  for (unsigned char c : text)
    if (c >= 0x80) return nullptr;
  // "printer:515" becomes "printer"; without a colon, find returns npos and the whole text stays.
  text = text.substr(0, text.find(':'));
  auto resolved = net::lookupIPv4(text);
  return resolved ? cf::String::create(*resolved) : nullptr;
}

int32_t PDECoreCheckIPAddress(ZTSession* session) {
  PDECoreContext* ctx = PDECoreGetContextArgument(session);
  if (!ctx) return 0;
  // The cache counts only when both type and address are set. A cached address that fails the
  // lookup gives 0 here without a new one being derived.
  if (PDECoreGetConnectionType(ctx) != kConnectionUnknown) {
    if (cf::Ref<cf::String> cached = PDECoreCopyIPAddress(ctx))
      return CopyChangeNetLocationToIPAddress(cached.get()) ? 1 : 0;
  }
  int32_t type = GetConnectionType(session);
  PDECoreSetConnectionType(ctx, type);
  cf::Ref<cf::String> address = CopyIPAddressLpdOrBonjour(session, type);
  if (address) PDECoreSetIPAddress(ctx, address.get());
  int32_t result = 0;
  // A DNS-SD printer that does not resolve may only be asleep, so the Wake-on-LAN setting decides;
  // an LPD queue without an address gives 0.
  if (!address && type == kConnectionDNSSD) result = IstWakeOnLanEnable(session) ? 1 : 0;
  if (type != kConnectionUnknown && address) result = CopyChangeNetLocationToIPAddress(address.get()) ? 1 : 0;
  return result;
}

void PDECoreSetIPAddress(PDECoreContext* context, const cf::String* address) {
  if (!context) return;
  // Copying before the lock is taken keeps it held only for the replacement.
  cf::Ref<cf::String> copy = address ? cf::String::create(address->utf8()) : nullptr;
  std::lock_guard<std::mutex> lock(gAddressLock);
  context->ipAddressString = std::move(copy);
}

cf::Ref<cf::String> PDECoreCopyIPAddress(PDECoreContext* context) {
  if (!context) return nullptr;
  std::lock_guard<std::mutex> lock(gAddressLock);
  // The return value is built before the lock is released, so a setter on another thread cannot
  // replace the reference while it is being copied.
  return context->ipAddressString;
}

int32_t PDECoreGetConnectionType(PDECoreContext* context) {
  if (!context) return kConnectionUnknown;
  std::lock_guard<std::mutex> lock(gAddressLock);
  return context->connectionType;
}

void PDECoreSetConnectionType(PDECoreContext* context, int32_t type) {
  if (!context) return;
  std::lock_guard<std::mutex> lock(gAddressLock);
  context->connectionType = type;
}

// Only reads the administrator's setting and wakes nothing. A missing session, product name, queue
// name or entry counts as off, as does any text other than "True" in upper or lower case.
int32_t IstWakeOnLanEnable(ZTSession* session) {
  if (!session || !PDECoreGetPPDProductNameArgument(session) || !PDECoreGetPrintQueueNameArgument(session)) return 0;
  cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session);
  auto* value = admin ? admin->getAs<cf::String>("WoLEnable") : nullptr;
  return value && value->compareCaseInsensitive(*cf::str("True")) == 0 ? 1 : 0;
}
