/*
 * Drives the installable-options part of the device dialog against two local SNMP agents and
 * checks the option rows, the message and icon, and the acquisition saved in the user's
 * preferences. openDialog makes the queue, the controls, the block, its option group and its OID
 * table in that order; a refresh then fills the rows, which rows() turns into text. The agents are
 * static and shared within a suite, so a test that stops one starts it again with the same
 * answers. MibRules swaps in its own rules to check one option's expression at a time.
 */
#include "device/device_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cf/array.h"
#include "cf/number.h"
#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "device/printer_address.h"
#include "device_fixture.h"
#include "graphics/image.h"
#include "snmp_agent.h"
#include "sys/system.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/text_field.h"

namespace {

using zttest::kCustomize;
using zttest::SnmpAgent;

// The last number of each OID is the table row: kInput3 and kInput4 are rows 3 and 4 of the same
// column. Both the agents' answers and the rule lists in MibRules use these strings, so a change
// here moves both together but leaves the sample plist's own rules as they are.
constexpr const char* kInput3 = "1.3.6.1.2.1.43.8.2.1.2.1.3";
constexpr const char* kInput4 = "1.3.6.1.2.1.43.8.2.1.2.1.4";
constexpr const char* kInputName5 = "1.3.6.1.2.1.43.8.2.1.13.1.5";
constexpr const char* kFinisher1 = "1.3.6.1.2.1.43.30.1.1.2.1.1";
constexpr const char* kFinisher3 = "1.3.6.1.2.1.43.30.1.1.2.1.3";
constexpr const char* kFinisherDescr3 = "1.3.6.1.2.1.43.30.1.1.8.1.3";
constexpr const char* kDeviceDescr = "1.3.6.1.2.1.25.3.2.1.3.1";
constexpr const char* kDeviceType2 = "1.3.6.1.2.1.25.3.2.1.2.2";
constexpr const char* kSysObjectID = "1.3.6.1.2.1.1.2.0";

// Serves OID lists and Conditions2nd expressions alike; in the latter even a condition's number is
// a string, such as "0".
cf::Ref<cf::Object> strs(std::vector<const char*> v) {
  std::vector<cf::Ref<cf::Object>> items;
  for (const char* s : v) items.push_back(cf::str(s));
  return cf::Array::create(std::move(items));
}
cf::Ref<cf::Object> truth(bool b) { return cf::Ref<cf::Object>(cf::Boolean::get(b)); }
cf::Ref<cf::Object> arr(std::vector<cf::Ref<cf::Object>> v) { return cf::Array::create(std::move(v)); }

// Both sample printers: the 71K-3 with every option fitted, the 74K-3 as its PPD configures it.
class DeviceOptions : public zttest::DeviceTest {
 protected:
  // gtest runs this for DeviceOptions and again for MibRules, which inherits it. The agents are
  // deleted after each suite, so the second run makes new ones and overwrites the old pointers.
  static void SetUpTestSuite() {
    a71_ = new SnmpAgent;
    a74_ = new SnmpAgent;
    SnmpAgent::isolateClients(a71_->folder() + "/client");
    std::string error;
    // The && leaves the second agent unstarted when the first fails, so error still holds the
    // message of the start that went wrong.
    started_ = a71_->start("public",
                           {{kDeviceDescr, "octet_str", "\"Orbita 71K-3\""},
                            {kSysObjectID, "object_id", "1.3.6.1.4.1.32473.71"},
                            {kInput3, "integer", "3"},
                            {kInput4, "integer", "3"},
                            {kInputName5, "octet_str", "LCT"},
                            {kFinisher1, "integer", "3"},
                            {kFinisher3, "integer", "8"},
                            {kFinisherDescr3, "octet_str", "\"2/3 Holes\""},
                            {kDeviceType2, "object_id", "1.3.6.1.2.1.25.3.1.6"}},
                           error) &&
               a74_->start("public",
                           {{kDeviceDescr, "octet_str", "\"Orbita 74K-3\""},
                            {kSysObjectID, "object_id", "1.3.6.1.4.1.32473.74"},
                            {kDeviceType2, "object_id", "1.3.6.1.2.1.25.3.1.6"}},
                           error);
    // A failed start is only printed here; started_ carries it to SetUp, where it fails each test.
    if (!started_) std::fprintf(stderr, "snmpd: %s\n", error.c_str());
  }
  static void TearDownTestSuite() {
    delete a71_;
    delete a74_;
  }
  void SetUp() override {
    // The base fixture goes first because the icon files below are written into its root_.
    DeviceTest::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, which then
    // finds block_.session null.
    ASSERT_TRUE(started_);
    // Distinguishable message icons: Hint is 2 pixels wide, Warning 3.
    std::filesystem::create_directories(root_.file("/Library/Printers/ORBITA/71K-3/Icons"));
    // The file holds PNG data under an .icns name. iconWidth() reads the width of 2 or 3 back from
    // the control, and that is how a test tells which icon was chosen.
    gfx::writePNG(*gfx::Image::create(2, 2), root_.file("/Library/Printers/ORBITA/71K-3/Icons/Hint.icns"));
    gfx::writePNG(*gfx::Image::create(3, 3), root_.file("/Library/Printers/ORBITA/71K-3/Icons/Warning.icns"));
  }
  void TearDown() override {
    // block_ starts zeroed, so a test that ended before DeviceViewInit has no session and nothing
    // to release. The table goes before DeviceViewTerm, and both go before the base fixture is
    // torn down.
    if (block_.session) {
      DeviceViewReleaseMibOidTable(&block_);
      DeviceViewTerm(&block_);
    }
    // The trace test's sink writes to a vector local to the test body, which is gone by now; a
    // later log line would reach a dangling reference.
    sys::setLogSink({});
    DeviceTest::TearDown();
  }

