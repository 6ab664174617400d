// A pane of every option of a PPD under full constraint updates, checked against libcups: after
// each change, an item is greyed out exactly when cupsGetConflicts says choosing it conflicts,
// and no conflicting pair is left marked. On the sample PPD (with constraints without a choice
// added) and, when openprinting-ppds is installed, on a real PPD of 9,286 constraints.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../core/frame_fixture.h"
#include "constraints/constraint_explain.h"
#include "constraints/ppd_option_pane.h"
#include "controls/control_enable.h"
#include "controls/control_values.h"
#include "printcore/cups_ppd.h"
#include "store/ticket.h"

namespace {

class ConstraintEngine : public zttest::FrameTest {
 protected:
  void TearDown() override {
    pane_.reset();
    FrameTest::TearDown();
  }
  // Opens the 74K-3 queue with its PPD replaced by text.
  void openWith(const std::string& ppdText) {
    root_.write("/etc/cups/ppd/Orbita_74K_3.ppd", ppdText);
    open("Orbita_74K_3");
    ASSERT_EQ(GetPPDReference(session(), &ppd_), 0);
    pane_ = PPDOptionPane::create(session());
    ASSERT_TRUE(pane_);
  }
  std::string samplePPD(const std::string& extra) {
    return root_.read("/etc/cups/ppd/Orbita_71K_3.ppd") + extra;
  }
  void update() { (void)CstRunFullUpdate(pane_->refs(), session(), false); }
  std::string ticket(const char* key) {
    cf::String* value = nullptr;
    if (PDECustomGetJobTicketPPDDict(session(), cf::str(key).get(), &value) != 0 || !value) return "<none>";
    return value->utf8();
  }
  bool itemEnabled(const char* key, const char* choice) {
    int32_t id = pane_->controlID(key);
    const PDEControlData* r = PDEControlDataGetByID(pane_->table(), id);
    for (int32_t i = 1; r && i <= PDEControlDataItemGetCount(r); ++i)
      if (pane_->itemChoice(id, i) == choice) return PDEControlDataItemIsEnabled(r, i);
    ADD_FAILURE() << key << "/" << choice << " not in the pane";
    return false;
  }

  // Every item of every menu against cupsGetConflicts; the first few differences.
  std::string differences() {
    std::string out;
    int shown = 0;
    for (const std::string& key : pane_->keywords()) {
      int32_t id = pane_->controlID(key);
      const PDEControlData* r = PDEControlDataGetByID(pane_->table(), id);
      for (int32_t i = 1; i <= PDEControlDataItemGetCount(r); ++i) {
        std::string choice = pane_->itemChoice(id, i);
        cups_option_t* opts = nullptr;
        int n = cupsGetConflicts(ppd_, key.c_str(), choice.c_str(), &opts);
        cupsFreeOptions(n, opts);
        bool greyed = !PDEControlDataItemIsEnabled(r, i);
        if (greyed != (n > 0) && shown++ < 5)
          out += " " + key + "/" + choice + (greyed ? " greyed, libcups accepts it;" : " enabled, libcups: conflict;");
      }
    }
    return out;
  }

  // Disabled items without a recorded reason.
  std::string unexplained() {
    std::string out;
    for (const std::string& key : pane_->keywords()) {
      int32_t id = pane_->controlID(key);
      const PDEControlData* r = PDEControlDataGetByID(pane_->table(), id);
      for (int32_t i = 1; i <= PDEControlDataItemGetCount(r); ++i)
        if (!PDEControlDataItemIsEnabled(r, i) &&
            CstExplainControl(pane_->table(), id, i).source == ConstraintReason::Source::None)
          out += " " + key + "/" + pane_->itemChoice(id, i);
    }
    return out;
  }

