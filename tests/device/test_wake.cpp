/*
 * Checks the sending of magic packets, the reading of MAC address text and the reading of a
 * printer's Wake-on-LAN setting over SNMP. The packet tests send to a UDP socket on loopback and
 * compare what arrives, with broadcasts redirected there for the length of a test. The text tests
 * need neither socket nor agent. The printer tests start an SNMP agent, put rules into the
 * customisation list where needed, open a queue at the agent's address, then create a record and
 * query the printer with it.
 */
#include "device/wake.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "device_fixture.h"
#include "net/sockets.h"
#include "snmp_agent.h"
#include "store/print_settings.h"

namespace {

using zttest::SnmpAgent;

// A UDP socket on 127.0.0.1 at the magic-packet port that takes the packets the tests send.
class PacketSink {
 public:
  PacketSink() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(kMagicPacketPort);
    // Cases of this program may run side by side: wait for the port while another holds it.
    for (int i = 0; i < 200 && !bound_; ++i) {
      // At most 200 tries 50 ms apart, about 10 seconds; after that bound_ stays false and the
      // fixture skips the test.
      bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      if (!bound_) ::usleep(50000);
    }
    // A 300 ms limit lets next() report that nothing was sent instead of blocking for good.
    timeval tv{0, 300000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~PacketSink() { ::close(fd_); }
  bool bound() const { return bound_; }
  // The next datagram, or empty when none comes.
  std::vector<uint8_t> next() {
    std::vector<uint8_t> b(2048);
    ssize_t n = ::recv(fd_, b.data(), b.size(), 0);
    b.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return b;
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

class WakeTest : public zttest::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (!sink_.bound()) GTEST_SKIP() << "UDP port 2304 of 127.0.0.1 is taken";
    // Broadcasts stay on loopback.
    net::setBroadcastRedirect("127.0.0.1");
  }
  void TearDown() override {
    // The redirect is not part of the fixture object, so it is emptied here to keep it from later
    // tests.
    net::setBroadcastRedirect("");
    DeviceTest::TearDown();
  }
  PacketSink sink_;
};

// 6 bytes of 0xFF, 16 times 6 of address and 6 of password make 108 bytes. The password field is
// there even without a password, as zeros.
std::vector<uint8_t> expectedPacket(const uint8_t mac[6], const uint8_t password[6]) {
  std::vector<uint8_t> p(6, 0xFF);
  for (int i = 0; i < 16; ++i) p.insert(p.end(), mac, mac + 6);
  p.insert(p.end(), password, password + 6);
  return p;
}

TEST_F(WakeTest, MagicPacketCarriesTheMacSixteenTimesAndThePassword) {
  const uint8_t mac[6] = {0x00, 0x1b, 0x63, 0xa4, 0x0c, 0xff};
  const uint8_t zero[6] = {};
  const uint8_t abcd[6] = {'a', 'b', 'c', 'd', 0, 0};
  const uint8_t six[6] = {'1', '2', '3', '4', '5', '6'};
  struct Case {
    const char* mac;
    const char* password;
    const uint8_t* macBytes;
    const uint8_t* passwordBytes;
  } cases[] = {
      {"00:1b:63:a4:0c:ff", nullptr, mac, zero},
      {"0:1B:63:A4:C:FF", "abcd", mac, abcd},
      {"00:1b:63:a4:0c:ff", "123456", mac, six},
      {"00:1b:63:a4:0c:ff", "1234567", mac, zero},  // too long: no password
      {"00:1b:63:a4:0c:ff", "", mac, zero},
      {"00:1b:63:a4:0c", nullptr, zero, zero},      // five groups: the all-zero address
      {"00-1b-63-a4-0c-ff", nullptr, zero, zero},
      {"zz:1b:63:a4:0c:ff", nullptr, mac + 0, zero},  // an unreadable group counts as 0
  };
  // Malformed text is not an error here: every row returns 0 and sends a packet. A wrong number of
  // groups zeroes the whole address, whereas one unreadable group zeroes just its own byte. A
  // password that does not fit in six bytes is dropped, not cut.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mac);
    EXPECT_EQ(SendMagicPacket(cf::str("127.0.0.1").get(), cf::str(c.mac).get(),
                              c.password ? cf::str(c.password).get() : nullptr),
              0);
    EXPECT_EQ(sink_.next(), expectedPacket(c.macBytes, c.passwordBytes));
  }
}

TEST_F(WakeTest, MagicPacketGoesToTheBroadcastAddressByDefault) {
  ASSERT_EQ(SendMagicPacket(nullptr, cf::str("00:1b:63:a4:0c:ff").get(), nullptr), 0);
  EXPECT_EQ(sink_.next().size(), kMagicPacketSize);
  // The redirect changes where the packet lands, while this reports the address the sender asked
  // for.
  EXPECT_EQ(net::lastDatagramAddress(), htonl(INADDR_BROADCAST));
  // An address that is not a dotted IPv4 address is not turned into the broadcast address.
  EXPECT_EQ(SendMagicPacket(cf::str("printer.local").get(), cf::str("00:1b:63:a4:0c:ff").get(), nullptr), -50);
  EXPECT_TRUE(sink_.next().empty());
}

TEST_F(WakeTest, PacketFromThePreferencesOnlyWhenSwitchedOn) {
  openAt("lpd://127.0.0.1/q");
  struct Case {
    const char* enable;
    const char* mac;
    bool sent;
  } cases[] = {
      {"True", "00:1b:63:a4:0c:ff", true}, {"true", "00:1b:63:a4:0c:ff", true},
      {"Yes", "00:1b:63:a4:0c:ff", false}, {nullptr, "00:1b:63:a4:0c:ff", false},
      {"TRUE", nullptr, false},
  };
  // All rows share one session, so writeAdmin has to replace the earlier settings: the last row
  // counts on the address being gone. It also shows that the switch can be on with nothing sent.
  // Letter case is ignored for "true", but "Yes" does not switch on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enable ? c.enable : "(none)");
    cf::Dictionary::Map admin;
    if (c.enable) admin.emplace("WoLEnable", cf::str(c.enable));
    if (c.mac) admin.emplace("DestMacAddr", cf::str(c.mac));
    writeAdmin(admin);
    EXPECT_EQ(IstWakeOnLanEnable(session()), c.enable && std::strcmp(c.enable, "Yes") != 0 ? 1 : 0);
    EXPECT_EQ(PDECoreSendMagicPacket(session()), 0);
    EXPECT_EQ(sink_.next().size(), c.sent ? kMagicPacketSize : 0u);
  }
  EXPECT_EQ(PDECoreSendMagicPacket(nullptr), 0);
}

