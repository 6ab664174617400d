/*
 * Checks how ticket entries, host print settings and PPD defaults turn into the small integer
 * codes and block fields that the preview works with. Single getters are called directly on the
 * session, first in a table with a newly opened dialog per case, then in tests for missing values,
 * binding edges and host layout. The later tests use fill() to read the whole block at once and
 * look at flags, icon procs and paper names. A test has to call open() before it uses the session
 * or fill().
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/core_context.h"
#include "ppd/ppd_lookup.h"
#include "preview/paper_view.h"
#include "preview/preview_state.h"
#include "preview/setting_icons.h"
#include "preview_fixture.h"
#include "sys/system.h"

namespace {

using Getter = int32_t (*)(ZTSession*, int32_t*);
using Entries = std::vector<std::pair<const char*, const char*>>;

// One getter call: the entries are put into the ticket, then the code the getter writes is
// compared with the expected one.
struct ChoiceCase {
  const char* what;
  // The getters share one signature, so a single loop can run them.
  Getter getter;
  // Left empty, it shows what the getter gives from the PPD default or for an absent option.
  Entries ticket;
  int32_t expected;
};

// Leaves opening the dialog to each test, so that a test can edit the PPD beforehand, and restores
// the system version that some tests change.
class PreviewStateTest : public zttest::PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    version_ = sys::systemVersion();
  }
  void TearDown() override {
    sys::setSystemVersion(version_);
    PreviewTest::TearDown();
  }
  // Initialises the context's block and reads the current settings into it. The pointer is the
  // same on each call for one context, so a later call overwrites what an earlier result showed.
  // It uses EXPECT because the fatal ASSERT macros need a function that returns void.
  PaperViewInfoBlock* fill() {
    PaperViewInfoBlock* b = &ctx_->coreContext.paperView;
    EXPECT_EQ(PaperViewInitializeArgument(b, session()), 0);
    EXPECT_EQ(GetPaperViewInfo(b), 0);
    return b;
  }
  uint32_t version_ = 0;
};

// Some getters look at two entries in order. GetJimonModeHideOption stops at "Off" with 0, but
// "Auto" matches nothing, so it goes on to CopyProtectOption, where PasswordCopy gives 5. GetFold
// looks at the centre staple before the fold, so CenterStaple gives 1 even with ZFold1 set.
TEST_F(PreviewStateTest, ChoicesMapTicketValuesAndFallBackToThePPDDefault) {
  const ChoiceCase cases[] = {
      {"booklet without ticket binding is left", GetBookletType, {{"ZTDuplex", "Booklet"}}, 4},
      {"booklet bound at the top", GetBookletType, {{"ZTDuplex", "Booklet"}, {"Binding", "TopBinding"}}, 1},
      {"booklet bound right", GetBookletType, {{"ZTDuplex", "Booklet"}, {"Binding", "RightBinding"}}, 3},
      {"downward booklet", GetBookletType, {{"ZTDuplex", "BookletD"}}, 2},
      {"one-sided is no booklet", GetBookletType, {}, 0},
      {"poster 3x3", GetPosterType, {{"Combination", "3x3"}}, 3},
      {"2-in-1 is no poster", GetPosterType, {{"Combination", "2in1"}}, 0},
      {"repeat reversed left", Get2in1Type, {{"Combination", "2repeatreL"}}, 3},
      {"two-sided", GetDuplexType, {{"ZTDuplex", "Double"}}, 1},
      {"right binding", GetBindPosition, {{"Binding", "RightBinding"}}, 1},
      {"three holes", GetPunchOption, {{"PunchOption", "3holes"}}, 2},
      {"PPD default punching", GetPunchOption, {}, 1},
      {"two staples", GetStapleOption, {{"StapleOption", "2Staples"}}, 3},
      {"output method wait", GetOutputMethod, {{"OutputMethod", "Wait"}}, 4},
      {"centre staple wins over fold", GetFold, {{"StapleOption", "CenterStaple"}, {"Fold", "ZFold1"}}, 1},
      {"half fold by selection", GetFold, {{"Fold", "HFoldSelect"}}, 5},
      {"tri fold", GetFold, {{"Fold", "TriFold"}}, 6},
      {"photo", GetOriginalImageType, {{"OriginalImageType", "Photo"}}, 4},
      {"keywords are case-sensitive", GetOriginalImageType, {{"OriginalImageType", "photo"}}, -1},
      {"PPD default image type", GetOriginalImageType, {}, 0},
      {"authentication on", GetAuthentication, {{"ZTAuthentication", "True"}}, 1},
      {"authentication any other value", GetAuthentication, {{"ZTAuthentication", "true"}}, 0},
      {"account tracking from the PPD", GetAccountTrack, {}, 0},
      {"copy protection on", GetCopyProtect, {{"CopyProtectSet", "True"}}, 1},
      {"hide option off ignores copy mode", GetJimonModeHideOption,
       {{"JimonModeHideOption", "Off"}, {"CopyProtectOption", "PasswordCopy"}}, 0},
      {"unmatched hide option falls to copy mode", GetJimonModeHideOption,
       {{"JimonModeHideOption", "Auto"}, {"CopyProtectOption", "PasswordCopy"}}, 5},
      {"stamp repeat", GetJimonModeHideOption, {{"JimonModeHideOption", "x"}, {"CopyProtectOption", "StampRepeat"}}, 7},
      {"fixed colour", GetSelectColor, {{"SelectColor", "ColorFixed"}}, 0},
      {"grey scale", GetSelectColor, {{"SelectColor", "Gray"}}, 2},
      {"PPD default colour", GetSelectColor, {}, 1},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    for (const auto& [key, value] : c.ticket) ticket(key, value);
    // No case expects 99, so an output the getter never wrote shows up as a failure.
    int32_t out = 99;
    // Only the output counts here; return codes are checked in the tests below.
    c.getter(session(), &out);
    EXPECT_EQ(out, c.expected);
    // Dropped so that the next case opens with a new ticket and none of these entries.
    dialog_.reset();
  }
}

// With TopBinding as the PPD default and no Binding entry in the ticket, the booklet type stays 4
// (left), while GetBindPosition does take the default and gives 2 (top). TopBinding in the ticket
// itself would make the booklet type 1.
TEST_F(PreviewStateTest, BookletBindingIgnoresThePPDDefault) {
  // Has to come before open(), so that the dialog starts from the changed PPD.
  root_.replaceLine(zttest::kQueue71, "*DefaultBinding:", "*DefaultBinding: TopBinding");
  open();
  ticket("ZTDuplex", "Booklet");
  int32_t out = 0;
  EXPECT_EQ(GetBookletType(session(), &out), 0);
  EXPECT_EQ(out, 4);
  EXPECT_EQ(GetBindPosition(session(), &out), 0);
  EXPECT_EQ(out, 2);
}

TEST_F(PreviewStateTest, MissingArgumentsAndMissingOptions) {
  open();
  int32_t out = 7;
  EXPECT_EQ(GetFold(nullptr, &out), -50);
  EXPECT_EQ(GetFold(session(), nullptr), -50);
  // Starts with a value to show that a failing mMarkedChoice clears its output and does not leave
  // the old string behind.
  cf::Ref<cf::String> value = cf::str("x");
  EXPECT_EQ(mMarkedChoice(session(), nullptr, &value), -50);
  EXPECT_FALSE(value);
  // An unknown option answers -1, unlike the -50 for a missing argument.
  EXPECT_EQ(mMarkedChoice(session(), cf::str("NoSuchOption").get(), &value), -1);
  EXPECT_FALSE(value);
  // Neither ticket nor PPD: the absent result and -1.
  EXPECT_EQ(GetJimonModeHideOption(session(), &out), 0);
  ticket("JimonModeHideOption", "Auto");
  ticket("CopyProtectOption", "Unknown");
  // The status is 0 although neither entry matched, so a caller has to look for -1 in the output
  // to notice it.
  EXPECT_EQ(GetJimonModeHideOption(session(), &out), 0);
  EXPECT_EQ(out, -1);
}

// Long binds at the top (2) when the sheet is turned and at the left (0) when it is not; Short
// does the opposite. Portrait with 1 x 2 pages is turned, so Long gives 2. Reverse portrait with 3
// x 2 pages is turned as well, so Short gives 0.
TEST_F(PreviewStateTest, LongAndShortEdgeBindingFollowOrientationAndPagesPerSheet) {
  struct Case {
    const char* binding;
    pc::PMOrientation orientation;
    // Only the product matters for the expected edge: 3 x 2 is 6 pages per sheet.
    int32_t rows, columns;
    int32_t expected;
  } cases[] = {
      {"Long", pc::kPMPortrait, 1, 2, 2},       {"Long", pc::kPMPortrait, 2, 2, 0},
      {"Long", pc::kPMLandscape, 1, 1, 2},      {"Long", pc::kPMReverseLandscape, 2, 3, 0},
      {"Short", pc::kPMPortrait, 1, 1, 2},      {"Short", pc::kPMReversePortrait, 3, 2, 0},
      {"Short", pc::kPMLandscape, 1, 2, 2},     {"Short", pc::kPMLandscape, 3, 3, 0},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.binding) + " " + std::to_string(c.orientation) + " " +
                 std::to_string(c.rows * c.columns));
    // The dialog is shared by the cases, so each one sets binding, orientation and layout anew.
    ticket("Binding", c.binding);
    ASSERT_TRUE(dialog_->setOrientation(c.orientation));
    layout(c.rows, c.columns);
    int32_t out = -1;
    EXPECT_EQ(GetBindPosition(session(), &out), 0);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(PreviewStateTest, HostLayoutSettings) {
  open();
  int32_t out = 0;
  // Layout on with rows but no columns: the rows alone, and the columns read's failure.
  flag("com.apple.print.PrintSettings.PMLayoutNUp", true);
  number("com.apple.print.PrintSettings.PMLayoutRows", 2);
  // The output is usable even though the call fails, so a non-zero status does not mean that
  // nothing was written.
  EXPECT_NE(GetNupFaces(session(), &out), 0);
  EXPECT_EQ(out, 2);
  // Reading the block as a whole still succeeds; the failed column read shows only in bNup, which
  // stays false beside a count of 2.
  PaperViewInfoBlock* b = fill();
  EXPECT_EQ(b->iNupFaces, 2);
  EXPECT_FALSE(b->bNup);

  layout(2, 3);
  EXPECT_EQ(GetNupFaces(session(), &out), 0);
  EXPECT_EQ(out, 6);
  // Rows and columns are still stored as 2 and 3, but with the layout switched off they no longer
  // count.
  flag("com.apple.print.PrintSettings.PMLayoutNUp", false);
  EXPECT_EQ(GetNupFaces(session(), &out), 0);
  EXPECT_EQ(out, 1);

  EXPECT_NE(GetNupLayout(session(), &out), 0);
  EXPECT_EQ(out, 1);
  // The direction is passed through as it is stored, even while the layout flag is off.
  number("com.apple.print.PrintSettings.PMLayoutDirection", 5);
  EXPECT_EQ(GetNupLayout(session(), &out), 0);
  EXPECT_EQ(out, 5);

  // A marker to show that GetBorderType leaves its output alone while PMBorder is not set,
  // although a type is stored.
  out = 42;
  number("com.apple.print.PrintSettings.PMBorderType", 2);
  EXPECT_EQ(GetBorderType(session(), &out), -1);
  EXPECT_EQ(out, 42);
  flag("com.apple.print.PrintSettings.PMBorder", true);
  EXPECT_EQ(GetBorderType(session(), &out), 0);
  EXPECT_EQ(out, 2);

  // Without print settings the three leave the value alone and answer 0.
  dialog_->callback()->setOffersSettings(false);
  out = 42;
  EXPECT_EQ(GetNupFaces(session(), &out), 0);
  EXPECT_EQ(GetNupLayout(session(), &out), 0);
  EXPECT_EQ(GetBorderType(session(), &out), 0);
  EXPECT_EQ(out, 42);
}

TEST_F(PreviewStateTest, BlockFlagsCopiesAndFreeIconSlots) {
  open();
  ticket("FormEnable", "True");
  ticket("PunchSet", "True");
  ticket("ZTDuplex", "Double");
  // Combination serves both posters and 2-in-1; 4x4 sets the poster fields and leaves b2in1 off.
  ticket("Combination", "4x4");
  number("com.apple.print.PrintSettings.PMCopies", 3);
  PaperViewInfoBlock* b = fill();
  EXPECT_TRUE(b->bForm);
  EXPECT_FALSE(b->bWMark);
  EXPECT_TRUE(b->bFuncForm);
  EXPECT_FALSE(b->bFuncWMark);
  EXPECT_TRUE(b->bPunch);
  EXPECT_FALSE(b->bStaple);
  EXPECT_TRUE(b->bDuplex);
  EXPECT_TRUE(b->bPoster);
  EXPECT_EQ(b->iPoster, 4);
  EXPECT_FALSE(b->b2in1);
  EXPECT_EQ(b->iNumOfCopies, 3);
  EXPECT_TRUE(b->bNumOfCopies);
  EXPECT_TRUE(b->bNup);
  // The sample PPD offers 2-in-1: slot 2 shows it, slot 3 the form (no fold in the ticket).
  EXPECT_TRUE(b->bFunc2in1);
  EXPECT_FALSE(b->bFuncFold);
  EXPECT_EQ(b->procSettingIconName1, &GetIconName2in1);
  EXPECT_EQ(b->procSettingIconName2, &GetIconNameForm);
  // Even "None" counts as a fold entry: its presence makes the fold available, and the fold then
  // takes slot 3 from the form.
  ticket("Fold", "None");
  // The icon procs are chosen while the block is filled, so the new entry shows only after another
  // fill.
  b = fill();
  EXPECT_EQ(b->procSettingIconName2, &GetIconNameFold);
}

// 2-in-1 has first claim on slot 2 and fold on slot 3; WMark and form share what is left. With one
// slot free and both present they take the combined icon, with two free they get one each, and
// with none free they are not shown.
TEST_F(PreviewStateTest, FreeSlotChoice) {
  struct Case {
    bool twoInOne, fold, wmark, form;
    SettingIconNameProc slot2, slot3;
  } cases[] = {
      {true, true, true, true, GetIconName2in1, GetIconNameFold},
      {true, false, true, true, GetIconName2in1, GetIconNameWMarkForm},
      {true, false, false, false, GetIconName2in1, nullptr},
      {false, true, true, true, GetIconNameWMarkForm, GetIconNameFold},
      {false, true, false, true, GetIconNameForm, GetIconNameFold},
      {false, false, true, true, GetIconNameWMark, GetIconNameForm},
      {false, false, true, false, GetIconNameWMark, nullptr},
      {false, false, false, true, GetIconNameForm, nullptr},
      {false, false, false, false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.twoInOne << c.fold << c.wmark << c.form);
    // Both functions decide from these four flags alone, so a zeroed block without a session is
    // enough.
    PaperViewInfoBlock b{};
    b.bFunc2in1 = c.twoInOne;
    b.bFuncFold = c.fold;
    b.bFuncWMark = c.wmark;
    b.bFuncForm = c.form;
    EXPECT_EQ(GetSettingProc1(&b), c.slot2);
    EXPECT_EQ(GetSettingProc2(&b), c.slot3);
  }
  PaperViewInfoBlock b{};
  // 5 is the code that GetFold gives for HFoldSelect.
  b.iFold = 5;
  auto path = cf::MutableString::create();
  int32_t code = 0;
  EXPECT_TRUE(GetIconNameFold(&b, path.get(), &code));
  EXPECT_EQ(path->utf8(), "Fold/Half_Fold");
  EXPECT_EQ(code, ZTIconCode(0x5E));
  b.iOrient = 1;
  b.i2in1 = 3;
  // A new string, so that nothing of the fold icon's name is left in it.
  path = cf::MutableString::create();
  EXPECT_TRUE(GetIconName2in1(&b, path.get(), &code));
  // Type 3 is what Get2in1Type gives for 2repeatreL. The name has H although iOrient is 1, since
  // two pages on a portrait sheet turn it.
  EXPECT_EQ(path->utf8(), "Combination/Combination_H_2RepeatReversalL");
}

// Takes three papers through fill() alone, without PaperViewUpdate, so the names are still in the
// block to be compared.
TEST_F(PreviewStateTest, PaperNames) {
  open();
  // A paper the PPD does not list, beyond its custom limits, on a 10.5 host without scaling.
  sys::setSystemVersion(0x1050);
  auto paper = pc::Paper::create("Huge", "Huge", 2000, 5000);
  dialog_->pageFormat()->setPaper(paper);
  dialog_->printSettings()->setPageFormat(*pc::PageFormat::create(pc::kPMPortrait, paper));
  PaperViewInfoBlock* b = fill();
  EXPECT_EQ(b->srcPaperName->utf8(), "Huge");
  // The output cannot be the unlisted paper, so the target shows A4 instead.
  EXPECT_EQ(b->dstPaperName->utf8(), "A4");

  // A PPD size shows its display name on both sides.
  ASSERT_TRUE(dialog_->setDocumentPaper("Letter"));
  b = fill();
  // The expected name comes from the same PPD lookup, so the test does not depend on how the PPD
  // words it.
  EXPECT_EQ(b->srcPaperName->utf8(), PDECustomGetPPDAliasItem(cf::str("PageSize").get(), cf::str("Letter").get(),
                                                              dialog_->ppd(), session())->utf8());
  // Compares the pointers: both sides share one string object, not two equal ones.
  EXPECT_EQ(b->dstPaperName.get(), b->srcPaperName.get());

  // Before 10.4 the output name stays unknown and an unknown paper shows the PPD default.
  sys::setSystemVersion(0x1039);
  // Set again because the Letter step above replaced the large paper.
  dialog_->pageFormat()->setPaper(paper);
  dialog_->printSettings()->setPageFormat(*pc::PageFormat::create(pc::kPMPortrait, paper));
  b = fill();
  EXPECT_EQ(b->srcPaperName->utf8(), "A4");
  EXPECT_EQ(b->dstPaperName->utf8(), "(Unknown Paper)");
}

}  // namespace