  // The user picks enabled items one after the other (every step-th of all items); after each
  // full update the pane agrees with libcups.
  void walk(int step) {
    update();
    EXPECT_EQ(differences(), "") << "initial state";
    int n = 0;
    for (const std::string& key : pane_->keywords()) {
      int32_t id = pane_->controlID(key);
      const PDEControlData* r = PDEControlDataGetByID(pane_->table(), id);
      for (int32_t i = 1; i <= PDEControlDataItemGetCount(r); ++i) {
        if (n++ % step != 0 || !PDEControlDataItemIsEnabled(r, i)) continue;
        std::string choice = pane_->itemChoice(id, i);
        ASSERT_TRUE(pane_->choose(key, choice));
        update();
        EXPECT_EQ(differences(), "") << "after choosing " << key << " " << choice;
        EXPECT_EQ(unexplained(), "") << "after choosing " << key << " " << choice;
        EXPECT_EQ(ppdConflicts(ppd_), 0) << "after choosing " << key << " " << choice;
      }
    }
  }

  ppd_file_t* ppd_ = nullptr;
  std::unique_ptr<PPDOptionPane> pane_;
};

// Constraints without a choice, in both orders: every choice but None/Off/False is covered. The
// last two are written one way only; libcups reads them both ways.
const char* const kEmptyChoices =
    "*UIConstraints: *HardDisk None *OutputMethod\n"
    "*UIConstraints: *OutputMethod *HardDisk None\n"
    "*UIConstraints: *StapleSet True *Fold\n"
    "*UIConstraints: *Fold *StapleSet True\n"
    "*UIConstraints: *ZTMediaColor Blue *Prepunched True\n"
    "*UIConstraints: *Prepunched *ZTMediaColor Gray\n";

TEST_F(ConstraintEngine, SamplePPDAgreesWithLibcups) {
  openWith(samplePPD(kEmptyChoices));
  walk(1);
}

TEST_F(ConstraintEngine, AnEmptyChoiceCoversAllButTheNeutralChoices) {
  openWith(samplePPD(kEmptyChoices));
  ASSERT_TRUE(pane_->choose("HardDisk", "Installed"));
  ASSERT_TRUE(pane_->choose("OutputMethod", "Store"));
  ASSERT_TRUE(pane_->choose("HardDisk", "None"));  // OutputMethod Store now conflicts
  update();
  // The menu leaves the conflicting choice for the one the constraint does not cover.
  EXPECT_EQ(ticket("OutputMethod"), "Off");
  EXPECT_TRUE(itemEnabled("OutputMethod", "Off"));
  EXPECT_FALSE(itemEnabled("OutputMethod", "Secure"));
  EXPECT_EQ(ppdConflicts(ppd_), 0);

  // The other order: a fold (any but None) greys out stapling.
  ASSERT_TRUE(pane_->choose("Fold", "HalfFold"));
  update();
  EXPECT_FALSE(itemEnabled("StapleSet", "True"));
  EXPECT_TRUE(itemEnabled("StapleSet", "False"));
  EXPECT_FALSE(itemEnabled("Fold", "Stitch") && ticket("StapleSet") == "True");
}

// A control left with no choice outside the conflict: the option the pane does not show gives way
// in the ticket, so no disabled control keeps a conflicting pair.
TEST_F(ConstraintEngine, TheOptionOffThePaneGivesWayWhenTheControlCannot) {
  root_.write("/etc/cups/ppd/Orbita_74K_3.ppd", samplePPD("*UIConstraints: *HardDisk None *ZTDuplex\n"));
  open("Orbita_74K_3");
  ASSERT_EQ(GetPPDReference(session(), &ppd_), 0);
  const std::vector<std::string> only = {"ZTDuplex"};
  pane_ = PPDOptionPane::create(session(), &only);
  ASSERT_TRUE(pane_);
  ASSERT_TRUE(ppdIsMarked(ppd_, "HardDisk", "None"));
  update();
  EXPECT_EQ(ticket("HardDisk"), "Installed");
  EXPECT_EQ(ppdConflicts(ppd_), 0);
  std::vector<ConstraintExplanation> all = CstExplanationsCopy(pane_->table());
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const ConstraintExplanation& e) {
    return e.line() == "changed HardDisk=Installed: PPD constraint *HardDisk None *ZTDuplex";
  }));
}

