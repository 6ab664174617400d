#include "device/ping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "device_fixture.h"

namespace {

TEST(IcmpChecksum, FollowsRfc1071) {
  // The worked example of RFC 1071: the sum is 0xddf2 in network order.
  const uint8_t bytes[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
  uint16_t c = icmpChecksum(bytes, sizeof bytes);
  const auto* wire = reinterpret_cast<const uint8_t*>(&c);
  EXPECT_EQ(wire[0], 0x22);
  EXPECT_EQ(wire[1], 0x0d);
  // A message with its checksum in place sums to 0; an odd trailing byte is added as it is.
  uint8_t echo[28] = {8};
  uint16_t sum = icmpChecksum(echo, sizeof echo);
  std::memcpy(echo + 2, &sum, 2);
  EXPECT_EQ(icmpChecksum(echo, sizeof echo), 0);
  const uint8_t odd[] = {0x01};
  EXPECT_EQ(icmpChecksum(odd, 1), static_cast<uint16_t>(~0x0001));
}

TEST(Echo, LoopbackAnswersAndBadAddressesDoNot) {
  EXPECT_EQ(sendEchoAndRecvReply("127.0.0.1", 500), 1);
  EXPECT_EQ(sendEchoAndRecvReply("", 500), 0);
  EXPECT_EQ(sendEchoAndRecvReply(nullptr, 500), 0);
  EXPECT_EQ(sendEchoAndRecvReply("localhost", 10), 0);  // not a dotted address
}

class WakeAndPingTest : public zttest::DeviceTest {};

TEST_F(WakeAndPingTest, PingsTheQueueAddress) {
  openAt("lpd://127.0.0.1/q", "Orbita_71K_3", {{"WakeOnLan", dict({{"MilliSecond", num(500)}, {"Count", num(3)}})}});
  EXPECT_EQ(PDECoreSendMPAndPing(session(), nullptr), 1);
}

TEST_F(WakeAndPingTest, NoAddressOrCancelEndsTheAttempts) {
  // Without a network address the attempts cost nothing.
  openAt("socket://127.0.0.1:9100", "Orbita_71K_3", {{"WakeOnLan", dict({{"MilliSecond", num(2000)}, {"Count", num(5)}})}});
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(PDECoreSendMPAndPing(session(), nullptr), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));

  // A host name cannot be pinged: each attempt waits; a cancel request ends them after the first.
  TearDown();
  SetUp();
  openAt("lpd://localhost/q", "Orbita_71K_3", {{"WakeOnLan", dict({{"MilliSecond", num(300)}, {"Count", num(20)}})}});
  MibCancelFlag cancel{1};
  t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(PDECoreSendMPAndPing(session(), &cancel), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  EXPECT_EQ(PDECoreSendMPAndPing(nullptr, nullptr), 0);
}

TEST_F(WakeAndPingTest, CancelEndsTheWaitOfAnAttempt) {
  // Each attempt would wait a minute: only the cancel request can end it within the test.
  openAt("lpd://localhost/q", "Orbita_71K_3", {{"WakeOnLan", dict({{"MilliSecond", num(60000)}, {"Count", num(3)}})}});
  MibCancelFlag cancel{0};
  auto pinging = std::async(std::launch::async, [&] { return PDECoreSendMPAndPing(session(), &cancel); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  MibCancelRequest(cancel);
  ASSERT_EQ(pinging.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(pinging.get(), 0);
}

}  // namespace
