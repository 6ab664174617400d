// ICMP echo to the printer, and waking it by magic packet and ping.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/snmp.h"

struct ZTSession;

inline constexpr size_t kEchoRequestSize = 28;
inline constexpr size_t kEchoReceiveSize = 2000;

// The Internet checksum (RFC 1071) of the bytes: the one's complement of the one's-complement
// sum of the 16-bit words in host order, a trailing odd byte added as it is.
uint16_t icmpChecksum(const void* data, size_t length);
// 1 when an echo reply from the dotted IPv4 address arrives within the wait, else 0. An empty
// address answers 0 at once; a failed socket or send answers 0 after the wait.
int32_t sendEchoAndRecvReply(const char* address, int64_t waitMilliseconds);
// Sends a magic packet when Wake-on-LAN is on, then pings the printer up to the configured
// number of attempts, looking its address up until found. 1 when it answered; 0 when it did
// not, or when the cancel flag reads 1 after an attempt.
int32_t PDECoreSendMPAndPing(ZTSession* session, MibCancelFlag* cancel);
