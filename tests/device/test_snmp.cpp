#include "device/snmp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "../core/frame_fixture.h"
#include "cf/number.h"
#include "core/core_context.h"
#include "device/detail.h"
#include "device/printer_address.h"
#include "secret/secret_field.h"
#include "snmp_agent.h"
#include "store/preferences.h"
#include "sys/system.h"

namespace {

using zttest::kCustomize;
using zttest::SnmpAgent;

using zttest::kIntOID;
using zttest::kModelOID;
using zttest::kObjectOID;

// One agent for the whole program, serving the sample printer's values.
class SnmpTest : public zttest::FrameTest {
 protected:
  static void SetUpTestSuite() {
    agent_ = new SnmpAgent;
    started_ = zttest::startSamplePrinterAgent(*agent_);
  }
  static void TearDownTestSuite() {
    delete agent_;
    agent_ = nullptr;
  }
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(started_);
  }

  // Points both queues at the URI and sets the SNMP time-out, and the retries when given (the
  // shipped count otherwise), then opens the queue. The default wait is for a peer that answers:
  // long enough that a loaded machine's snmpd still answers within it.
  void openAt(const std::string& uri, int timeoutMs = 1000, std::optional<int> retries = std::nullopt,
              const char* queue = "Orbita_71K_3") {
    root_.editPlist(host::kQueuesPath, [&](cf::MutableDictionary& root) {
      auto* queues = root.getAs<cf::MutableArray>("Queues");
      for (const auto& q : queues->items())
        cf::dyn<cf::MutableDictionary>(q.get())->set("DeviceURI", cf::str(uri));
    });
    root_.editPlist(kCustomize, [&](cf::MutableDictionary& root) {
      auto* snmp = root.getAs<cf::MutableDictionary>("Timeout")->getAs<cf::MutableDictionary>("SNMP");
      snmp->set("MilliSecond", cf::Number::create(int64_t(timeoutMs)));
      if (retries) snmp->set("Count", cf::Number::create(int64_t(*retries)));
    });
    open(queue);
  }
  // The retry count of the shipped driver tree.
  static int shippedRetries() {
    cf::Ref<cf::Object> file = cf::plist::readFile(std::string(ZT_SOURCE_DIR) + "/driver" + kCustomize);
    auto* root = cf::dyn<cf::Dictionary>(file.get());
    auto* timeout = root ? root->getAs<cf::Dictionary>("Timeout") : nullptr;
    auto* snmp = timeout ? timeout->getAs<cf::Dictionary>("SNMP") : nullptr;
    auto* count = snmp ? snmp->getAs<cf::Number>("Count") : nullptr;
    return count ? count->int32Value() : -1;
  }
  std::string agentURI() const { return "lpd://" + agent_->address() + "/Orbita_71K_3"; }
  static std::string closedURI() { return "lpd://127.0.0.1:" + std::to_string(SnmpAgent::freeUdpPort()) + "/q"; }
  PDECoreContext* core() { return &ctx_->coreContext; }

  static inline SnmpAgent* agent_ = nullptr;
  static inline bool started_ = false;
};

TEST_F(SnmpTest, ValueKindsAreStoredAsTheBufferExpects) {
  openAt(agentURI());
  char buffer[kMibValueBufferSize] = {};
  ASSERT_EQ(PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, nullptr), 0);
  EXPECT_STREQ(buffer, "Orbita 71K-3");
  // The address found on the way is kept.
  ASSERT_TRUE(PDECoreCopyIPAddress(core()));
  EXPECT_EQ(PDECoreCopyIPAddress(core())->utf8(), agent_->address());
  EXPECT_EQ(PDECoreGetConnectionType(core()), kConnectionLPD);

  std::memset(buffer, 0, sizeof buffer);
  ASSERT_EQ(PDECoreGetMibValue(session(), kMibValueInteger, kIntOID, buffer, nullptr), 0);
  int32_t v = 0;
  std::memcpy(&v, buffer, sizeof v);
  EXPECT_EQ(v, -5);

  // OID text is appended to what the buffer holds.
  std::memset(buffer, 0, sizeof buffer);
  std::strcpy(buffer, "oid=");
  ASSERT_EQ(PDECoreGetMibValue(session(), kMibValueOID, kObjectOID, buffer, nullptr), 0);
  EXPECT_STREQ(buffer, "oid=1.3.6.1.4.1.9");
  EXPECT_EQ(buffer[std::strlen(buffer) + 1], 0);
}

