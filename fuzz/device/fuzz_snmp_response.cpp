// What a printer answers to an SNMP GET: a peer on 127.0.0.1 answers each request with the
// input as the body of a GetResponse (error status, error index and variable bindings, as BER),
// under the request's own version, community and request ID, so that the library takes it for
// the answer. The query then stores a value of the kind asked for, within its buffer, or fails
// with a device-link status.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/snmp.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::mutex gMu;
std::vector<uint8_t> gBody;
int gPort = 0;

// One BER length at p (definite form); 0 when malformed.
size_t readLength(const uint8_t* p, size_t n, size_t& len) {
  if (!n) return 0;
  if (p[0] < 0x80) return len = p[0], 1;
  size_t k = p[0] & 0x7F;
  if (!k || k > 4 || k + 1 > n) return 0;
  len = 0;
  for (size_t i = 1; i <= k; ++i) len = (len << 8) | p[i];
  return k + 1;
}

void appendLength(std::vector<uint8_t>& out, size_t len) {
  if (len < 0x80) {
    out.push_back(uint8_t(len));
  } else if (len < 0x100) {
    out.insert(out.end(), {0x81, uint8_t(len)});
  } else {
    out.insert(out.end(), {0x82, uint8_t(len >> 8), uint8_t(len)});
  }
}

// The TLVs of the request's message: version and community as they are, and the PDU's request
// ID; false when the request is not shaped so.
bool splitRequest(const uint8_t* p, size_t n, std::vector<uint8_t>& head, std::vector<uint8_t>& reqid) {
  size_t len, at = 1;
  if (n < 2 || p[0] != 0x30) return false;
  size_t l = readLength(p + at, n - at, len);
  if (!l) return false;
  at += l;
  for (int field = 0; field < 2; ++field) {  // version, community
    size_t start = at;
    if (at + 2 > n) return false;
    l = readLength(p + at + 1, n - at - 1, len);
    if (!l || at + 1 + l + len > n) return false;
    at += 1 + l + len;
    head.insert(head.end(), p + start, p + at);
  }
  if (at + 2 > n) return false;
  l = readLength(p + at + 1, n - at - 1, len);  // the PDU
  if (!l) return false;
  at += 1 + l;
  size_t start = at;
  if (at + 2 > n || p[at] != 0x02) return false;
  l = readLength(p + at + 1, n - at - 1, len);
  if (!l || at + 1 + l + len > n) return false;
  at += 1 + l + len;
  reqid.assign(p + start, p + at);
  return true;
}

void peer(int fd) {
  uint8_t buf[4096];
  for (;;) {
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n <= 0) continue;
    std::vector<uint8_t> head, reqid;
    if (!splitRequest(buf, size_t(n), head, reqid)) continue;
    std::vector<uint8_t> pdu = reqid;
    {
      std::lock_guard lock(gMu);
      pdu.insert(pdu.end(), gBody.begin(), gBody.end());
    }
    std::vector<uint8_t> message = head;
    message.push_back(0xA2);  // GetResponse
    appendLength(message, pdu.size());
    message.insert(message.end(), pdu.begin(), pdu.end());
    std::vector<uint8_t> packet{0x30};
    appendLength(packet, message.size());
    packet.insert(packet.end(), message.begin(), message.end());
    (void)::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLen);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  check(fd >= 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  check(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
  socklen_t len = sizeof a;
  check(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0);
  gPort = ntohs(a.sin_port);
  std::thread(peer, fd).detach();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2000) return 0;
  static const int32_t kinds[] = {kMibValueInteger, kMibValueString, kMibValueOID};
  const int32_t kind = kinds[data[0] % 3];
  {
    std::lock_guard lock(gMu);
    gBody.assign(data + 1, data + size);
  }
  // An answer the library cannot read is waited out: keep that wait short. The library writes
  // over the community argument, so every argument is a copy of our own.
  std::vector<std::string> args = {"snmpget", "-Os", "-c", "public", "-v", "1", "-t", "0.005", "-r", "0",
                                   "127.0.0.1:" + std::to_string(gPort), "1.3.6.1.2.1.1.1.0"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  char result[kMibValueBufferSize + 1];
  std::memset(result, 0, kMibValueBufferSize);
  result[kMibValueBufferSize] = 'x';  // a guard past the buffer
  int32_t status = PdeSnmpGet(static_cast<int>(argv.size()), argv.data(), result, kind, nullptr);
  check(result[kMibValueBufferSize] == 'x');
  check(status == kMibNoErr || status == kMibParamErr || status == kMibTimeoutErr || status == kMibNoAddressErr ||
        status == kMibErrorStatusErr || status == kMibNoSuchNameErr);
  if (status == kMibNoErr && kind != kMibValueInteger) check(result[kMibValueBufferSize - 1] == '\0');
  return 0;
}