TEST_F(ConstraintEngine, UpdatesExplainWhatTheyDisabledAndChanged) {
  openWith(samplePPD(""));
  ASSERT_TRUE(pane_->choose("ZTDuplex", "Double"));
  ASSERT_TRUE(pane_->choose("PageSize", "Env10"));
  update();
  int32_t duplex = pane_->controlID("ZTDuplex");
  cf::Ref<cf::String> why = CopyConstraintExplanationString(pane_->table(), duplex, 2);
  ASSERT_TRUE(why);
  EXPECT_EQ(why->utf8(), "PPD constraint *PageSize Env10 *ZTDuplex Double");
  EXPECT_FALSE(CopyConstraintExplanationString(pane_->table(), duplex, 1));  // Single is free

  std::vector<std::string> lines;
  for (const ConstraintExplanation& e : CstExplanationsCopy(pane_->table())) lines.push_back(e.line());
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("disabled ZTDuplex/Double: PPD constraint *PageSize Env10 *ZTDuplex Double"));
  EXPECT_TRUE(has("changed ZTDuplex: PPD constraint *PageSize Env10 *ZTDuplex Double"));
  EXPECT_TRUE(has("disabled ZTDuplex/Booklet: PPD constraint *PageSize Env10 *ZTDuplex Booklet"));

  // The next update starts over: nothing is greyed out for a reason that no longer holds.
  ASSERT_TRUE(pane_->choose("PageSize", "A4"));
  update();
  EXPECT_FALSE(CopyConstraintExplanationString(pane_->table(), duplex, 2));
}

// What the people who print read: the other setting by the names the dialog shows, while the
// developer's text stays as it is.
TEST_F(ConstraintEngine, ExplanationsForTheHintAreaNameTheOtherSettingAsShown) {
  openWith(samplePPD(kEmptyChoices));
  struct Case {
    std::vector<std::pair<const char*, const char*>> choices;
    const char* key;
    const char* choice;
    const char* developer;
    const char* shown;
  } cases[] = {
      {{{"ZTDuplex", "Double"}, {"PageSize", "Env10"}}, "ZTDuplex", "Double",
       "PPD constraint *PageSize Env10 *ZTDuplex Double", "Not available with Paper Size: Envelope #10."},
      // A constraint without a choice names the choice that holds; either side can be the one tried.
      {{{"ZTDuplex", "Single"}, {"HardDisk", "None"}}, "OutputMethod", "Store",
       "PPD constraint *HardDisk None *OutputMethod Store", "Not available with Hard Disk: Not Installed."},
      {{{"HardDisk", "Installed"}, {"OutputMethod", "Store"}}, "HardDisk", "None",
       "PPD constraint *HardDisk None *OutputMethod Store", "Not available with Output Method: Save in User Box."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    for (auto [key, choice] : c.choices) ASSERT_TRUE(pane_->choose(key, choice)) << key;
    update();
    int32_t id = pane_->controlID(c.key);
    int32_t item = 0;
    for (int32_t i = 1; i <= PDEControlDataItemGetCount(PDEControlDataGetByID(pane_->table(), id)); ++i)
      if (pane_->itemChoice(id, i) == c.choice) item = i;
    ASSERT_GT(item, 0);
    ASSERT_FALSE(itemEnabled(c.key, c.choice));
    cf::Ref<cf::String> developer = CopyConstraintExplanationString(pane_->table(), id, item);
    cf::Ref<cf::String> shown = CopyConstraintExplanationDisplayString(pane_->table(), ppd_, session(), id, item);
    ASSERT_TRUE(developer && shown);
    EXPECT_EQ(developer->utf8(), c.developer);
    EXPECT_EQ(shown->utf8(), c.shown);
  }
  // Nothing recorded, nothing shown.
  ASSERT_TRUE(pane_->choose("OutputMethod", "Off"));
  update();
  int32_t disk = pane_->controlID("HardDisk");
  EXPECT_FALSE(CopyConstraintExplanationDisplayString(pane_->table(), ppd_, session(), disk, 1));
}

#ifdef ZT_REAL_PPD
TEST_F(ConstraintEngine, RealPPDWithThousandsOfConstraintsAgreesWithLibcups) {
  std::ifstream in(ZT_REAL_PPD);
  if (!in) GTEST_SKIP() << ZT_REAL_PPD << " was not extracted (openprinting-ppds missing)";
  std::stringstream text;
  text << in.rdbuf();
  openWith(text.str());
  ASSERT_GT(ppd_->num_consts, 4096);
  walk(151);
}
#endif

}  // namespace