  static std::string uriOf(const SnmpAgent& a) { return "lpd://" + a.address() + "/q"; }

  // Opens the queue and makes the dialog's block, its controls, option group and MIB table.
  void openDialog(const std::string& uri, const char* queue = "Orbita_71K_3", int32_t tableStatus = 0) {
    openAt(uri, queue);
    button_ = cf::make<ui::Button>(ui::Rect{0, 0, 80, 20}, "Acquire");
    text_ = cf::make<ui::TextField>(ui::Rect{0, 30, 300, 20});
    icon_ = cf::make<ui::ImageView>(ui::Rect{0, 60, 20, 20});
    std::vector<CTLDefinition> defs = {{5010, button_.get(), kCtlKindPushButton, nullptr},
                                       {5021, text_.get(), kCtlKindStaticText, nullptr},
                                       {5022, icon_.get(), kCtlKindIcon, nullptr},
                                       {}};
    CTbl* t = nullptr;
    // The count includes the empty entry that ends the list, so it is 4 for the three controls.
    CTblCreate(&t, defs.data(), static_cast<int16_t>(defs.size()), nullptr, nullptr, session());
    ASSERT_TRUE(t);
    table_.reset(t);
    DeviceViewInit(&block_, session());
    // The control table must be in the block before a refresh, which shows its message, icon and
    // button state through it.
    block_.CTLtableRef = table_.get();
    ASSERT_EQ(DeviceViewCreateInstallableOptionGroup(&block_), 0);
    // tableStatus is the result the caller expects: 0 for the sample rules, -1 when an option has
    // no entry in the MIB section.
    EXPECT_EQ(DeviceViewCreateMibOidTable(&block_), tableStatus);
  }
  // Gives each row as "keyword=value", with nothing after the sign while no value is known and a
  // trailing "!" when the value differs from the PPD's setting, as in "LCTUnit=Installed!".
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < block_.iNumOfInstallableOptionKeys; ++i) {
      const auto& r = block_.pOptData[static_cast<size_t>(i)];
      out.push_back(r.keyword->utf8() + "=" + (r.value ? r.value->utf8() : "") + (r.mismatch ? "!" : ""));
    }
    return out;
  }
  std::string message() const { return text_->stringValue()->utf8(); }
  int iconWidth() const { return icon_->image() ? icon_->image()->width() : 0; }
  // The result is borrowed from the dictionary kept in prefs_dict_, so it stays valid only until
  // the next saved() call replaces that dictionary. Null means that no acquisition is stored.
  cf::Dictionary* saved() {
    prefs_dict_ = CreateUserPListDictionaryArgument(session());
    return prefs_dict_ ? prefs_dict_->getAs<cf::Dictionary>("InstallableOptions") : nullptr;
  }

  static inline SnmpAgent* a71_ = nullptr;
  static inline SnmpAgent* a74_ = nullptr;
  static inline bool started_ = false;
  DeviceViewInfoBlock block_{};
  zt::CTblPtr table_;
  cf::Ref<ui::Button> button_;
  cf::Ref<ui::TextField> text_;
  cf::Ref<ui::ImageView> icon_;
  cf::Ref<cf::MutableDictionary> prefs_dict_;
};