TEST_F(SnmpTest, RefusalsAndErrors) {
  openAt(agentURI());
  char buffer[kMibValueBufferSize];
  struct Case {
    const char* what;
    int32_t kind;
    const char* oid;
    int32_t status;
  };
  const Case cases[] = {
      {"integer asked, string answered", kMibValueInteger, kModelOID, kMibParamErr},
      {"string asked, OID answered", kMibValueString, kObjectOID, kMibParamErr},
      {"not served", kMibValueInteger, "1.3.6.1.4.1.32473.71.9.1", kMibNoSuchNameErr},
      {"OID text that does not parse", kMibValueInteger, "1.3.x.6", kMibErrorStatusErr},
      {"no OID", kMibValueInteger, nullptr, kMibParamErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(PDECoreGetMibValue(session(), c.kind, c.oid, buffer, nullptr), c.status);
    EXPECT_EQ(buffer[0], 0x5A);  // untouched
    // None of these forgets the address.
    EXPECT_TRUE(PDECoreCopyIPAddress(core()));
  }
  EXPECT_EQ(PDECoreGetMibValue(session(), kMibValueInteger, kIntOID, nullptr, nullptr), kMibParamErr);
  EXPECT_EQ(PDECoreGetMibValue(nullptr, kMibValueInteger, kIntOID, buffer, nullptr), kMibParamErr);
}

TEST_F(SnmpTest, TimeoutClearsTheCacheAndTheNextQueryLooksAgain) {
  openAt(agentURI(), 300);
  // A stale address in the cache: nothing answers there.
  PDECoreSetConnectionType(core(), kConnectionLPD);
  PDECoreSetIPAddress(core(), cf::str("127.0.0.1:" + std::to_string(SnmpAgent::freeUdpPort())).get());
  char buffer[kMibValueBufferSize] = {};
  EXPECT_EQ(PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, nullptr), kMibTimeoutErr);
  EXPECT_FALSE(PDECoreCopyIPAddress(core()));
  EXPECT_EQ(PDECoreGetConnectionType(core()), kConnectionUnknown);
  // The configured time-out reached the process-wide values.
  EXPECT_EQ(gSnmpTimeout.load(), 300000);
  EXPECT_EQ(gSnmpRetries.load(), shippedRetries());
  ASSERT_EQ(PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, nullptr), 0);
  EXPECT_STREQ(buffer, "Orbita 71K-3");
}

TEST_F(SnmpTest, QueriesRetryAsConfigured) {
  ASSERT_GT(shippedRetries(), 0);
  struct Case {
    const char* what;
    int answerAfterMs;  // -1: never
    std::optional<int> retries;
    int32_t status;
    int datagrams;  // -1: not checked
  };
  const Case cases[] = {
      {"silent, shipped retries", -1, std::nullopt, kMibTimeoutErr, shippedRetries() + 1},
      {"silent, no retries", -1, 0, kMibTimeoutErr, 1},
      {"late answer inside the retry window", 300, 2, kMibNoErr, -1},
      {"late answer with no retries", 300, 0, kMibTimeoutErr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    zttest::UdpPeer peer(c.answerAfterMs < 0 ? -1 : agent_->port(), std::max(c.answerAfterMs, 0));
    openAt("lpd://" + peer.address() + "/q", 200, c.retries);
    char buffer[kMibValueBufferSize] = {};
    EXPECT_EQ(PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, nullptr), c.status);
    if (c.status == kMibNoErr) {
      EXPECT_STREQ(buffer, "Orbita 71K-3");
    }
    if (c.datagrams >= 0) {
      EXPECT_EQ(peer.datagrams(), c.datagrams);
    }
  }
  EXPECT_EQ(gSnmpRetries.load(), 0);  // the last case's
}

