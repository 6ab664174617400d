/*
 * Runs PDECoreSleepReleaseByMIB against a local SNMP agent and checks its result, the number of
 * reads and the texts shown to the user. The MIB entry names an OID and the value that means
 * asleep; the Sleep2 settings give the pause and the number of polls. Texts reach the test's
 * responder through the application's run loop, so a test has to run that loop before it looks at
 * them. Expected results are 0 for awake or nothing to do, -1 for still asleep after the last
 * poll, -30870 for a cancel, and otherwise the status of the failed read.
 */
#include "device/sleep_release.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <vector>

#include "device_fixture.h"
#include "snmp_agent.h"
#include "store/print_settings.h"
#include "ui/application.h"
#include "ui/responder.h"

namespace {

using zttest::SnmpAgent;

constexpr const char* kStatusOID = "1.3.6.1.4.1.32473.71.50.1.0";  // asleep 3 times, then awake
constexpr const char* kAsleepOID = "1.3.6.1.4.1.32473.71.50.2.0";  // always 5
// 65535 has the same low 16 bits as -1, so a comparison cut to 16 bits would take the two as
// equal.
constexpr const char* kWordOID = "1.3.6.1.4.1.32473.71.50.3.0";    // 65535
constexpr const char* kTextOID = "1.3.6.1.4.1.32473.71.50.4.0";    // "Sleep Mode"

class SleepReleaseTest : public zttest::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    SnmpAgent::isolateClients(agent_.folder() + "/client");
    // A persistent pass script counts the reads of kStatusOID and answers 5 (asleep) three times.
    script_ = agent_.folder() + "/status.sh";
    // The stream is a temporary, so the script is written and closed before the agent starts. The
    // count goes to its file before the answer is printed, so reads() is current once a poll
    // returns. Reads 1 to 3 answer 5 and read 4 answers 1.
    std::ofstream(script_) << "#!/bin/sh\nn=0\nwhile read cmd; do case \"$cmd\" in\n"
                           << "PING) echo PONG;;\n"
                           << "get) read oid; n=$((n+1)); echo $n > " << agent_.folder() << "/count\n"
                           << "  echo \"$oid\"; echo integer; if [ $n -le 3 ]; then echo 5; else echo 1; fi;;\n"
                           << "getnext) read oid; echo NONE;;\n"
                           << "set) read oid; read v; echo not-writable;;\n"
                           << "*) exit 0;;\nesac; done\n";
    // The agent runs the script as a program, so it needs the execute bit.
    std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
    std::string error;
    ASSERT_TRUE(agent_.start("public",
                             {{kAsleepOID, "integer", "5"}, {kWordOID, "integer", "65535"},
                              {kTextOID, "octet_str", "\"Sleep Mode\""}},
                             error, {"pass_persist .1.3.6.1.4.1.32473.71.50.1 " + script_}))
        << error;
    dialog_ = cf::make<ui::Responder>();
    // An argument that is not a string is kept as "?", so it still counts and fails a comparison
    // of texts.
    dialog_->registerAction("updateMessage:", [this](cf::Object* text) {
      texts_.push_back(cf::dyn<cf::String>(text) ? cf::dyn<cf::String>(text)->utf8() : "?");
    });
  }
  // Gives 0 when the count file does not exist, which means the script was never asked.
  int reads() {
    std::ifstream in(agent_.folder() + "/count");
    int n = 0;
    in >> n;
    return n;
  }
  // The 74K-3 sleeps deeply; one sleep entry (OID, item), short pauses.
  void openWithEntry(const char* oid, cf::Ref<cf::Dictionary> item, int64_t polls = 20,
                     const char* queue = "Orbita_74K_3", std::string uri = "") {
    // OID and item are parallel arrays: the item holds the value that means asleep for the OID at
    // the same position.
    setMibEntry("SleepMode", dict({{"Enable", cf::Ref<cf::Object>(cf::Boolean::get(true))},
                                   {"OID", cf::Array::create({cf::str(oid)})},
                                   {"item", cf::Array::create({item})}}));
    openAt(uri.empty() ? "lpd://" + agent_.address() + "/q" : uri, queue,
           {{"Sleep2", dict({{"MilliSecond", num(10)}, {"Count", num(polls)}})}});
  }
  // Runs the loop until no request is pending, so that posted texts have arrived before the copy
  // is made. The limit keeps a stuck request from hanging the test.
  std::vector<std::string> delivered() {
    ui::Application::shared().runLoop().runUntil([] { return ui::Application::shared().runLoop().pendingRequests() == 0; },
                                                 ui::RunLoopMode::ModalPanel, 2);
    return texts_;
  }
  // Looks the text up in the same table as the session, so the expectations hold in whatever
  // language is in use.
  std::string core(const char* key) {
    return ZTCopyLocalizedStringFromTableInBundle(session(), cf::str(key).get(), cf::str("Core").get())->utf8();
  }
  static cf::Ref<cf::Dictionary> integer(int64_t v) { return dict({{"Value", num(v)}}); }

  SnmpAgent agent_;
  std::string script_;
  cf::Ref<ui::Responder> dialog_;
  std::vector<std::string> texts_;
};