// Built on DeviceTest directly, since text checks need no magic-packet port and should not be
// skipped when it is taken.
class MacTextTest : public zttest::DeviceTest {};

TEST_F(MacTextTest, TypedMacAddressesAreCheckedAndNormalised) {
  open();
  struct Case {
    const char* text;
    int32_t valid;
    const char* alert;
  } cases[] = {
      {"00:1B:63:a4:0c:ff", 1, nullptr},
      {"0:1b:63:a4:0c:ff", 0, "MacAddressInvalidAlert"},
      {"00-1b-63-a4-0c-ff", 0, "MacAddressInvalidAlert"},
      {"00:1b:63:a4:0c:fg", 0, "MacAddressInvalidAlert"},
      {"00:1b:63:a4:0c:ff:", 0, "MacAddressInvalidAlert"},
      {"", 0, "MacAddressNoInputAlert"},
  };
  // Typed text must have two hex digits in each of six groups, so "0:1b:..." fails here though
  // SendMagicPacket accepts such a group. Empty input has an alert of its own; valid input leaves
  // the output null.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    cf::Ref<cf::String> alert;
    EXPECT_EQ(VerifyMacAddress(cf::str(c.text).get(), &alert, session()), c.valid);
    if (c.alert) {
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->utf8(), ZTCopyLocalizedStringFromTableInBundle(session(), cf::str(c.alert).get(),
                                                                     cf::str("Core").get())->utf8());
      // If the lookup merely gave back the key, the comparison above would still pass.
      EXPECT_NE(alert->utf8(), c.alert);  // the table has the text
    } else {
      EXPECT_FALSE(alert);
    }
  }
  EXPECT_EQ(VerifyMacAddress(nullptr, nullptr, session()), 0);

  // Each group is padded to two lower-case digits, and an unreadable one becomes 00, so "x:1"
  // gives "00:01" even with two groups. Text without a colon comes back unchanged.
  struct Edit {
    const char* text;
    const char* edited;
  } edits[] = {
      {"0:1B:63:A4:C:FF", "00:1b:63:a4:0c:ff"},
      {"00:1b:63:a4:0c:ff", "00:1b:63:a4:0c:ff"},
      {"x:1", "00:01"},
      {"abc", "abc"},
  };
  for (const Edit& e : edits) EXPECT_EQ(CreateEditedMacAddressStr(cf::str(e.text).get())->utf8(), e.edited) << e.text;
  EXPECT_FALSE(CreateEditedMacAddressStr(cf::str("").get()));
  EXPECT_FALSE(CreateEditedMacAddressStr(nullptr));
}

// ---- the printer's setting and address, from a real agent

constexpr const char* kWolOID = "1.3.6.1.4.1.32473.71.1.1.0";
// The agent's own interface table answers ifPhysAddress, so the address lives on private OIDs.
constexpr const char* kMac1OID = "1.3.6.1.4.1.32473.71.1.2.1.0";
// The agent serves this OID but not kMac1OID, which gives the tests an OID without an answer.
constexpr const char* kMac2OID = "1.3.6.1.4.1.32473.71.1.2.2.0";