TEST_F(DeviceOptions, BlockTakesThePrinterInfoSection) {
  openDialog(uriOf(*a71_));
  EXPECT_EQ(block_.versionType, 1);
  EXPECT_EQ(block_.snmpType, 1);
  EXPECT_EQ(block_.WoLType, 1);
  EXPECT_EQ(block_.bDispDeviceInfo, 1);
  ASSERT_TRUE(block_.dictMain);
  EXPECT_TRUE(block_.dictMain->get("Entry"));
  EXPECT_TRUE(block_.cfBaseFolder->utf8().ends_with("/Pict/dv/"));
  // Creating the option group lists the keywords but gives them no values; those come with a
  // refresh.
  EXPECT_EQ(rows(), (std::vector<std::string>{"PaperFeedUnit=", "LCTUnit=", "Finisher=", "PunchUnit=", "HardDisk="}));
  for (int32_t i = 0; i < block_.iNumOfInstallableOptionKeys; ++i)
    EXPECT_TRUE(block_.pstMibOidTbl[static_cast<size_t>(i)] && block_.pstMibOidTbl[static_cast<size_t>(i)]->enable);

  // Dialog kinds as the file spells them; a conditional item array that yields nothing is "None".
  struct Case {
    cf::Ref<cf::Object> version, wol;
    int64_t versionType, wolType;
  };
  // The kind is the leading digit when the letter after it may be upper or lower case, but only
  // known kinds count: "2m" gives 2 and "3M" gives 0. A number instead of a string gives 0 too,
  // even the number 1.
  const std::vector<Case> cases = {
      {cf::str("2m"), cf::str("1m"), 2, 1},
      {cf::str("3M"), cf::str("None"), 0, 0},
      {cf::Number::create(int64_t(1)), arr({}), 0, 0},
  };
  for (const Case& c : cases) {
    root_.editPlist(kCustomize, [&](cf::MutableDictionary& r) {
      auto* info = r.getAs<cf::MutableDictionary>("PrinterInfo");
      info->set("Version", zttest::DeviceTest::dict({{"DialogType", c.version}}));
      info->set("WakeOnLan", zttest::DeviceTest::dict({{"DialogType", c.wol}}));
      info->set("DispDeviceInfo", truth(false));
    });
    // Comes between the edit and the next DeviceViewInit so that the new block is filled from the
    // edited plist and not from a dictionary read earlier.
    MyPListReleaseRootTmpDictionary(session());
    // A block of its own keeps block_ intact for TearDown; it gets no option group or OID table,
    // so DeviceViewTerm alone ends it.
    DeviceViewInfoBlock b{};
    DeviceViewInit(&b, session());
    EXPECT_EQ(b.versionType, c.versionType);
    EXPECT_EQ(b.WoLType, c.wolType);
    EXPECT_EQ(b.bDispDeviceInfo, 0);
    DeviceViewTerm(&b);
  }
}

