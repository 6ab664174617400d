/*
 * Checks how the getters from device/timeouts.h turn the customisation property list into
 * timeouts, retry counts and SNMP records. A fixture test edits the list under kCustomize where it
 * needs other data, opens a queue and then calls the getters with that session, so the edit has to
 * come before the open. The table-driven tests rebuild the fixture for each row to start from the
 * unedited sample tree. The last test needs no session: it builds its record straight from a
 * dictionary.
 */
#include "device/timeouts.h"

#include <gtest/gtest.h>

#include <functional>

#include "../core/frame_fixture.h"
#include "cf/number.h"

namespace {

using zttest::kCustomize;

class TimeoutTest : public zttest::FrameTest {
 protected:
  // Replaces the "Timeout" section (null removes it), then opens the first queue.
  void openWithTimeout(cf::Ref<cf::Dictionary> timeout) {
    root_.editPlist(kCustomize, [&](cf::MutableDictionary& root) { root.set("Timeout", timeout); });
    open();
  }
};

cf::Ref<cf::Dictionary> dict(cf::Dictionary::Map m) { return cf::Dictionary::create(std::move(m)); }
// Takes 64 bits so that a value such as 1 << 40 gets into the list whole and the range check is
// left to the getter.
cf::Ref<cf::Object> num(int64_t v) { return cf::Number::create(v); }
cf::Ref<cf::Object> flag(bool v) { return cf::Ref<cf::Object>(cf::Boolean::get(v)); }

TEST_F(TimeoutTest, EntriesAreReadWithTheirUnitsAndDefaults) {
  struct Case {
    const char* what;
    cf::Ref<cf::Dictionary> timeout;
    double bonjour;
    int64_t snmpTimeout;
    int32_t snmpRetries;
    int64_t wolMs;
    int32_t wolCount;
    uint32_t sleepMs, sleepCount;
  };
  // Bonjour comes out in whole seconds, rounded down: 2500 gives 2.0 and 500 gives 0.0. SNMP comes
  // out in microseconds, 300 giving 300000, while the other two stay in milliseconds. Values fall
  // back one by one: in the fourth row the string "300" leaves the default timeout, yet Count 2.0
  // is a whole number and gives 2 retries. 2.5 has a fraction, and a Sleep2 that is no dictionary
  // gives both its defaults.
  const Case cases[] = {
      {"no section", nullptr, 1.0, kSnmpTimeoutDefaultMicroseconds, 3, 1, 10, 250, 20},
      {"configured",
       dict({{"Bonjour", dict({{"MilliSecond", num(2500)}})},
             {"SNMP", dict({{"MilliSecond", num(300)}})},
             {"WakeOnLan", dict({{"MilliSecond", num(40)}, {"Count", num(2)}})},
             {"Sleep2", dict({{"MilliSecond", num(10)}, {"Count", num(7)}})}}),
       2.0, 300000, 3, 40, 2, 10, 7},
      {"whole seconds only; empty sub-entries",
       dict({{"Bonjour", dict({{"MilliSecond", num(500)}})}, {"WakeOnLan", dict({})}, {"Sleep2", dict({})}}), 0.0,
       kSnmpTimeoutDefaultMicroseconds, 3, 1, 10, 250, 20},
      {"a fraction or a string counts as absent",
       dict({{"Bonjour", dict({{"MilliSecond", cf::Number::create(2.5)}})},
             {"SNMP", dict({{"MilliSecond", cf::str("300")}, {"Count", cf::Number::create(2.0)}})},
             {"Sleep2", num(5)}}),
       1.0, kSnmpTimeoutDefaultMicroseconds, 2, 1, 10, 250, 20},
      {"too big for 32 bits", dict({{"SNMP", dict({{"MilliSecond", num(int64_t(1) << 40)}})}}), 1.0,
       kSnmpTimeoutDefaultMicroseconds, 3, 1, 10, 250, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has already run SetUp for this test, so each row first tears that down; the
    // framework's own TearDown then matches the last row's SetUp.
    TearDown();
    SetUp();
    openWithTimeout(c.timeout);
    EXPECT_EQ(GetBonjorTimeoutArgument(session()), c.bonjour);
    int64_t timeout = -1;
    int32_t retries = -1;
    ASSERT_EQ(GetSnmpTimeoutArgument(session(), &timeout, &retries), 0);
    EXPECT_EQ(timeout, c.snmpTimeout);
    EXPECT_EQ(retries, c.snmpRetries);
    int64_t ms = -1;
    int32_t count = -1;
    ASSERT_EQ(GetWakeOnLanTimeoutArgument(session(), &ms, &count), 0);
    EXPECT_EQ(ms, c.wolMs);
    EXPECT_EQ(count, c.wolCount);
    EXPECT_EQ(GetSleep2TimeoutArgument(session()), c.sleepMs);
    EXPECT_EQ(GetSleep2TimeoutCountArgument(session()), c.sleepCount);
  }
}

TEST_F(TimeoutTest, ParameterErrorsWriteNothing) {
  open();
  // -7 is a marker: the calls below that return -50 must leave it in place.
  int64_t timeout = -7;
  int32_t retries = -7;
  // Passing no output at all is an error, although one null output is accepted further down.
  EXPECT_EQ(GetSnmpTimeoutArgument(session(), nullptr, nullptr), -50);
  EXPECT_EQ(GetSnmpTimeoutArgument(nullptr, &timeout, &retries), -50);
  EXPECT_EQ(GetWakeOnLanTimeoutArgument(nullptr, &timeout, &retries), -50);
  EXPECT_EQ(GetWakeOnLanTimeoutArgument(session(), nullptr, nullptr), -50);
  EXPECT_EQ(timeout, -7);
  EXPECT_EQ(retries, -7);
  // One output alone is read; the sample tree's values.
  ASSERT_EQ(GetSnmpTimeoutArgument(session(), nullptr, &retries), 0);
  EXPECT_EQ(retries, 2);
  EXPECT_EQ(timeout, -7);
  // These getters have no error code, so a null session yields the same defaults as a missing
  // section.
  EXPECT_EQ(GetBonjorTimeoutArgument(nullptr), 1.0);
  EXPECT_EQ(GetSleep2TimeoutArgument(nullptr), 250u);
  EXPECT_EQ(GetSleep2TimeoutCountArgument(nullptr), 20u);
}

TEST_F(TimeoutTest, ModelFunctionsAndSleepMode) {
  root_.editPlist(kCustomize, [](cf::MutableDictionary& root) {
    root.set("ModelFunction",
             dict({{"SleepMode", dict({{"Orbita 71K-3", cf::str("SLEEP2")}, {"Orbita 74K-3", num(2)}})},
                   {"Other", cf::str("x")}}));
  });
  open();
  auto copy = [&](const char* f, const char* m) {
    return CopyModelFunctionArgument(session(), cf::str(f).get(), cf::str(m).get());
  };
  ASSERT_TRUE(copy("SleepMode", "Orbita 71K-3"));
  EXPECT_EQ(copy("SleepMode", "Orbita 71K-3")->utf8(), "SLEEP2");
  EXPECT_FALSE(copy("SleepMode", "Orbita 74K-3"));  // not a string
  EXPECT_FALSE(copy("Other", "Orbita 71K-3"));      // not a dictionary
  EXPECT_FALSE(copy("Missing", "Orbita 71K-3"));
  EXPECT_FALSE(CopyModelFunctionArgument(session(), nullptr, cf::str("Orbita 71K-3").get()));
  // Capitals count as "Sleep2".
  EXPECT_EQ(GetSnmpSleepModeArgument(session()), 1);
  EXPECT_EQ(GetSnmpSleepModeArgument(nullptr), 0);
}

TEST_F(TimeoutTest, SampleTreeSleepModeByModel) {
  open("Orbita_71K_3");
  EXPECT_EQ(GetSnmpSleepModeArgument(session()), 0);
  TearDown();
  SetUp();
  open("Orbita_74K_3");
  EXPECT_EQ(GetSnmpSleepModeArgument(session()), 1);
}

// Replaces "PrinterInfo"/"MIB"/"SleepMode".
void setSleepEntry(zttest::DriverRoot& root, cf::Ref<cf::Object> entry) {
  // Edits the nested dictionaries in place, so the tree must already hold "PrinterInfo" and "MIB";
  // call it before open(). A null entry stands for no "SleepMode".
  root.editPlist(kCustomize, [&](cf::MutableDictionary& r) {
    auto* info = r.getAs<cf::MutableDictionary>("PrinterInfo");
    auto* mib = info->getAs<cf::MutableDictionary>("MIB");
    mib->set("SleepMode", entry);
  });
}

TEST_F(TimeoutTest, SleepModeRecordFollowsTheEntry) {
  // The OID list sets the record's length and items are paired with it by index: four OIDs against
  // three items. The number 9 shows that an unusable OID keeps its slot instead of shifting the
  // later ones.
  cf::Ref<cf::Array> oids = cf::Array::create({cf::str("1.3.6.1.2.1.25.3.5.1.1.1"), cf::str("1.3.6.1.2.1.1.2.0"),
                                               num(9), cf::str("1.3.6.1.2.1.43.16.5.1.2.1.1")});
  cf::Ref<cf::Array> items = cf::Array::create({
      dict({{"ValueType", cf::str("INTEGER")}, {"Value", num(4)}}),
      dict({{"ValueType", cf::str("oid")}, {"Value", cf::str("1.3.6.1.4.1.9")}}),
      dict({{"Value", num(70000)}}),  // kept as 16 bits
  });
  setSleepEntry(root_, dict({{"Enable", flag(true)}, {"OID", oids}, {"item", items}}));
  open();
  zt::SnmpSleepModePtr r(CreateSnmpSleepModeStructArgument(session()));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->enable);
  EXPECT_EQ(r->sleepTime, 500u);  // the sample tree's "Sleep2"
  EXPECT_EQ(r->sleepCount, 20u);
  ASSERT_EQ(r->count, 4);
  EXPECT_EQ(r->items[0]->oid->utf8(), "1.3.6.1.2.1.25.3.5.1.1.1");
  EXPECT_FALSE(r->items[0]->valueType);
  EXPECT_EQ(r->items[0]->intValue, 4);
  EXPECT_EQ(r->items[1]->valueType->utf8(), "oid");
  EXPECT_EQ(r->items[1]->stringValue->utf8(), "1.3.6.1.4.1.9");
  EXPECT_FALSE(r->items[2]->oid);  // not a string
  // 70000 is 65536 + 4464, so the low 16 bits give 4464.
  EXPECT_EQ(r->items[2]->intValue, static_cast<int16_t>(70000));
  // No item dictionary at that index: only the OID.
  EXPECT_EQ(r->items[3]->oid->utf8(), "1.3.6.1.2.1.43.16.5.1.2.1.1");
  EXPECT_FALSE(r->items[3]->stringValue);
  EXPECT_EQ(r->items[4], nullptr);
}

TEST_F(TimeoutTest, SleepModeRecordWithoutUsableEntry) {
  std::vector<cf::Ref<cf::Object>> many;
  for (int i = 0; i < 20; ++i) many.push_back(cf::str("1.3.6.1.2.1.1." + std::to_string(i)));
  cf::Ref<cf::Object> one = cf::Array::create({dict({{"Value", num(1)}})});
  struct Case {
    const char* what;
    cf::Ref<cf::Object> entry;
    bool enable;
    int32_t count;
  };
  // A record comes back in every row, since its sleep times come from "Sleep2" and not from this
  // entry. A missing Enable counts as false, and then no OID is taken. An empty item list also
  // gives count 0, although one item is enough for all the OIDs up to kSnmpSleepModeItemMax.
  const Case cases[] = {
      {"absent", nullptr, false, 0},
      {"disabled", dict({{"Enable", flag(false)}, {"OID", cf::Array::create(many)}, {"item", one}}),
       false, 0},
      {"no Enable", dict({{"OID", cf::Array::create(many)}, {"item", one}}), false, 0},
      {"empty items", dict({{"Enable", flag(true)}, {"OID", cf::Array::create(many)},
                            {"item", cf::Array::create({})}}),
       true, 0},
      {"more OIDs than slots", dict({{"Enable", flag(true)}, {"OID", cf::Array::create(many)}, {"item", one}}),
       true, kSnmpSleepModeItemMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    setSleepEntry(root_, c.entry);
    open();
    zt::SnmpSleepModePtr r(CreateSnmpSleepModeStructArgument(session()));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->enable, c.enable);
    EXPECT_EQ(r->count, c.count);
    EXPECT_EQ(r->sleepTime, 500u);
    // Slot i holds OID i, so slot 14 must end in .14 even though the single item covers slot 0
    // alone.
    if (c.count == kSnmpSleepModeItemMax) { EXPECT_EQ(r->items[14]->oid->utf8(), "1.3.6.1.2.1.1.14"); }
  }
  EXPECT_EQ(CreateSnmpSleepModeStructArgument(nullptr), nullptr);
  ClearSnmpSleepModeStructArgument(nullptr);
}

TEST(NoneCondition, CopiesTheOIDsOnlyWhenEnabled) {
  cf::Ref<cf::Array> oids = cf::Array::create({cf::str("1.3.6.1.2.1.2.2.1.6.1")});
  zt::SnmpNoneConditionPtr on(
      CreateSnmpNoneConditionStructArgument(dict({{"Enable", flag(true)}, {"OID", oids}}).get()));
  ASSERT_TRUE(on && on->oids);
  EXPECT_TRUE(on->enable);
  EXPECT_EQ(on->oids->count(), 1);
  // The record holds an array of its own, so it does not share the caller's list.
  EXPECT_NE(on->oids.get(), oids.get());
  // OID is present but Enable is not: the record exists, switched off and without a list.
  zt::SnmpNoneConditionPtr off(CreateSnmpNoneConditionStructArgument(dict({{"OID", oids}}).get()));
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->enable);
  EXPECT_FALSE(off->oids);
  EXPECT_EQ(CreateSnmpNoneConditionStructArgument(nullptr), nullptr);
  ClearSnmpNoneConditionStructArgument(nullptr);
}

}  // namespace
