// A queue's device URI to the printer's address: any text is read as a URI of some connection
// type, and an LPD or DNS-SD queue gives either no address or a dotted IPv4 one. Host names are
// resolved only where this process has a network namespace of its own (no network at all), so
// no look-up leaves the machine.
#include <arpa/inet.h>
#include <sched.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "cf/url.h"
#include "core/core_context.h"
#include "device/detail.h"
#include "device/printer_address.h"
#include "printcore/print_session.h"
#include "printcore/printer.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool gIsolated = false;

bool dottedIPv4(const std::string& s) {
  in_addr a;
  return ::inet_pton(AF_INET, s.c_str(), &a) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gIsolated = ::unshare(CLONE_NEWNET) == 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  cf::Ref<cf::String> uri = cf::String::create(text);
  const int32_t type = iGetProtocolByUrl(uri.get());
  check(type >= kConnectionUnknown && type <= kConnectionUSB);

  cf::Ref<pc::PrintSession> printSession = pc::PrintSession::create();
  printSession->setCurrentPrinter(pc::Printer::create("q", text, "/nonexistent.ppd"));
  PluginContext ctx{};
  ctx.ZTSession.Context = &ctx.coreContext;
  ctx.ZTSession.session = printSession.get();
  check(GetConnectionType(&ctx.ZTSession) == type);
  cf::Ref<cf::URL> url = zt::device::copyDeviceURI(&ctx.ZTSession);
  const std::string location = url ? zt::device::netLocation(*url) : std::string();
  // An LPD queue's address is its network location; a DNS-SD one is resolved.
  if (type == kConnectionLPD) {
    cf::Ref<cf::String> address = CopyIPAddressLpdOrBonjour(&ctx.ZTSession, type);
    check(address ? address->utf8() == cf::String::create(location)->utf8() : location.empty());
    if (address && gIsolated)
      if (cf::Ref<cf::String> ip = CopyChangeNetLocationToIPAddress(address.get())) check(dottedIPv4(ip->utf8()));
  } else if (type == kConnectionDNSSD && gIsolated) {
    if (cf::Ref<cf::String> address = CopyIPAddressLpdOrBonjour(&ctx.ZTSession, type)) check(dottedIPv4(address->utf8()));
  } else if (type != kConnectionDNSSD) {
    check(!CopyIPAddressLpdOrBonjour(&ctx.ZTSession, type));
  }
  return 0;
}