TEST_F(DeviceOptions, AcquisitionReadsBothPrintersAndComparesWithThePPD) {
  openDialog(uriOf(*a71_));
  MibCancelFlag cancel{0};
  // The second argument selects the source: 0 asks the printer and stores what it answers, while
  // 1, used further down, restores the stored values. The cancel flag is needed for the first.
  EXPECT_EQ(DeviceViewRefreshOptionInfo(&block_, 0, &cancel), 0);
  // Each row carries "!" because the 71K-3 agent reports every option fitted while the queue's PPD
  // is configured otherwise.
  EXPECT_EQ(rows(), (std::vector<std::string>{"PaperFeedUnit=TwoTrays!", "LCTUnit=Installed!",
                                              "Finisher=InnerFinisher!", "PunchUnit=2_3Holes!",
                                              "HardDisk=Installed!"}));
  cf::Dictionary* s = saved();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->getAs<cf::String>("AcquireInfoDate"));
  // The date is copied out because the message must repeat the stored text exactly; the same copy
  // is compared again after the restore.
  const std::string date = s->getAs<cf::String>("AcquireInfoDate")->utf8();
  EXPECT_EQ(s->getAs<cf::String>("Finisher")->utf8(), "InnerFinisher");
  EXPECT_EQ(message(), "Some installed options differ from the printer's settings (acquired " + date + ").");
  EXPECT_EQ(iconWidth(), 3);
  // The acquired values answer before the PPD's configuration.
  EXPECT_EQ(DeviceViewGetInstallableOptionValueArgument(&block_, cf::str("PunchUnit").get())->utf8(), "2_3Holes");
  // Finisher is at position 2 in rows() but is asked for with 3, so this index runs one ahead of
  // the row's zero-based position.
  EXPECT_STREQ(DeviceViewGetPpdOption(&block_, nullptr, 3)->choice, "InnerFinisher");
  EXPECT_FALSE(DeviceViewGetInstallableOptionValueArgument(&block_, cf::str("PageSize").get()));

  // Restoring needs no printer: the same rows and message from the saved acquisition.
  a71_->stop();
  // A second block on the same session and controls plays the part of a dialog opened anew: its
  // rows start empty, so the values checked below can only come from the saved acquisition.
  DeviceViewInfoBlock again{};
  DeviceViewInit(&again, session());
  again.CTLtableRef = table_.get();
  ASSERT_EQ(DeviceViewCreateInstallableOptionGroup(&again), 0);
  ASSERT_EQ(DeviceViewCreateMibOidTable(&again), 0);
  // Clearing the text first proves that the restore writes the message again and that it is not
  // left over from the acquisition.
  text_->setStringValue(cf::str("").get());
  EXPECT_EQ(DeviceViewRefreshOptionInfo(&again, 1, nullptr), 0);
  // After the swap rows() reads the restored block. The first block is now in again and is
  // released just below, while TearDown releases the restored one, so each is released once.
  std::swap(block_, again);
  EXPECT_EQ(rows()[0], "PaperFeedUnit=TwoTrays!");
  EXPECT_EQ(message(), "Some installed options differ from the printer's settings (acquired " + date + ").");
  DeviceViewReleaseMibOidTable(&again);
  DeviceViewTerm(&again);
  std::string error;
  // The agent is shared with the tests that follow, so it is started again with the answers of
  // SetUpTestSuite; the two lists have to stay the same.
  ASSERT_TRUE(a71_->start("public",
                          {{kDeviceDescr, "octet_str", "\"Orbita 71K-3\""},
                           {kSysObjectID, "object_id", "1.3.6.1.4.1.32473.71"},
                           {kInput3, "integer", "3"},
                           {kInput4, "integer", "3"},
                           {kInputName5, "octet_str", "LCT"},
                           {kFinisher1, "integer", "3"},
                           {kFinisher3, "integer", "8"},
                           {kFinisherDescr3, "octet_str", "\"2/3 Holes\""},
                           {kDeviceType2, "object_id", "1.3.6.1.2.1.25.3.1.6"}},
                          error))
      << error;
}

TEST_F(DeviceOptions, PrinterAsConfiguredMatches) {
  openDialog(uriOf(*a74_), "Orbita_74K_3");
  MibCancelFlag cancel{0};
  DeviceViewRefreshOptionInfo(&block_, 0, &cancel);
  // Unanswered OIDs (noSuchName) count as 0; the copy-guard kit has no rules.
  EXPECT_EQ(rows(), (std::vector<std::string>{"LCTUnit=None", "Finisher=None", "PunchUnit=None",
                                              "MultiFoldUnit=None", "HardDisk=Installed", "CopyGuardKit="}));
  const std::string date = saved()->getAs<cf::String>("AcquireInfoDate")->utf8();
  // CopyGuardKit has no value, and a row without one does not count as a difference, so the
  // message still reports a match.
  EXPECT_EQ(message(), "The installed options match the printer (acquired " + date + ").");
  EXPECT_EQ(iconWidth(), 0);
  EXPECT_EQ(DeviceViewEnableToAccess(&block_), 1);
  // Only options with a value are written to the preferences, so the kit has no key there at all.
  EXPECT_FALSE(saved()->get("CopyGuardKit"));
}