class PrinterWakeSettingTest : public zttest::DeviceTest {
 protected:
  bool startAgent(const char* wolValue) {
    SnmpAgent::isolateClients(agent_.folder() + "/client");
    std::string error;
    bool ok = agent_.start("public", {{kWolOID, "integer", wolValue}, {kMac2OID, "octet_str", "0x001b63a40cff"}},
                           error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  std::string uri() const { return "lpd://" + agent_.address() + "/q"; }
  SnmpAgent agent_;
};

TEST_F(PrinterWakeSettingTest, SettingAndMacAddressFromTheSampleRules) {
  ASSERT_TRUE(startAgent("1"));
  setMibEntry("MacAddress", dict({{"Enable", cf::Ref<cf::Object>(cf::Boolean::get(true))},
                                  {"OID", cf::Array::create({cf::str(kMac1OID), cf::str(kMac2OID)})}}));
  openAt(uri());
  zt::WolSettingPtr setting(CreateSnmpWolSettingStructArgument(session()));
  ASSERT_TRUE(setting);
  EXPECT_STREQ(setting->keyword, "WoLSetting");
  EXPECT_EQ(GetWakeOnLanSettingByMIB(session(), setting.get()), 1);
  EXPECT_EQ(WakeOnLanSettingCreateValueByMibArgument(session(), setting.get())->utf8(), "true");

  // The first OID is not served: the next one gives the address.
  zt::SnmpNoneConditionPtr mac(CreateSnmpMacAddressStructArgument(session()));
  ASSERT_TRUE(mac);
  cf::Ref<cf::String> address = CreateMacAddressByMIB(session(), mac.get());
  ASSERT_TRUE(address);
  EXPECT_EQ(address->utf8(), "00:1b:63:a4:0c:ff");
}

TEST_F(PrinterWakeSettingTest, ItemNamesAndFailures) {
  ASSERT_TRUE(startAgent("0"));
  // An item has one condition, "OID 0 compared with 0", and a list of codes that refer to
  // conditions by index or combine them; the default {"0"} is that condition alone.
  auto item = [](const char* name, const char* op, std::vector<const char*> expression = {"0"}) {
    std::vector<cf::Ref<cf::Object>> codes;
    for (const char* code : expression) codes.push_back(cf::str(code));
    return dict({{"Name", cf::str(name)},
                 {"Conditions", cf::Array::create({dict({{"OID_Entry", num(0)},
                                                         {"Operation", cf::str(op)},
                                                         {"Value", num(0)}})})},
                 {"Conditions2nd", cf::Array::create(std::move(codes))}});
  };
  // The agent answers 0, so an IDENT_EQU first item holds and its name decides, while the second
  // item, "false" for a value other than 0, does not.
  auto entry = [&](const char* oid, cf::Ref<cf::Object> first) {
    return dict({{"Enable", cf::Ref<cf::Object>(cf::Boolean::get(true))},
                 {"OID", cf::Array::create({cf::str(oid)})},
                 {"item", cf::Array::create({first, item("false", "IDENT_NEQU")})}});
  };
  struct Case {
    const char* what;
    cf::Ref<cf::Object> entry;
    int32_t expected;
  } cases[] = {
      {"TRUE counts as on", entry(kWolOID, item("TRUE", "IDENT_EQU")), 1},
      {"another name", entry(kWolOID, item("maybe", "IDENT_EQU")), -1},
      {"noSuchName reads as 0", entry("1.3.6.1.4.1.32473.71.1.9.0", item("true", "IDENT_EQU")), 1},
      {"a string answer to an integer read", entry(kMac2OID, item("true", "IDENT_EQU")), -1},
      // As in option detection: a condition the item lacks does not hold, and the item goes on.
      {"a condition the item lacks", entry(kWolOID, item("true", "IDENT_NEQU", {"5", "IDENT_NOT"})), 1},
      {"disabled", dict({{"Enable", cf::Ref<cf::Object>(cf::Boolean::get(false))}}), -1},
  };
  // In the fifth row code "5" names no condition and reads as not holding; IDENT_NOT turns that
  // into true, so the item is chosen although 0 != 0 is false. agent_ is a member and keeps
  // running while the fixture is rebuilt for each row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    setMibEntry("WoLSetting", c.entry);
    openAt(uri());
    zt::WolSettingPtr setting(CreateSnmpWolSettingStructArgument(session()));
    // Even a disabled entry gives a record; it is the query that returns -1.
    ASSERT_TRUE(setting);
    EXPECT_EQ(GetWakeOnLanSettingByMIB(session(), setting.get()), c.expected);
  }
  EXPECT_EQ(GetWakeOnLanSettingByMIB(session(), nullptr), -1);
  EXPECT_FALSE(CreateMacAddressByMIB(session(), nullptr));

  // Without the entries there are no records; a MAC entry whose OIDs do not answer gives none.
  TearDown();
  SetUp();
  setMibEntry("WoLSetting", nullptr);
  setMibEntry("MacAddress", dict({{"Enable", cf::Ref<cf::Object>(cf::Boolean::get(true))},
                                  {"OID", cf::Array::create({cf::str(kMac1OID)})}}));
  openAt(uri());
  EXPECT_FALSE(CreateSnmpWolSettingStructArgument(session()));
  zt::SnmpNoneConditionPtr mac(CreateSnmpMacAddressStructArgument(session()));
  ASSERT_TRUE(mac);
  EXPECT_FALSE(CreateMacAddressByMIB(session(), mac.get()));
}

}  // namespace
