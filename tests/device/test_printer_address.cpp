/*
 * Checks how a queue's device URI turns into a connection type and a printer address, and how the
 * core context caches both. The plain tests run tables of literals through the free functions. The
 * fixture tests write a URI into the queue list, open a queue, ask through the session and then
 * read the cache. A cached address is used as it stands, so a test that tries another URI first
 * tears the fixture down and sets it up again.
 */
#include "device/printer_address.h"

#include <gtest/gtest.h>

#include <thread>

#include "../core/frame_fixture.h"
#include "device/snmp.h"
#include "store/preferences.h"
#include "sys/system.h"

namespace {

class AddressTest : public zttest::FrameTest {
 protected:
  // Also runs when a test calls TearDown() itself, so a changed system version does not reach the
  // next setup.
  void TearDown() override {
    sys::setSystemVersion(sys::kDefaultSystemVersion);
    zttest::FrameTest::TearDown();
  }
  // Writes the URI into all queues, so it does not matter which one open() picks. The edit has to
  // come before open().
  void openAt(const std::string& uri) {
    root_.editPlist(host::kQueuesPath, [&](cf::MutableDictionary& root) {
      for (const auto& q : root.getAs<cf::MutableArray>("Queues")->items())
        cf::dyn<cf::MutableDictionary>(q.get())->set("DeviceURI", cf::str(uri));
    });
    open();
  }
  PDECoreContext* core() { return &ctx_->coreContext; }
};

// 0x1060 is the turning point: dnssd gives 1 there but -1 at 0x105F, and mdns gives 1 at 0x1058
// but -1 at 0x1095. The match is case-sensitive and anchored, so LPD and x-lpd both give -1.
TEST(ConnectionType, SchemeAtTheStartDecides) {
  struct Case {
    uint32_t version;
    const char* uri;
    int32_t type;
  };
  const Case cases[] = {
      {0x1095, "lpd://192.0.2.20/queue", 0},
      {0x1095, "dnssd://My%20Printer._printer._tcp.local./?bidi", 1},
      {0x1095, "mdns://My%20Printer._printer._tcp.local./", -1},
      {0x1058, "mdns://My%20Printer._printer._tcp.local./", 1},
      {0x1058, "dnssd://My%20Printer._printer._tcp.local./", -1},
      {0x1060, "dnssd://x._printer._tcp.local./", 1},
      {0x105F, "dnssd://x._printer._tcp.local./", -1},
      {0x1095, "pap://*/Orbita/LaserWriter", 2},
      {0x1095, "usb://ORBITA/71K-3", 3},
      {0x1095, "socket://192.0.2.20", -1},
      {0x1095, "x-lpd://192.0.2.20/queue", -1},
      {0x1095, "LPD://192.0.2.20/queue", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    sys::setSystemVersion(c.version);
    EXPECT_EQ(iGetProtocolByUrl(cf::str(c.uri).get()), c.type);
  }
  // A plain TEST has no fixture TearDown, so the version is put back by hand.
  sys::setSystemVersion(sys::kDefaultSystemVersion);
  EXPECT_EQ(iGetProtocolByUrl(nullptr), -1);
}

TEST(NetLocation, ResolvesTheHostPart) {
  struct Case {
    const char* address;
    const char* resolved;  // null: does not resolve
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"127.0.0.1:515", "127.0.0.1"},
      {"localhost", "127.0.0.1"},
      {"no-such-host..invalid", nullptr},
      {"", nullptr},
      {":515", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    cf::Ref<cf::String> r = CopyChangeNetLocationToIPAddress(cf::str(c.address).get());
    if (c.resolved) {
      ASSERT_TRUE(r);
      EXPECT_EQ(r->utf8(), c.resolved);
    } else {
      EXPECT_FALSE(r);
    }
  }
  // 1024 characters exceed what DNS allows for a name, so null is expected.
  EXPECT_FALSE(CopyChangeNetLocationToIPAddress(cf::str(std::string(1024, 'a')).get()));
  EXPECT_FALSE(CopyChangeNetLocationToIPAddress(nullptr));
}

TEST_F(AddressTest, LpdQueueGivesItsNetworkLocation) {
  openAt("lpd://192.0.2.20/queue");
  EXPECT_EQ(GetConnectionType(session()), kConnectionLPD);
  cf::Ref<cf::String> a = CopyIPAddressLpdOrBonjour(session(), kConnectionLPD);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->utf8(), "192.0.2.20");
  // The type passed in decides, not the queue's URI: asking as USB gives null even for an lpd
  // queue.
  EXPECT_FALSE(CopyIPAddressLpdOrBonjour(session(), kConnectionUSB));
  // The check also leaves the type and address it found in the cache, which the next two lines
  // read.
  EXPECT_EQ(PDECoreCheckIPAddress(session()), 1);
  EXPECT_EQ(PDECoreGetConnectionType(core()), kConnectionLPD);
  EXPECT_EQ(PDECoreCopyIPAddress(core())->utf8(), "192.0.2.20");

  TearDown();
  SetUp();
  openAt("lpd://127.0.0.1:5515/queue");
  a = CopyIPAddressLpdOrBonjour(session(), kConnectionLPD);
  ASSERT_TRUE(a);
  // Unlike CopyChangeNetLocationToIPAddress, this keeps the port.
  EXPECT_EQ(a->utf8(), "127.0.0.1:5515");
}

TEST_F(AddressTest, QueuesWithoutAnAddress) {
  // Three different reasons for 0: a scheme with no connection type, a type without a network
  // address, and an lpd host that does not resolve.
  for (const char* uri : {"socket://192.0.2.20", "usb://ORBITA/71K-3", "lpd://no-such-host..invalid/q"}) {
    SCOPED_TRACE(uri);
    TearDown();
    SetUp();
    openAt(uri);
    EXPECT_EQ(PDECoreCheckIPAddress(session()), 0);
  }
  EXPECT_EQ(PDECoreCheckIPAddress(nullptr), 0);
  EXPECT_EQ(GetConnectionType(nullptr), -1);
}

TEST_F(AddressTest, UnresolvedDnsSdQueueDependsOnWakeOnLan) {
  // No DNS-SD daemon answers for this name: resolution fails, quickly and cleanly.
  openAt("dnssd://No%20Such%20Printer._printer._tcp.local./");
  EXPECT_EQ(GetConnectionType(session()), kConnectionDNSSD);
  EXPECT_FALSE(CopyIPAddressLpdOrBonjour(session(), kConnectionDNSSD));
  EXPECT_EQ(PDECoreCheckIPAddress(session()), 0);
  // The type is cached although the address lookup failed.
  EXPECT_EQ(PDECoreGetConnectionType(core()), kConnectionDNSSD);
  EXPECT_FALSE(PDECoreCopyIPAddress(core()));

  cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session());
  ASSERT_TRUE(admin);
  admin->set("WoLEnable", cf::str("TRUE"));
  ASSERT_TRUE(WriteAdminPlistDictionaryArgument(session(), admin.get()));
  EXPECT_EQ(PDECoreCheckIPAddress(session()), 1);  // it may be woken