TEST_F(SnmpTest, WrongCommunityGoesUnanswered) {
  openAt(agentURI(), 300);
  cf::Ref<cf::String> stored = MyCFStringCreateCopyWithEncodeArgument(cf::str("AcquireCommunity").get(),
                                                                      cf::str("private").get(), nullptr, session());
  cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session());
  ASSERT_TRUE(admin && stored && !stored->empty());
  admin->set("AcquireCommunity", stored);
  ASSERT_TRUE(WriteAdminPlistDictionaryArgument(session(), admin.get()));
  char buffer[kMibValueBufferSize] = {};
  EXPECT_EQ(PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, nullptr), kMibTimeoutErr);
  // The administrator's community is the one used: the agent's own works.
  admin->set("AcquireCommunity", MyCFStringCreateCopyWithEncodeArgument(cf::str("AcquireCommunity").get(),
                                                                       cf::str("public").get(), nullptr, session()));
  ASSERT_TRUE(WriteAdminPlistDictionaryArgument(session(), admin.get()));
  EXPECT_EQ(PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, nullptr), 0);
}

TEST_F(SnmpTest, CancelEndsTheWaitAtOnce) {
  // Long enough that only the cancel flag can end the query within the test's life.
  openAt(closedURI(), 120000);
  MibCancelFlag cancel{0};
  int32_t status = 0;
  std::thread worker([&] {
    char buffer[kMibValueBufferSize] = {};
    status = PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, &cancel);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  cancel.store(1);
  worker.join();
  EXPECT_EQ(status, kMibNoAddressErr);
  EXPECT_FALSE(PDECoreCopyIPAddress(core()));
  // A flag already set sends nothing; a finished worker's flag (2) does not cancel.
  char buffer[kMibValueBufferSize] = {};
  EXPECT_EQ(PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, &cancel), kMibNoAddressErr);
}

TEST_F(SnmpTest, FinishedFlagDoesNotCancel) {
  openAt(agentURI());
  MibCancelFlag finished{2};
  char buffer[kMibValueBufferSize] = {};
  EXPECT_EQ(PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, &finished), 0);
}

TEST_F(SnmpTest, AddressesThatCannotBeQueried) {
  const char* uris[] = {"socket://127.0.0.1:9100", "usb://Orbita/71K-3", "ipp://127.0.0.1/x"};
  for (const char* uri : uris) {
    SCOPED_TRACE(uri);
    TearDown();
    SetUp();
    openAt(uri);
    char buffer[kMibValueBufferSize] = {};
    EXPECT_EQ(PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, nullptr), kMibNoAddressErr);
    EXPECT_EQ(PDECoreGetConnectionType(core()), kConnectionUnknown);
  }
  char buffer[kMibValueBufferSize] = {};
  EXPECT_EQ(GetMibValueIPv4(session(), kMibValueString, kModelOID, buffer, nullptr, nullptr), kMibNoAddressErr);
  EXPECT_EQ(GetMibValueIPv4(session(), kMibValueString, kModelOID, buffer, cf::str(std::string(255, 'a')).get(),
                            nullptr),
            kMibNoAddressErr);
  // Without a print session.
  ZTSession bare{};
  bare.Context = core();
  EXPECT_EQ(GetMibValueIPv4(&bare, kMibValueString, kModelOID, buffer, cf::str("127.0.0.1").get(), nullptr),
            kMibNoSessionErr);
}

TEST_F(SnmpTest, HostsThatReadAsOptionsAreRefused) {
  namespace fs = std::filesystem;
  // The library writes where an option sends it: run in a folder of our own and look there.
  const fs::path work = root_.path() + "/cwd";
  fs::create_directories(work);
  const fs::path before = fs::current_path();
  fs::current_path(work);
  const char* hosts[] = {"-Lf", "-Lf:161", "-d", "-Ddump", "-m ALL", "--"};
  for (const char* host : hosts) {
    SCOPED_TRACE(host);
    char buffer[kMibValueBufferSize] = {};
    // As the queue's device URI, and as an address already in the cache.
    TearDown();
    SetUp();
    openAt(std::string("lpd://") + host + "/q", 300, 0);
    EXPECT_EQ(PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, nullptr), kMibNoAddressErr);
    PDECoreSetConnectionType(core(), kConnectionLPD);
    PDECoreSetIPAddress(core(), cf::str(host).get());
    EXPECT_EQ(PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, nullptr), kMibNoAddressErr);
    EXPECT_TRUE(fs::is_empty(work));
  }
  fs::current_path(before);
  // Names and addresses, with or without a port, still reach the printer.
  const std::string port = std::to_string(agent_->port());
  for (const std::string& address : {"127.0.0.1:" + port, "localhost:" + port}) {
    SCOPED_TRACE(address);
    PDECoreSetConnectionType(core(), kConnectionLPD);
    PDECoreSetIPAddress(core(), cf::str(address).get());
    char buffer[kMibValueBufferSize] = {};
    EXPECT_EQ(PDECoreGetMibValue(session(), kMibValueString, kModelOID, buffer, nullptr), kMibNoErr);
  }
}

