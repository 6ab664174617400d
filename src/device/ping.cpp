#include "device/ping.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "cf/dictionary.h"
#include "device/printer_address.h"
#include "device/timeouts.h"
#include "device/wake.h"
#include "net/sockets.h"
#include "store/preferences.h"

namespace {

constexpr uint8_t kIcmpEchoRequest = 8;
constexpr uint8_t kIcmpEchoReply = 0;
// Longest dotted IPv4 address.
constexpr size_t kAddressTextMax = 15;

void sleepFor(int64_t milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

uint16_t icmpChecksum(const void* data, size_t length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + 1 < length; i += 2) {
    uint16_t word;
    std::memcpy(&word, bytes + i, 2);
    sum += word;
  }
  if (i < length) sum += bytes[i];
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

int32_t sendEchoAndRecvReply(const char* address, int64_t waitMilliseconds) {
  if (!address || !*address) return 0;
  if (waitMilliseconds < 0) waitMilliseconds = 0;
  auto socket = net::IcmpSocket::open();
  if (!socket) {
    sleepFor(waitMilliseconds);
    return 0;
  }
  uint8_t request[kEchoRequestSize] = {};
  request[0] = kIcmpEchoRequest;
  const uint16_t checksum = icmpChecksum(request, sizeof request);
  std::memcpy(request + 2, &checksum, 2);
  if (!socket->sendTo(address, request, sizeof request)) {
    sleepFor(waitMilliseconds);
    return 0;
  }
  if (!socket->waitReadable(static_cast<long>(waitMilliseconds / 1000), static_cast<long>(waitMilliseconds % 1000) * 1000))
    return 0;
  uint8_t reply[kEchoReceiveSize];
  ssize_t n = socket->receive(reply, sizeof reply);
  if (n <= 0) return 0;
  const size_t headerLength = static_cast<size_t>(reply[0] & 0x0F) * 4;
  return static_cast<size_t>(n) > headerLength && reply[headerLength] == kIcmpEchoReply ? 1 : 0;
}

int32_t PDECoreSendMPAndPing(ZTSession* session, MibCancelFlag* cancel) {
  int64_t wait = kWakeOnLanTimeoutDefaultMilliseconds;
  int32_t count = kWakeOnLanCountDefault;
  (void)GetWakeOnLanTimeoutArgument(session, &wait, &count);

  if (IstWakeOnLanEnable(session)) {
    cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session);
    if (auto* mac = admin ? admin->getAs<cf::String>("DestMacAddr") : nullptr) (void)SendMagicPacket(nullptr, mac, nullptr);
  }

  // A DNS-SD printer may become resolvable only once awake: look again until found.
  bool found = false;
  std::string address;
  for (int32_t attempt = 0; attempt < count; ++attempt) {
    if (!found) {
      if (cf::Ref<cf::String> a = CopyIPAddressLpdOrBonjour(session, GetConnectionType(session))) {
        found = true;
        if (a->utf8().size() <= kAddressTextMax) address = a->utf8();
      }
    }
    if (sendEchoAndRecvReply(address.c_str(), wait)) return 1;
    if (cancel && cancel->load() == 1) return 0;
  }
  return 0;
}
