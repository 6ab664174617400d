// Host-name resolution and address texts for the device link.
#pragma once

#include <sys/socket.h>

#include <optional>
#include <string>
#include <string_view>

namespace net {

// The first IPv4 address of the host name (or dotted address) in dotted form, through the
// system resolver; none when it does not resolve. Safe on any thread.
std::optional<std::string> lookupIPv4(std::string_view host);

// "a.b.c.d" of an IPv4 socket address; none for another family.
std::optional<std::string> formatIPv4(const sockaddr_storage& address);

}  // namespace net