TEST_F(SnmpTest, ArgumentVectorErrors) {
  std::string peer = agent_->address();
  auto run = [&](std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    char buffer[kMibValueBufferSize] = {};
    return PdeSnmpGet(static_cast<int>(argv.size()), argv.data(), buffer, kMibValueString, nullptr);
  };
  EXPECT_EQ(run({"snmpget", "-Os", "-c", "public", "-v", "1", peer, kModelOID}), 0);
  EXPECT_EQ(run({"snmpget", "-Os", "-c", "public", "-v", "1", peer}), kMibParamErr);  // no OID
  EXPECT_EQ(run({"snmpget", "-v", "9", peer, kModelOID}), kMibParamErr);
  EXPECT_EQ(run({"snmpget", "-c", "public", "-v", "1", "no-such-host..invalid", kModelOID}), kMibTimeoutErr);
}

TEST_F(SnmpTest, ModelCheck) {
  openAt(agentURI());
  EXPECT_EQ(PDECoreCheckPrinterModelByMib(session(), nullptr), 1);
  EXPECT_EQ(core()->mibModelCheckFlag, 1);
  TearDown();
  SetUp();
  openAt(agentURI(), 300, std::nullopt, "Orbita_74K_3");
  EXPECT_EQ(PDECoreCheckPrinterModelByMib(session(), nullptr), 0);  // the agent is a 71K-3
  EXPECT_EQ(PDECoreCheckPrinterModelByMib(nullptr, nullptr), 0);
}

TEST_F(SnmpTest, ModelCheckSwitchedOffSendsNothing) {
  root_.editPlist(kCustomize, [](cf::MutableDictionary& root) {
    root.getAs<cf::MutableDictionary>("PrinterInfo")->remove("ModelCheck");
  });
  // Nothing answers there and the time-out is long: any query would hang the test.
  openAt(closedURI(), 120000);
  EXPECT_EQ(PDECoreCheckPrinterModelByMib(session(), nullptr), 1);
  EXPECT_EQ(core()->mibModelCheckFlag, 0);
  EXPECT_FALSE(PDECoreCopyIPAddress(core()));
}

// Two queries with a library that does not exist; reports their statuses and the log lines.
void queryWithoutTheLibrary() {
  std::vector<std::string> logged;
  sys::setLogSink([&](const std::string& l) { logged.push_back(l); });
  zt::device::detail::setSnmpLibraryName("libzt-no-such-snmp.so.0");
  std::string args[] = {"snmpget", "-Os", "-c", "public", "-v", "1", "--", "127.0.0.1", kModelOID};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  char buffer[kMibValueBufferSize] = {};
  int32_t first = PdeSnmpGet(static_cast<int>(argv.size()), argv.data(), buffer, kMibValueString, nullptr);
  int32_t second = PdeSnmpGet(static_cast<int>(argv.size()), argv.data(), buffer, kMibValueString, nullptr);
  std::fprintf(stderr, "status %d %d, %zu line(s): %s\n", first, second, logged.size(),
               logged.empty() ? "" : logged.front().c_str());
  std::exit(buffer[0] == 0 ? 0 : 1);
}

// The SNMP library is loaded on the first query; one that cannot be loaded fails every query
// as an unopened session does, with one log line, and the process carries on. Run in a fresh
// process, since a process loads the library once.
TEST(SnmpLibrary, OneThatCannotBeLoadedFailsEveryQueryWithOneLogLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(queryWithoutTheLibrary(), ::testing::ExitedWithCode(0),
              "status -9780 -9780, 1 line\\(s\\): SNMP: libzt-no-such-snmp.so.0 cannot be loaded "
              "\\(.*\\); printer queries fail");
}

}  // namespace