// Both halves begin with a successful acquisition, because only then does a missing saved() show
// that the values were removed and not just absent from the start.
TEST_F(DeviceOptions, FailureAndCancelLeaveNoAcquisition) {
  openDialog(uriOf(*a71_));
  MibCancelFlag cancel{0};
  DeviceViewRefreshOptionInfo(&block_, 0, &cancel);
  ASSERT_TRUE(saved());

  // An unreachable printer: no rows, the hint icon, no acquire button, the saved values gone.
  openDialog("lpd://127.0.0.1:" + std::to_string(SnmpAgent::freeUdpPort()) + "/q");
  EXPECT_EQ(DeviceViewEnableToAccess(&block_), 0);
  DeviceViewRefreshOptionInfo(&block_, 0, &cancel);
  EXPECT_EQ(rows()[0], "PaperFeedUnit=");
  EXPECT_EQ(message(), "The printer's information could not be acquired.");
  EXPECT_EQ(iconWidth(), 2);
  // Failure and cancel differ here: an unreachable printer disables the button, whereas a
  // cancelled refresh leaves it enabled so that the user can try again.
  EXPECT_FALSE(button_->isEnabled());
  EXPECT_FALSE(saved());

  // A cancel before the first option: nothing is acquired or shown.
  openDialog(uriOf(*a71_));
  DeviceViewRefreshOptionInfo(&block_, 0, &cancel);
  ASSERT_TRUE(saved());
  // The marker text shows that a cancelled refresh clears the message instead of leaving the
  // previous one.
  text_->setStringValue(cf::str("before").get());
  // The flag is already 1 when the refresh begins, so the cancel takes effect before the first
  // option is read.
  MibCancelFlag cancelled{1};
  DeviceViewRefreshOptionInfo(&block_, 0, &cancelled);
  EXPECT_EQ(rows()[1], "LCTUnit=");
  EXPECT_EQ(message(), "");
  EXPECT_TRUE(button_->isEnabled());
  EXPECT_FALSE(saved());
}

TEST_F(DeviceOptions, TableBuildStopsAtAnOptionWithoutRules) {
  // The edit precedes openDialog so that the session opened there reads a MIB section without
  // Finisher.
  root_.editPlist(kCustomize, [&](cf::MutableDictionary& r) {
    r.getAs<cf::MutableDictionary>("PrinterInfo")->getAs<cf::MutableDictionary>("MIB")->remove("Finisher");
  });
  openDialog(uriOf(*a71_), "Orbita_71K_3", -1);
  // The build goes through the options in row order and ends at Finisher, position 2. LCTUnit
  // before it has its entry, while PunchUnit after it has none although its own rules are still in
  // the plist.
  EXPECT_TRUE(block_.pstMibOidTbl[1]);
  EXPECT_FALSE(block_.pstMibOidTbl[2]);
  EXPECT_FALSE(block_.pstMibOidTbl[3]);
  MibCancelFlag cancel{0};
  DeviceViewRefreshOptionInfo(&block_, 0, &cancel);
  // A partly built table is still usable: the two options before the gap are acquired and
  // compared, and the others stay without a value.
  EXPECT_EQ(rows(), (std::vector<std::string>{"PaperFeedUnit=TwoTrays!", "LCTUnit=Installed!", "Finisher=",
                                              "PunchUnit=", "HardDisk="}));
  EXPECT_TRUE(button_->isEnabled());

  DeviceViewInfoBlock empty{};
  // -50 reports a block that cannot be used, whether empty or null; -1 reports a usable block
  // whose rules are missing, as with the empty dictionary below.
  EXPECT_EQ(DeviceViewCreateMibOidTable(&empty), -50);
  EXPECT_EQ(DeviceViewCreateMibOidTable(nullptr), -50);
  block_.printerInfoDict = cf::Dictionary::create();
  EXPECT_EQ(DeviceViewCreateMibOidTable(&block_), -1);
}

