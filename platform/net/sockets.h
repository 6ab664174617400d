// The datagram sockets the device link needs: one UDP datagram to a (broadcast) IPv4 address,
// and ICMP echo exchanges. Every socket is closed when its object goes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace net {

// The IPv4 address of a dotted text ("a.b.c.d", also "255.255.255.255"), in network order;
// false for anything else.
bool parseIPv4(std::string_view dotted, uint32_t* networkOrder);

class UdpSocket {
 public:
  // Null when the system gives no IPv4 UDP socket.
  static std::unique_ptr<UdpSocket> open();
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Switches broadcast permission on: 0, or the system call's status.
  int setBroadcast();
  // Sends one datagram; the system call's result (bytes sent, or -1).
  ssize_t sendTo(uint32_t addressNetworkOrder, uint16_t port, const void* bytes, size_t length);

 private:
  explicit UdpSocket(int fd) : fd_(fd) {}
  int fd_;
};

// Test hook: datagrams for the limited broadcast address 255.255.255.255 go to this dotted
// address instead ("" turns it off), so tests keep broadcasts on loopback.
void setBroadcastRedirect(std::string dotted);
// The address the last datagram was sent to as the caller named it (network order; 0 before).
uint32_t lastDatagramAddress();

class IcmpSocket {
 public:
  // An unprivileged ICMP datagram socket where the system allows one, else a raw ICMP socket
  // (which needs privilege); null when neither can be made.
  static std::unique_ptr<IcmpSocket> open();
  ~IcmpSocket();
  IcmpSocket(const IcmpSocket&) = delete;
  IcmpSocket& operator=(const IcmpSocket&) = delete;

  bool isRaw() const noexcept { return raw_; }
  // Sends one ICMP message to the dotted IPv4 address; false when the address is not one or
  // the send fails.
  bool sendTo(std::string_view dotted, const void* message, size_t length);
  // Waits at most the time until a datagram of this exchange is ready. A raw socket also sees
  // echo requests (its own on loopback among them); those are read and dropped here, as a
  // datagram socket never delivers them.
  bool waitReadable(long seconds, long microseconds);
  // One datagram as BSD ICMP sockets deliver it: the IPv4 header, then the ICMP message (a
  // header is put in front where the system strips it). Its length, or -1.
  ssize_t receive(void* buffer, size_t capacity);

 private:
  IcmpSocket(int fd, bool raw) : fd_(fd), raw_(raw) {}
  int fd_;
  bool raw_;
  uint32_t peer_ = 0;  // where the last message went (network order)
};

}  // namespace net
