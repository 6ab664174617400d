// DNS-SD service resolution: a named service instance (instance name, service type, domain) is
// resolved to its addresses through the system's DNS-SD daemon. Each resolution opens its own
// connection to the daemon, so resolutions may run on any thread.
#pragma once

#include <sys/socket.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class DnsSdService {
 public:
  // Null when the parts do not form a valid service name: an empty or over-long instance name
  // (one DNS label of at most 63 bytes), a type that is not "_service._proto", or an invalid
  // domain.
  static std::unique_ptr<DnsSdService> create(std::string_view domain, std::string_view type,
                                              std::string_view name, int port = 0);

  // Resolves the service within the time-out (seconds; 0 or less allows no wait). True when
  // the daemon found it; false when no daemon runs, the service is unknown or time runs out.
  // Only IPv4 addresses are asked for.
  bool resolve(double timeoutSeconds);

  // The resolved addresses, empty before a successful resolution.
  const std::vector<sockaddr_storage>& addresses() const noexcept { return addresses_; }
  const std::string& name() const noexcept { return name_; }
  const std::string& type() const noexcept { return type_; }
  const std::string& domain() const noexcept { return domain_; }
  // Why the last resolution failed ("" after success).
  const std::string& error() const noexcept { return error_; }

 private:
  DnsSdService() = default;
  std::string domain_, type_, name_;
  int port_ = 0;
  std::vector<sockaddr_storage> addresses_;
  std::string error_;
};

}  // namespace net