  char buffer[kMibValueBufferSize] = {};
  // The 1 above promises no address: a query still ends with kMibNoAddressErr.
  EXPECT_EQ(PDECoreGetMibValue(session(), kMibValueString, "1.3.6.1.2.1.1.1.0", buffer, nullptr), kMibNoAddressErr);
}

TEST_F(AddressTest, CachedAddressIsCheckedAlone) {
  openAt("lpd://192.0.2.20/queue");
  PDECoreSetConnectionType(core(), kConnectionLPD);
  PDECoreSetIPAddress(core(), cf::str("no-such-host..invalid").get());
  EXPECT_EQ(PDECoreCheckIPAddress(session()), 0);
  EXPECT_EQ(PDECoreCopyIPAddress(core())->utf8(), "no-such-host..invalid");  // not looked up again
  // Null empties the cached address, so the next check goes back to the URI and finds 192.0.2.20.
  PDECoreSetIPAddress(core(), nullptr);
  EXPECT_EQ(PDECoreCheckIPAddress(session()), 1);
  EXPECT_EQ(PDECoreCopyIPAddress(core())->utf8(), "192.0.2.20");
}

TEST_F(AddressTest, CacheIsSafeAcrossThreads) {
  openAt("lpd://192.0.2.20/queue");
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      PDECoreSetIPAddress(core(), cf::str("10.0.0." + std::to_string(i % 250)).get());
      PDECoreSetConnectionType(core(), i % 2 ? kConnectionLPD : kConnectionUnknown);
    }
  });
  for (int i = 0; i < 2000; ++i) {
    cf::Ref<cf::String> a = PDECoreCopyIPAddress(core());
    // Null is allowed, as the reader may run before the first write. A string mixed from two
    // writes could fail both comparisons.
    if (a) { EXPECT_TRUE(a->hasPrefix("10.0.0.") || a->equals("192.0.2.20")); }
    (void)PDECoreGetConnectionType(core());
  }
  // The writer uses the fixture's context, so it must end before the teardown.
  writer.join();
}

}  // namespace