TEST_F(SleepReleaseTest, WaitsUntilThePrinterNoLongerSleeps) {
  openWithEntry(kStatusOID, integer(5));
  EXPECT_EQ(PDECoreSleepReleaseByMIB(session(), dialog_.get(), nullptr), 0);
  // Three answers of 5 and then the 1 that ends the wait.
  EXPECT_EQ(reads(), 4);
  // Three sleeping answers show the wake-up text only once; the normal text follows when the wait
  // is over.
  EXPECT_EQ(delivered(), (std::vector<std::string>{core("WaitMessageWakeUp"), core("WaitMessage")}));
  // A failed lookup may hand back the key itself, and the comparison above would then pass without
  // a real text.
  EXPECT_NE(core("WaitMessageWakeUp"), "WaitMessageWakeUp");
}

TEST_F(SleepReleaseTest, OutcomesByAnswer) {
  struct Case {
    const char* what;
    const char* oid;
    cf::Ref<cf::Dictionary> item;
    int32_t result;
    bool woke;  // the wake-up text was shown
  } cases[] = {
      {"keeps sleeping", kAsleepOID, integer(5), -1, true},
      {"-1 is not 65535", kWordOID, integer(-1), 0, false},
      {"strings compare without case", kTextOID, dict({{"ValueType", cf::str("string")}, {"Value", cf::str("SLEEP MODE")}}),
       -1, true},
      {"another text is awake", kTextOID, dict({{"ValueType", cf::str("STRING")}, {"Value", cf::str("Ready")}}), 0,
       false},
      {"an empty OID is skipped", "", integer(5), 0, false},
      {"a failing read ends it", "1.3.6.1.4.1.32473.71.50.9.0", integer(5), -30896, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    texts_.clear();
    TearDown();
    // Calls the base SetUp, since the fixture's own would start the agent a second time. The agent
    // and the dialog stay in use for all cases.
    DeviceTest::SetUp();
    // Three polls with pauses of 10 ms keep the case that never wakes short.
    openWithEntry(c.oid, c.item, 3);
    EXPECT_EQ(PDECoreSleepReleaseByMIB(session(), dialog_.get(), nullptr), c.result);
    // Either both texts or none: the normal text is restored even when the printer keeps sleeping.
    EXPECT_EQ(delivered().size(), c.woke ? 2u : 0u);
  }
}

TEST_F(SleepReleaseTest, OnlySleep2ModelsAndCancel) {
  // The 71K-3 sleeps lightly: nothing is asked.
  openWithEntry(kStatusOID, integer(5), 20, "Orbita_71K_3");
  EXPECT_EQ(PDECoreSleepReleaseByMIB(session(), dialog_.get(), nullptr), 0);
  EXPECT_EQ(reads(), 0);
  EXPECT_EQ(PDECoreSleepReleaseByMIB(nullptr, nullptr, nullptr), 0);

  TearDown();
  DeviceTest::SetUp();
  openWithEntry(kAsleepOID, integer(5));
  MibCancelFlag cancel{1};
  // The flag is set before the call, so the cancel status is expected instead of the -1 of a
  // printer that stays asleep.
  EXPECT_EQ(PDECoreSleepReleaseByMIB(session(), dialog_.get(), &cancel), -30870);
}

TEST_F(SleepReleaseTest, CancelEndsThePauseBetweenPolls) {
  // The printer keeps sleeping and the pause is a minute: only the cancel request can end it.
  setMibEntry("SleepMode", dict({{"Enable", cf::Ref<cf::Object>(cf::Boolean::get(true))},
                                 {"OID", cf::Array::create({cf::str(kAsleepOID)})},
                                 {"item", cf::Array::create({integer(5)})}}));
  openAt("lpd://" + agent_.address() + "/q", "Orbita_74K_3",
         {{"Sleep2", dict({{"MilliSecond", num(60000)}, {"Count", num(3)}})}});
  MibCancelFlag cancel{0};
  // The release runs on its own thread because this one must run the loop that delivers the texts.
  // The future is declared after the flag, so it is destroyed first and waits for the worker while
  // the flag still exists.
  auto release = std::async(std::launch::async, [&] { return PDECoreSleepReleaseByMIB(session(), dialog_.get(), &cancel); });
  // Cancelled once the first poll found it asleep.
  ASSERT_TRUE(ui::Application::shared().runLoop().runUntil([&] { return !texts_.empty(); },
                                                           ui::RunLoopMode::ModalPanel, 10));
  MibCancelRequest(cancel);
  // 20 seconds is less than a single pause of 60, so a release that slept through its pause would
  // fail here.
  ASSERT_EQ(release.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(release.get(), -30870);
  EXPECT_EQ(reads(), 0);  // the status OID was never asked
  // The wake-up text is taken back.
  EXPECT_EQ(delivered(), (std::vector<std::string>{core("WaitMessageWakeUp"), core("WaitMessage")}));
}

}  // namespace
