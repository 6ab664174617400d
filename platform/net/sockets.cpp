/*
 * Wraps POSIX sockets for single UDP datagrams and for ICMP echo exchanges, over IPv4 alone. Both
 * socket classes come from open(), which makes an object only once the system has given a
 * descriptor, so the other methods use fd_ unchecked. An ICMP exchange runs sendTo, waitReadable,
 * receive: sendTo records the peer that waitReadable filters by, and receive gives the same layout
 * for both kinds of socket. The broadcast redirect and the last datagram address are process-wide,
 * shared by all UdpSocket objects.
 */
#include "net/sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

namespace net {

namespace {

std::mutex gRedirectLock;
std::string gBroadcastRedirect;
std::atomic<uint32_t> gLastDatagramAddress{0};

constexpr size_t kIPv4HeaderSize = 20;
constexpr uint8_t kIcmpEchoRequest = 8;

}  // namespace

bool parseIPv4(std::string_view dotted, uint32_t* networkOrder) {
  if (dotted.empty() || dotted.size() > 15) return false;
  char text[16] = {};
  std::memcpy(text, dotted.data(), dotted.size());
  in_addr a{};
  if (::inet_pton(AF_INET, text, &a) != 1) return false;
  if (networkOrder) *networkOrder = a.s_addr;
  return true;
}

// ---- UDP

std::unique_ptr<UdpSocket> UdpSocket::open() {
  int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (fd < 0) return nullptr;
  return std::unique_ptr<UdpSocket>(new UdpSocket(fd));
}

UdpSocket::~UdpSocket() { ::close(fd_); }

int UdpSocket::setBroadcast() {
  int on = 1;
  return ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
}

ssize_t UdpSocket::sendTo(uint32_t addressNetworkOrder, uint16_t port, const void* bytes, size_t length) {
  // Stored before the redirect and the send, so it holds the caller's address even when the
  // datagram goes elsewhere or fails.
  gLastDatagramAddress = addressNetworkOrder;
  uint32_t target = addressNetworkOrder;
  if (addressNetworkOrder == htonl(INADDR_BROADCAST)) {
    std::lock_guard<std::mutex> lock(gRedirectLock);
    // A redirect text that does not parse fails the call instead of letting the broadcast out.
    if (!gBroadcastRedirect.empty() && !parseIPv4(gBroadcastRedirect, &target)) return -1;
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = target;
  return ::sendto(fd_, bytes, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void setBroadcastRedirect(std::string dotted) {
  std::lock_guard<std::mutex> lock(gRedirectLock);
  gBroadcastRedirect = std::move(dotted);
}

uint32_t lastDatagramAddress() { return gLastDatagramAddress; }

// ---- ICMP

std::unique_ptr<IcmpSocket> IcmpSocket::open() {
  int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  if (fd >= 0) return std::unique_ptr<IcmpSocket>(new IcmpSocket(fd, false));
  fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
  if (fd >= 0) return std::unique_ptr<IcmpSocket>(new IcmpSocket(fd, true));
  return nullptr;
}

IcmpSocket::~IcmpSocket() { ::close(fd_); }

bool IcmpSocket::sendTo(std::string_view dotted, const void* message, size_t length) {
  uint32_t address = 0;
  if (!parseIPv4(dotted, &address)) return false;
  // Set before the send, so a reply that comes at once already matches the peer.
  peer_ = address;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  ssize_t sent;
  do {
    sent = ::sendto(fd_, message, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(length);
}

bool IcmpSocket::waitReadable(long seconds, long microseconds) {
  using clock = std::chrono::steady_clock;
  // The deadline is fixed once: interrupted calls and dropped messages go round the loop again
  // without lengthening the wait.
  const auto deadline = clock::now() + std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - clock::now()).count();
    // select rejects a negative timeout; zero makes it poll once more for a message already
    // queued.
    if (left < 0) left = 0;
    timeval tv{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
    // select overwrites the set and may change the timeout, so both are built anew each round.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd_, &readable);
    int ready = ::select(fd_ + 1, &readable, nullptr, nullptr, &tv);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    if (!raw_) return true;
    // A raw socket sees every ICMP message of the host: keep only what a datagram socket
    // would deliver for this exchange (the peer's messages other than echo requests).
    unsigned char head[kIPv4HeaderSize + 60 + 1];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // Peeking leaves the message queued for receive().
    ssize_t n = ::recvfrom(fd_, head, sizeof head, MSG_PEEK, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
      if (errno == EINTR) continue;
      return true;  // receive() reports it
    }
    // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20. The largest value, 15, gives
    // 60, which is still a valid index into the 81 bytes of head.
    size_t headerLength = static_cast<size_t>(head[0] & 0x0F) * 4;
    bool ours = from.sin_addr.s_addr == peer_ && static_cast<size_t>(n) > headerLength &&
                head[headerLength] != kIcmpEchoRequest;
    if (ours) return true;
    (void)::recv(fd_, head, sizeof head, 0);  // drop it
  }
}

ssize_t IcmpSocket::receive(void* buffer, size_t capacity) {
  if (raw_) return ::recv(fd_, buffer, capacity, 0);
  if (capacity < kIPv4HeaderSize) return -1;
  // The system strips the IPv4 header from datagram sockets; put a minimal one back in front.
  auto* out = static_cast<unsigned char*>(buffer);
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  // Reads behind a gap of 20 bytes, so the header can go in front without moving the message. A
  // 64-byte message gives a total of 84.
  ssize_t n = ::recvfrom(fd_, out + kIPv4HeaderSize, capacity - kIPv4HeaderSize, 0,
                         reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (n < 0) return -1;
  // Header fields not filled in below, the checksum and the destination among them, stay zero.
  std::memset(out, 0, kIPv4HeaderSize);
  size_t total = kIPv4HeaderSize + static_cast<size_t>(n);
  out[0] = 0x45;  // version 4, five 32-bit words
  out[2] = static_cast<unsigned char>(total >> 8);
  out[3] = static_cast<unsigned char>(total);
  out[8] = 64;
  out[9] = IPPROTO_ICMP;
  std::memcpy(out + 12, &from.sin_addr.s_addr, 4);
  return static_cast<ssize_t>(total);
}

}  // namespace net
