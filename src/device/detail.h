// Helpers the device-link modules share.
#pragma once

#include <optional>
#include <string>

#include "cf/url.h"

struct ZTSession;

namespace zt::device {

// Every "%XX" escape decoded; malformed escapes stay as written.
std::string percentUnescape(const std::string& s);
// The current printer's device URI, or null.
cf::Ref<cf::URL> copyDeviceURI(ZTSession* session);
// The URI's host, followed by ":" and the port when it has one.
std::string netLocation(const cf::URL& uri);
// A DNS-SD host name ("instance.type.proto.domain") resolved to a dotted IPv4 address. With
// allSplits, every split point lets the instance name hold dots; otherwise only the first.
std::optional<std::string> resolveServiceName(ZTSession* session, const std::string& hostName, bool allSplits);

}  // namespace zt::device