// The rule of one option: conditions on OIDs served by the agent or by loop-back values.
class MibRules : public DeviceOptions {
 protected:
  // entry is a position in the option's OID list, not an OID. The type is left out for numbers and
  // given as "STRING" or "OID" for text values.
  static cf::Ref<cf::Object> cond(int64_t entry, const char* op, cf::Ref<cf::Object> value, const char* type = nullptr) {
    cf::Dictionary::Map m{{"OID_Entry", num(entry)}, {"Operation", cf::str(op)}, {"Value", value}};
    if (type) m.emplace("ValueType", cf::str(type));
    return dict(std::move(m));
  }
  // name becomes the option's value when expression holds. The numbers in expression are positions
  // in conds, and the operators follow their operands.
  static cf::Ref<cf::Object> item(const char* name, std::vector<cf::Ref<cf::Object>> conds,
                                  std::vector<const char*> expression) {
    return dict({{"Name", cf::str(name)}, {"Conditions", arr(std::move(conds))}, {"Conditions2nd", strs(expression)}});
  }
  // Replaces the paper-feed unit's rules and derives its value.
  std::string derive(std::vector<const char*> oids, std::vector<cf::Ref<cf::Object>> items,
                     cf::Ref<cf::Object> debug = nullptr, bool withCancel = true) {
    cf::Dictionary::Map m{{"Enable", truth(true)}, {"OID", strs(oids)}, {"item", arr(std::move(items))}};
    if (debug) m.emplace("DEBUG", debug);
    // The dictionary holds rules for PaperFeedUnit alone, the first option, so slot 0 of the table
    // is built before the build ends with -1.
    block_.printerInfoDict = dict({{"MIB", dict({{"PaperFeedUnit", dict(std::move(m))}})}});
    DeviceViewReleaseMibOidTable(&block_);
    EXPECT_EQ(DeviceViewCreateMibOidTable(&block_), -1);  // the later options have no entry
    MibCancelFlag cancel{0};
    // The pointer leads into the table entry, so it is taken after the rebuild and is valid only
    // until the table is next released.
    const _stMibPpdDebug* d = block_.pstMibOidTbl[0] ? &block_.pstMibOidTbl[0]->debug : nullptr;
    cf::Ref<cf::String> v = deviceViewCreateOptionValueByMibArgument(cf::str("PaperFeedUnit").get(), nullptr, d,
                                                                     &block_, session(), withCancel ? &cancel : nullptr);
    return v ? v->utf8() : "<none>";
  }
  // The two conditions exclude each other, so one of the two items holds for any number: 1 gives
  // "Opt1" and 8 gives "None".
  std::vector<cf::Ref<cf::Object>> opt1OrNone() {
    return {item("Opt1", {cond(0, "IDENT_EQU", num(1))}, {"0"}), item("None", {cond(0, "IDENT_NEQU", num(1))}, {"0"})};
  }
};

TEST_F(MibRules, ExpressionsAndConditions) {
  openDialog(uriOf(*a71_));
  // Agent answers: input 3 is 3, finisher 1 is 3, finisher 3 is 8, input 5 "LCT"; 99 is unserved.
  constexpr const char* kMissing = "1.3.6.1.2.1.43.8.2.1.2.1.99";
  EXPECT_EQ(derive({kInput3}, {item("Opt1", {cond(0, "IDENT_EQU", num(3))}, {"0"})}), "Opt1");
  EXPECT_EQ(derive({kFinisher3}, opt1OrNone()), "None");
  EXPECT_EQ(derive({kMissing}, opt1OrNone()), "None");  // noSuchName reads as 0
  // Bit tests: 12 & 4, not 8 & 4.
  struct Case {
    std::vector<const char*> expression;
    int64_t a, b, c;  // values the three conditions' OIDs must have to hold
    const char* expected;
  };
  const char* kOids[] = {kInput3, kFinisher1, kFinisher3};  // answers 3, 3, 8
  // With a, b, c of 3, 4, 8 the answers 3, 3, 8 make the conditions true, false, true. The long
  // expression sets condition 0 aside, forms false OR true, takes condition 0 back and ends with
  // true AND true, giving "X". With c at 9 the OR is false and so is the whole. IDENT_NONE
  // supplies a false that IDENT_NOT turns true, whereas after 150 the result is that of negating
  // condition 0.
  const std::vector<Case> cases = {
      {{"0", "1", "IDENT_AND"}, 3, 3, 0, "X"},
      {{"0", "1", "IDENT_AND"}, 3, 4, 0, "<none>"},
      {{"0", "IDENT_PUSH", "1", "2", "IDENT_OR", "IDENT_POP", "IDENT_AND"}, 3, 4, 8, "X"},
      {{"0", "IDENT_PUSH", "1", "2", "IDENT_OR", "IDENT_POP", "IDENT_AND"}, 3, 4, 9, "<none>"},
      {{"0", "IDENT_PUSH", "1", "2", "IDENT_OR", "IDENT_POP", "IDENT_AND"}, 4, 3, 8, "<none>"},
      {{"0", "IDENT_NONE", "IDENT_NOT"}, 3, 0, 0, "X"},
      {{"0", "150", "IDENT_NOT"}, 3, 0, 0, "<none>"},
      {{"0", "IDENT_NOT"}, 4, 0, 0, "X"},
      // A condition the item lacks does not hold, and the expression goes on.
      {{"7"}, 3, 0, 0, "<none>"},
      {{"7", "IDENT_NOT"}, 3, 0, 0, "X"},
  };
  for (const Case& c : cases) {
    // The item has three conditions in each case, even where the expression names only one;
    // position 7 is therefore beyond its list.
    auto x = item("X",
                  {cond(0, "IDENT_EQU", num(c.a)), cond(1, "IDENT_EQU", num(c.b)), cond(2, "IDENT_EQU", num(c.c))},
                  c.expression);
    EXPECT_EQ(derive({kOids[0], kOids[1], kOids[2]}, {x}), c.expected) << c.expression.size() << " " << c.b << c.c;
  }
  // IDENT_AND with 4 holds for 12, not for 8; strings and OIDs compare byte for byte.
  auto bits = [](int64_t v) { return dict({{"Values", arr({num(v)})}, {"LoopBackEnable", truth(true)}}); };
  auto bit4 = std::vector<cf::Ref<cf::Object>>{item("Bit", {cond(0, "IDENT_AND", num(4))}, {"0"})};
  // 12 & 4 is 4, so the condition holds. The agent's own answer of 3 has no such bit, so "Bit" can
  // only come from the loop-back value; 8 & 4 is 0 and fails.
  EXPECT_EQ(derive({kInput3}, bit4, bits(12)), "Bit");
  EXPECT_EQ(derive({kInput3}, bit4, bits(8)), "<none>");
  EXPECT_EQ(derive({kInputName5}, {item("L", {cond(0, "IDENT_EQU", cf::str("LCT"), "STRING")}, {"0"})}), "L");
  EXPECT_EQ(derive({kInputName5}, {item("L", {cond(0, "IDENT_NEQU", cf::str("LCT"), "STRING")}, {"0"})}), "<none>");
  EXPECT_EQ(derive({kDeviceType2}, {item("D", {cond(0, "IDENT_EQU", cf::str("1.3.6.1.2.1.25.3.1.6"), "OID")}, {"0"})}),
            "D");
  // Without a cancel flag nothing is asked; loop-back values still answer.
  EXPECT_EQ(derive({kInput3}, {item("Opt1", {cond(0, "IDENT_EQU", num(3))}, {"0"})}, nullptr, false), "<none>");
  EXPECT_EQ(derive({kInput3}, opt1OrNone(), bits(1), false), "Opt1");
}

