/*
 * Checks whether a printer answers an ICMP echo, and can wake it first. PDECoreSendMPAndPing sends
 * at most one magic packet, then repeats address lookup and echo until a reply, a cancel request
 * or the last attempt. Both public ping functions share echo, which sends one request and waits
 * for one reply against a fixed deadline.
 */
#include "device/ping.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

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

// The longest a wait for the reply goes without reading the cancel flag.
constexpr int64_t kCancelPollMilliseconds = 10;

// sendEchoAndRecvReply, with its waits ended early by a cancel request on the flag.
int32_t echo(const char* address, int64_t waitMilliseconds, MibCancelFlag* cancel) {
  if (!address || !*address) return 0;
  if (waitMilliseconds < 0) waitMilliseconds = 0;
  auto socket = net::IcmpSocket::open();
  // A failed open or send still uses up the wait. Otherwise the caller's attempts would be spent
  // at once, before a waking printer had time to come up.
  if (!socket) {
    (void)MibCancelSleep(cancel, waitMilliseconds);
    return 0;
  }
  uint8_t request[kEchoRequestSize] = {};
  request[0] = kIcmpEchoRequest;
  // The checksum is computed while its own field is still zero, then stored without a byte swap.
  // Only the type byte 8 is set, so the stored bytes are F7 FF on either byte order.
  const uint16_t checksum = icmpChecksum(request, sizeof request);
  std::memcpy(request + 2, &checksum, 2);
  if (!socket->sendTo(address, request, sizeof request)) {
    (void)MibCancelSleep(cancel, waitMilliseconds);
    return 0;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  for (;;) {
    int64_t left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left < 0) left = 0;
    // With a cancel flag, a 25 ms wait is cut into slices of about 10, 10 and 5 ms, with the flag
    // read after each.
    const int64_t slice = cancel ? std::min(left, kCancelPollMilliseconds) : left;
    if (socket->waitReadable(static_cast<long>(slice / 1000), static_cast<long>(slice % 1000) * 1000)) break;
    // A slice equal to the time left was the last one, so the deadline has passed; a zero wait
    // still polls the socket once.
    if (slice == left || (cancel && cancel->load() == kMibCancelRequested)) return 0;
  }
  uint8_t reply[kEchoReceiveSize];
  ssize_t n = socket->receive(reply, sizeof reply);
  if (n <= 0) return 0;
  // The low four bits of the first byte give the IP header length in 32-bit words: 5 means 20
  // bytes, so the ICMP type is at reply[20].
  const size_t headerLength = static_cast<size_t>(reply[0] & 0x0F) * 4;
  return static_cast<size_t>(n) > headerLength && reply[headerLength] == kIcmpEchoReply ? 1 : 0;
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
  // Folding has to loop because adding the carry can carry again: 0x1FFFF becomes 0x10000, then 1.
  return static_cast<uint16_t>(~sum);
}

int32_t sendEchoAndRecvReply(const char* address, int64_t waitMilliseconds) {
  return echo(address, waitMilliseconds, nullptr);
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
        // An address longer than 15 characters ends the lookups but leaves the text empty, so each
        // echo returns 0 at once.
        if (a->utf8().size() <= kAddressTextMax) address = a->utf8();
      }
    }
    if (echo(address.c_str(), wait, cancel)) return 1;
    // The flag is read after the echo, so a reply that has arrived still counts as success.
    if (cancel && cancel->load() == kMibCancelRequested) return 0;
  }
  return 0;
}
