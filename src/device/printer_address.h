// The printer's network address, from the print queue's device URI: the network location of an
// LPD queue, or the address a DNS-SD service name resolves to. The core context caches the
// connection type and the address; device workers and the main thread both use the cache, so
// it is read and written only through the functions here.
#pragma once

#include <cstdint>

#include "cf/string.h"

struct ZTSession;
struct PDECoreContext;

enum : int32_t {
  kConnectionUnknown = -1,
  kConnectionLPD = 0,
  kConnectionDNSSD = 1,
  kConnectionAppleTalk = 2,
  kConnectionUSB = 3,
};

// The connection type of a device URI by its scheme ("dnssd://" on systems above 0x105F,
// "mdns://" up to it; "lpd://", "pap://", "usb://"); -1 for anything else or no URI.
int32_t iGetProtocolByUrl(const cf::String* uri);
// The connection type of the session's current printer; -1 without a session, printer or URI.
int32_t GetConnectionType(ZTSession* session);
// The address of the current printer for LPD and DNS-SD queues; null otherwise or on failure.
cf::Ref<cf::String> CopyIPAddressLpdOrBonjour(ZTSession* session, int32_t connectionType);
// The host of an address ("host" or "host:port") resolved to a dotted IPv4 address; null when
// it does not resolve.
cf::Ref<cf::String> CopyChangeNetLocationToIPAddress(const cf::String* address);
// 1 when the printer can be addressed (or, on a DNS-SD queue, may be woken by Wake-on-LAN);
// fills the cache.
int32_t PDECoreCheckIPAddress(ZTSession* session);

// ---- the address cache

// Replaces the cached address by a copy (null clears it).
void PDECoreSetIPAddress(PDECoreContext* context, const cf::String* address);
// A copy of the cached address, or null.
cf::Ref<cf::String> PDECoreCopyIPAddress(PDECoreContext* context);
int32_t PDECoreGetConnectionType(PDECoreContext* context);
void PDECoreSetConnectionType(PDECoreContext* context, int32_t type);
