/*
 * Resolves one named service with Avahi by running a private event loop in the calling thread.
 * create checks the name parts, so resolve works on parts Avahi accepts. resolve opens a poll, a
 * client and a resolver, then turns the poll until onResolved marks the shared ResolveState done
 * or the deadline passes. addresses_ and error_ are reset on each call, so one object must not be
 * resolved from two threads at once.
 */
#include "net/dnssd.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/domain.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>
#include <netinet/in.h>

#include <chrono>
#include <cstring>

namespace net {
namespace {

// Lives on resolve's stack; addresses points at the service's own vector, so the callback adds to
// it directly.
struct ResolveState {
  bool done = false;
  bool found = false;
  int port = 0;
  std::vector<sockaddr_storage>* addresses = nullptr;
  std::string error;
};

void onResolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
                const char*, const char*, const char*, const AvahiAddress* address, uint16_t port, AvahiStringList*,
                AvahiLookupResultFlags, void* userdata) {
  auto* state = static_cast<ResolveState*>(userdata);
  // Only the first event counts; a later one, such as the same service on another interface, is
  // dropped, so a resolution yields at most one address.
  if (state->done) return;
  state->done = true;
  if (event != AVAHI_RESOLVER_FOUND || !address) {
    state->error = avahi_strerror(avahi_client_errno(avahi_service_resolver_get_client(resolver)));
    return;
  }
  sockaddr_storage storage{};
  if (address->proto == AVAHI_PROTO_INET) {
    auto* in = reinterpret_cast<sockaddr_in*>(&storage);
    in->sin_family = AF_INET;
    // Avahi gives the port in host byte order but the address in network order, so just the port
    // is converted.
    in->sin_port = htons(port);
    in->sin_addr.s_addr = address->data.ipv4.address;
  } else {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    std::memcpy(&in6->sin6_addr, address->data.ipv6.address, sizeof in6->sin6_addr);
  }
  state->addresses->push_back(storage);
  state->found = true;
}

void onClientState(AvahiClient*, AvahiClientState, void*) {}

}  // namespace

std::unique_ptr<DnsSdService> DnsSdService::create(std::string_view domain, std::string_view type,
                                                   std::string_view name, int port) {
  std::string d(domain), t(type), n(name);
  if (n.empty() || !avahi_is_valid_service_name(n.c_str()) || !avahi_is_valid_service_type_generic(t.c_str()) ||
      d.empty() || !avahi_is_valid_domain_name(d.c_str()) || port < 0 || port > 65535)
    return nullptr;
  std::unique_ptr<DnsSdService> service(new DnsSdService);
  service->domain_ = std::move(d);
  service->type_ = std::move(t);
  service->name_ = std::move(n);
  service->port_ = port;
  return service;
}

bool DnsSdService::resolve(double timeoutSeconds) {
  addresses_.clear();
  error_.clear();
  using Clock = std::chrono::steady_clock;
  // 2.5 seconds become 2500 ms; zero or less puts the deadline at now, so the loop below times out
  // before its first poll.
  const auto deadline =
      Clock::now() + std::chrono::milliseconds(timeoutSeconds > 0 ? static_cast<int64_t>(timeoutSeconds * 1000) : 0);

  AvahiSimplePoll* poll = avahi_simple_poll_new();
  if (!poll) {
    error_ = "out of memory";
    return false;
  }
  int err = 0;
  // No AVAHI_CLIENT_NO_FAIL: without a running daemon the client fails at once.
  AvahiClient* client = avahi_client_new(avahi_simple_poll_get(poll), AvahiClientFlags(0), onClientState, nullptr, &err);
  if (!client) {
    error_ = avahi_strerror(err);
    avahi_simple_poll_free(poll);
    return false;
  }
  ResolveState state;
  state.addresses = &addresses_;
  AvahiServiceResolver* resolver =
      avahi_service_resolver_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, name_.c_str(), type_.c_str(),
                                 domain_.c_str(), AVAHI_PROTO_INET, AvahiLookupFlags(0), onResolved, &state);
  if (!resolver) {
    error_ = avahi_strerror(avahi_client_errno(client));
  } else {
    while (!state.done) {
      // Worked out anew on each turn, since a poll may return after an event that does not finish
      // the resolution.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        state.error = "timed out";
        break;
      }
      if (avahi_simple_poll_iterate(poll, static_cast<int>(left)) != 0) {
        state.error = "DNS-SD connection failed";
        break;
      }
    }
    if (!state.found) error_ = state.error.empty() ? "not found" : state.error;
    // The resolver goes before its client, as freeing the client frees its resolvers too; the poll
    // goes last because the client runs on it.
    avahi_service_resolver_free(resolver);
  }
  avahi_client_free(client);
  avahi_simple_poll_free(poll);
  return error_.empty() && !addresses_.empty();
}

}  // namespace net
