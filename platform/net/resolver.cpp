/*
 * Turns a host name into dotted IPv4 text through the system resolver, and yields no value on
 * failure instead of an error code.
 */
#include "net/resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

namespace net {

std::optional<std::string> lookupIPv4(std::string_view host) {
  if (host.empty()) return std::nullopt;
  std::string name(host);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return std::nullopt;
  std::optional<std::string> text;
  // Just the first entry of the list is used; further addresses of the host are ignored.
  if (list->ai_family == AF_INET && list->ai_addrlen >= sizeof(sockaddr_in)) {
    sockaddr_storage storage{};
    std::memcpy(&storage, list->ai_addr, sizeof(sockaddr_in));
    text = formatIPv4(storage);
  }
  ::freeaddrinfo(list);
  return text;
}

std::optional<std::string> formatIPv4(const sockaddr_storage& address) {
  if (address.ss_family != AF_INET) return std::nullopt;
  const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
  // The address is stored in network order, so b[0] is the leftmost number on any machine.
  const auto* b = reinterpret_cast<const unsigned char*>(&in->sin_addr.s_addr);
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  return std::string(text);
}

}  // namespace net