TEST_F(MibRules, TraceGoesToTheSystemLog) {
  openDialog(uriOf(*a71_));
  std::vector<std::string> lines;
  // Set after openDialog so that the list holds only what derive() logs; the comparison below is
  // for the complete list.
  sys::setLogSink([&](const std::string& l) { lines.push_back(l); });
  auto debug = dict({{"Values", arr({num(1), num(0)})},
                     {"LoopBackEnable", truth(true)},
                     {"DispEnable", truth(true)}});
  EXPECT_EQ(derive({kInput3, kInput4},
                   {item("Opt1", {cond(0, "IDENT_EQU", num(1)), cond(1, "IDENT_EQU", num(1))},
                         {"0", "IDENT_PUSH", "1", "IDENT_POP", "IDENT_OR", "IDENT_NOT", "IDENT_NOT"})},
                   debug, false),
            "Opt1");
  for (auto& l : lines)
    if (!l.empty() && l.back() == '\n') l.pop_back();
  // The brackets show the current result and the operand before it. Value 1 makes condition 0
  // true; PUSH puts it aside, GET 1 brings in a false, and POP returns the true as second operand,
  // so OR gives true. The two NOTs turn it to false and back, which leaves "Opt1". Spacing counts
  // in the comparison.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Mib Conditions2nd: Get [PaperFeedUnit] Option(From plist)-----------------",
                       "Mib Conditions2nd:item 0- 0.GET  0 [True /False] <-",
                       "Mib Conditions2nd:item 0- 1.PUSH   [True /False] <-push",
                       "Mib Conditions2nd:item 0- 2.GET  1 [False/False] <-",
                       "Mib Conditions2nd:item 0- 3.POP   [False/True ] <-pop",
                       "Mib Conditions2nd:item 0- 4.OR     [True /True ] <-",
                       "Mib Conditions2nd:item 0- 5.NOT   [False/True ] <-",
                       "Mib Conditions2nd:item 0- 6.NOT   [True /True ] <-",
                       "Mib Conditions2nd: (Opt1) --------------------------",
                   }));
}

}  // namespace
