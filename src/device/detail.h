// Helpers the device-link modules share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cf/url.h"

struct ZTSession;

namespace zt::device {

// Every "%XX" escape decoded; malformed escapes stay as written.
std::string percentUnescape(const std::string& s);
// Whether the text is a host name, a dotted IPv4 address or a bracketed IPv6 address, with an
// optional ":port": what an SNMP peer may be. Anything else (a leading "-", blanks, "/") is not.
bool isPeerAddress(const std::string& location);
// The current printer's device URI, or null.
cf::Ref<cf::URL> copyDeviceURI(ZTSession* session);
// The URI's host, followed by ":" and the port when it has one.
std::string netLocation(const cf::URL& uri);
// One way to read a DNS-SD host name "instance.type.proto.domain" as a service: the domain (the
// part after the type), the type "type.proto", the instance name with its escapes decoded, and
// as written.
struct ServiceNameSplit {
  std::string domain;
  std::string type;
  std::string name;
  std::string escapedName;
};
// The readings tried in order: the instance name ends at the first dot, then (allSplits) at each
// later dot that still leaves type, proto and domain. None when the name has fewer parts.
std::vector<ServiceNameSplit> splitServiceName(const std::string& hostName, bool allSplits);
// A DNS-SD host name ("instance.type.proto.domain") resolved to a dotted IPv4 address. With
// allSplits, every split point lets the instance name hold dots; otherwise only the first.
std::optional<std::string> resolveServiceName(ZTSession* session, const std::string& hostName, bool allSplits);

namespace detail {
// The SNMP library the first query loads (its soname by default); for tests of a missing one.
void setSnmpLibraryName(const std::string& soname);
}  // namespace detail

}  // namespace zt::device
