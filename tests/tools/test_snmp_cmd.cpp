// ztpde snmp get against a real SNMP agent on loopback, through a private copy of the driver
// tree whose queues point at it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../device/snmp_agent.h"
#include "../host/driver_root.h"
#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "host/host_dialog.h"
#include "run_tool.h"

namespace {

using zttest::SnmpAgent;

using zttest::kIntOID;
using zttest::kModelOID;
using zttest::kObjectOID;

// Checks ztpde snmp get and device-info against one SNMP agent that the whole suite shares, while
// each test has its own driver tree and preferences folder. SetUp must run before the tool: it
// points the tree's queues at the agent and shortens the SNMP wait, and the tool then finds both
// through --root. A test may call pointQueuesAt again to send the queues to an address that does
// not work.
class SnmpCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    agent_ = new SnmpAgent;
    // The result is kept and asserted in SetUp, so a failed start fails each test before its body
    // runs.
    started_ = zttest::startSamplePrinterAgent(*agent_);
  }
  static void TearDownTestSuite() {
    delete agent_;
    agent_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started_);
    prefs_ = root_.path() + "/prefs";
    std::filesystem::create_directories(prefs_);
    ::setenv("ZT_USER_PREFERENCES_DIR", prefs_.c_str(), 1);
    pointQueuesAt("lpd://" + agent_->address() + "/Orbita_71K_3");
    root_.editPlist(zttest::kCustomize, [](cf::MutableDictionary& root) {
      // A short wait per attempt, with the shipped retry count.
      root.getAs<cf::MutableDictionary>("Timeout")->getAs<cf::MutableDictionary>("SNMP")->set(
          "MilliSecond", cf::Number::create(int64_t{300}));
    });
  }
  // Tools started by the test inherit this variable, so it is cleared to keep later tests in the
  // process from using this test's folder.
  void TearDown() override { ::unsetenv("ZT_USER_PREFERENCES_DIR"); }
  // Rewrites the address of every queue in the tree, so a test may name either sample queue or
  // none. The change lasts until the next call.
  void pointQueuesAt(const std::string& uri) {
    root_.editPlist(host::kQueuesPath, [&](cf::MutableDictionary& root) {
      for (const auto& q : root.getAs<cf::MutableArray>("Queues")->items())
        cf::dyn<cf::MutableDictionary>(q.get())->set("DeviceURI", cf::str(uri));
    });
  }
  // Adds --root after the caller's arguments, so the tool reads the test's tree and not the
  // installed one.
  zttest::ToolResult run(const std::string& args) { return zttest::runTool("snmp " + args + " --root " + root_.path()); }

  // Owned by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite.
  static inline SnmpAgent* agent_ = nullptr;
  static inline bool started_ = false;
  zttest::DriverRoot root_;
  std::string prefs_;
};

TEST_F(SnmpCommand, ReadsEveryKindOfValue) {
  struct Case {
    std::string args;
    int status;
    std::string out;
  } cases[] = {
      {std::string("get ") + kModelOID, 0, std::string(kModelOID) + " = STRING: Orbita 71K-3\n"},
      {std::string("get --queue Orbita_74K_3 ") + kIntOID, 0, std::string(kIntOID) + " = INTEGER: -5\n"},
      {std::string("get ") + kObjectOID, 0, std::string(kObjectOID) + " = OID: 1.3.6.1.4.1.9\n"},
      {std::string("get --community public ") + kModelOID, 0, std::string(kModelOID) + " = STRING: Orbita 71K-3\n"},
  };
  for (const Case& c : cases) {
    zttest::ToolResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    // The SNMP library may say first that it made its private folder.
    ASSERT_GE(r.out.size(), c.out.size()) << r.out;
    // Compares only the end of the output. The size check above must stop the test first, because
    // a shorter output would wrap the unsigned subtraction and make substr throw.
    EXPECT_EQ(r.out.substr(r.out.size() - c.out.size()), c.out) << c.args;
  }
}

TEST_F(SnmpCommand, FailuresSayWhy) {
  // Status 1 is for requests that were understood but failed, 2 for a command line that only earns
  // the usage text, such as the unknown command walk.
  struct Case {
    std::string args;
    int status;
    std::string expect;
  } cases[] = {
      // The agent drops requests of another community: no answer.
      {std::string("get --community wrong ") + kModelOID, 1, "no answer within the time-out and retries (-9780)"},
      {"get 1.3.6.1.4.1.32473.71.99.0", 1, "the printer has no such name (-30896)"},
      {"get not.an.oid", 1, "(-30887)"},
      {"get --queue Nowhere 1.3.6.1.2.1.1.2.0", 1, "ztpde snmp:"},
      {"get", 2, "usage: ztpde snmp get"},
      {std::string("get ") + kModelOID + " --community", 2, "usage: ztpde snmp get"},
      {std::string("walk ") + kModelOID, 2, "usage: ztpde snmp get"},
  };
  for (const Case& c : cases) {
    zttest::ToolResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.args << "\n" << r.out;
  }
  // A queue the device link cannot address.
  pointQueuesAt("usb://Orbita/71K-3");
  // The redirect comes after the loop because it changes all queues of this test's tree, and the
  // rows above need the agent's address.
  zttest::ToolResult r = run(std::string("get ") + kModelOID);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("no usable printer address"), std::string::npos) << r.out;
}

// The device-information dialog's acquisition, through the tool: what it read and its message.
TEST_F(SnmpCommand, DeviceInfoAcquiresAndSaysHowItWent) {
  // Calls runTool directly, since run would put snmp in front of the command.
  zttest::ToolResult r = zttest::runTool("device-info --acquire --root " + root_.path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("(not acquired)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(acquired "), std::string::npos) << "the message names the date\n" << r.out;

  // Nobody answers: the dialog's hint, and no second try.
  pointQueuesAt("lpd://127.0.0.1:" + std::to_string(SnmpAgent::freeUdpPort()) + "/q");
  r = zttest::runTool("device-info --acquire --root " + root_.path());
  // A printer that does not answer is reported in the dialog's message, not in the exit status.
  EXPECT_EQ(r.status, 0) << r.out;
  // Searched as one string, so the disabled button's line must follow the message directly.
  EXPECT_NE(r.out.find("message: The printer's information could not be acquired.\nacquire: disabled\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
