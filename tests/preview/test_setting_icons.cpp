/*
 * Checks how the state in a PaperViewInfoBlock becomes the row of setting icons in the print
 * preview. The SettingIcons tests call the procs in iconDef directly on a hand-filled block,
 * compare the icon names they build and look for the matching files in the driver's source tree.
 * The IconViewTest tests go one level up: IconViewUpdate stores the full paths in the block and
 * loads changed images into real views found through an IconViewTable. One slot numbering links
 * the rows of iconDef, the stored paths and the views.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "graphics/image.h"
#include "preview/icon_view.h"
#include "preview/paper_view.h"
#include "preview/setting_icons.h"
#include "preview_fixture.h"
#include "ui/image_view.h"
#include "ui/text_field.h"

namespace {

// The slot's icon below pv/ without ".icns", "" when the slot shows none; the code beside it.
std::string iconName(PaperViewInfoBlock& b, int row, int32_t* code = nullptr) {
  // The proc extends the string it is handed, so the path must start as the row's folder. If it
  // returns true but finds no name, only the start is left, as in "CopyProtect/".
  auto path = cf::MutableString::create(iconDef[row].folder);
  int32_t slot = -1, c = 0;
  bool shown = iconDef[row].proc(&b, path.get(), &slot, &c);
  EXPECT_EQ(slot, row);
  if (code) *code = c;
  return shown ? path->utf8() : "";
}

// The state GetPaperViewInfo leaves for a plain portrait sheet without the optional settings.
void plain(PaperViewInfoBlock& b) {
  // Zeroing a block is not enough: 0 means present but off, -1 means not set. With iCopyProtect 0
  // the slot shows CP_off, with -1 it shows nothing.
  b.iOrient = 1;
  b.iNupFaces = 1;
  b.iColor = 1;
  b.iAuthentication = -1;
  b.iAccountTrack = -1;
  b.iCopyProtect = -1;
}

// Positions in iconDef, which also index cfIconFileName and icons_, so inserting a slot shifts
// everything after it in all three.
enum { kLayout, kJob, kSetting1, kSetting2, kQuality, kAuth, kAccount, kCopy };

// An n-up name depends on page count, direction and orientation together. Four pages with layout 5
// give DownwardfromUpperLeft in portrait and its H_ variant in landscape; with six pages it is
// portrait that takes the H_ variant. Two pages use names such as RtoL and TtoB.
TEST(SettingIcons, NamesFollowTheState) {
  struct Case {
    const char* what;
    void (*set)(PaperViewInfoBlock&);
    int row;
    // Empty means the slot must be hidden. An ending in "_" or "/" means the slot is shown
    // although the value has no icon of its own.
    const char* name;
    uint8_t code;  // 0: not checked
  } cases[] = {
      {"1 page per sheet", [](PaperViewInfoBlock& b) { b.bNup = 1; }, kLayout, "", 0},
      {"n-up off", [](PaperViewInfoBlock& b) { b.iNupFaces = 4, b.iNupLayout = 1; }, kLayout, "", 0},
      {"4-up downward portrait", [](PaperViewInfoBlock& b) { b.bNup = 1, b.iNupFaces = 4, b.iNupLayout = 5; },
       kLayout, "Layout/PageLayout_DownwardfromUpperLeft", 0x4B},
      {"4-up downward landscape",
       [](PaperViewInfoBlock& b) { b.bNup = 1, b.iNupFaces = 4, b.iNupLayout = 5, b.iOrient = 2; }, kLayout,
       "Layout/PageLayout_H_DownwardfromUpperLeft", 0x4F},
      {"6-up sideways portrait", [](PaperViewInfoBlock& b) { b.bNup = 1, b.iNupFaces = 6, b.iNupLayout = 1; },
       kLayout, "Layout/PageLayout_H_SidewaysfromUpperLeft", 0x4D},
      {"6-up from upper right, reverse landscape",
       [](PaperViewInfoBlock& b) { b.bNup = 1, b.iNupFaces = 6, b.iNupLayout = 3, b.iOrient = 4; }, kLayout,
       "Layout/PageLayout_SidewaysfromUpperRight", 0x4A},
      {"2-up right to left", [](PaperViewInfoBlock& b) { b.bNup = 1, b.iNupFaces = 2, b.iNupLayout = 6; }, kLayout,
       "Layout/PageLayout_RtoL", 0x48},
      {"2-up landscape", [](PaperViewInfoBlock& b) { b.bNup = 1, b.iNupFaces = 2, b.iNupLayout = 3, b.iOrient = 2; },
       kLayout, "Layout/PageLayout_TtoB", 0x46},
      {"2-up unknown direction still shown",
       [](PaperViewInfoBlock& b) { b.bNup = 1, b.iNupFaces = 2, b.iNupLayout = 2; }, kLayout, "Layout/PageLayout_", 0},
      {"print", [](PaperViewInfoBlock&) {}, kJob, "JobManage/Jobmanagement_print", 0x55},
      {"wait", [](PaperViewInfoBlock& b) { b.iOutputMethod = 4; }, kJob, "JobManage/Jobmanagement_Temporary", 0x58},
      {"unknown output method still shown", [](PaperViewInfoBlock& b) { b.iOutputMethod = 9; }, kJob,
       "JobManage/Jobmanagement_", 0},
      {"no free-slot function", [](PaperViewInfoBlock&) {}, kSetting1, "", 0},
      {"2-in-1 and fold offered, fold 5",
       [](PaperViewInfoBlock& b) {
         // Both functions are offered, so slot 1 goes to 2-in-1 and fold moves to slot 2. The
         // flags are set before GetSettingProc2 because it picks the proc from them.
         b.bFunc2in1 = b.bFuncFold = 1, b.iFold = 5;
         b.procSettingIconName2 = GetSettingProc2(&b);
       },
       kSetting2, "Fold/Half_Fold", 0x5E},
      {"2-in-1 slot", [](PaperViewInfoBlock& b) {
         b.bFunc2in1 = b.bFuncFold = 1, b.i2in1 = 1;
         b.procSettingIconName1 = GetSettingProc1(&b);
       },
       kSetting1, "Combination/Combination_H_2in1", 0x67},
      {"colour photo", [](PaperViewInfoBlock& b) { b.iOrginalImage = 4; }, kQuality, "ImageQuality/Color_Photo", 0x75},
      {"grey web", [](PaperViewInfoBlock& b) { b.iColor = 2, b.iOrginalImage = 7; }, kQuality, "ImageQuality/Mono_Web",
       0x80},
      {"unknown original", [](PaperViewInfoBlock& b) { b.iOrginalImage = 8; }, kQuality, "", 0},
      {"authentication not set", [](PaperViewInfoBlock&) {}, kAuth, "", 0},
      {"authentication on", [](PaperViewInfoBlock& b) { b.iAuthentication = 1; }, kAuth,
       "Authentication/Authentication_on", 0x84},
      {"account tracking not set", [](PaperViewInfoBlock&) {}, kAccount, "AccountTrack/Account_off", 0x87},
      {"account tracking on", [](PaperViewInfoBlock& b) { b.iAccountTrack = 1; }, kAccount, "AccountTrack/Account_on",
       0x88},
      {"copy protection on, hidden", [](PaperViewInfoBlock& b) { b.iCopyProtect = 1, b.iJimonModeHideOption = 1; },
       kCopy, "CopyProtect/CP_on_HIDE_on", 0x8C},
      {"copy protection off, option 5", [](PaperViewInfoBlock& b) { b.iCopyProtect = 0, b.iJimonModeHideOption = 5; },
       kCopy, "CopyProtect/CP2_Off", 0x8E},
      {"copy protection off, option 1", [](PaperViewInfoBlock& b) { b.iCopyProtect = 0, b.iJimonModeHideOption = 1; },
       kCopy, "CopyProtect/CP_off", 0x8B},
      {"copy protection stamp", [](PaperViewInfoBlock& b) { b.iCopyProtect = 1, b.iJimonModeHideOption = 7; }, kCopy,
       "CopyProtect/CP2_Stamp", 0x92},
      {"copy protection on, option 3", [](PaperViewInfoBlock& b) { b.iCopyProtect = 1, b.iJimonModeHideOption = 3; },
       kCopy, "CopyProtect/", 0},
      {"copy protection not set", [](PaperViewInfoBlock&) {}, kCopy, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaperViewInfoBlock b{};
    plain(b);
    c.set(b);
    int32_t code = 0;
    EXPECT_EQ(iconName(b, c.row, &code), c.name);
    if (c.code) {
      EXPECT_EQ(code, ZTIconCode(c.code));
    }
  }
}

// Sweeps 4 x 5 x 4 x 16 = 1280 blocks, keeps each icon name once, then loads every collected name
// from the source tree.
TEST(SettingIcons, TheDriverShipsEveryIcon) {
  const std::string icons = std::string(ZT_SOURCE_DIR) + "/driver/Library/Printers/ORBITA/71K-3/Icons/pv/";
  std::set<std::string> names;
  for (int o = 1; o <= 4; ++o)
    for (int n : {2, 4, 6, 9, 16})
      for (int d : {1, 3, 5, 6})
        for (int v = 0; v < 16; ++v) {
          // v drives several settings at once to keep the sweep short: v = 13 gives output method
          // 6, original 5, iColor 2, copy protection 1 and hide option 5. Pairing v / 8 with v % 8
          // covers both colours with eight originals, and copy protection on and off with eight
          // hide options.
          PaperViewInfoBlock b{};
    plain(b);
          b.bNup = 1, b.iOrient = o, b.iNupFaces = n, b.iNupLayout = d;
          b.iOutputMethod = v % 7, b.iOrginalImage = v % 8, b.iColor = 1 + v / 8, b.iAuthentication = v % 2;
          b.iAccountTrack = v % 2, b.iCopyProtect = v / 8, b.iJimonModeHideOption = v % 8;
          b.bFunc2in1 = b.bFuncFold = 1, b.i2in1 = v % 7, b.iFold = v % 7;
          b.procSettingIconName1 = GetSettingProc1(&b);
          b.procSettingIconName2 = GetSettingProc2(&b);
          for (int row = 0; iconDef[row].proc; ++row) {
            std::string name = iconName(b, row);
            // A path that stops at "/" or "_" names no file and is left out. v = 11 makes one:
            // copy protection 1 with hide option 3 returns "CopyProtect/".
            if (!name.empty() && name.back() != '/' && name.back() != '_') names.insert(name);
          }
        }
  // The sweep above offers 2-in-1 and fold each time, which take the two free slots, so watermark
  // and form need blocks of their own that leave those flags at zero.
  for (bool wmark : {false, true}) {
    PaperViewInfoBlock b{};
    plain(b);
    b.bWMark = wmark, b.bForm = 1, b.bFuncWMark = b.bFuncForm = 1;
    b.procSettingIconName1 = GetSettingProc1(&b);
    b.procSettingIconName2 = GetSettingProc2(&b);
    for (int row : {kSetting1, kSetting2})
      if (std::string name = iconName(b, row); !name.empty()) names.insert(name);
  }
  // Pins the number of distinct names, so a proc that stops returning some of them fails here even
  // though the remaining files load.
  EXPECT_EQ(names.size(), 61u);
  for (const std::string& name : names) {
    auto image = gfx::loadImage(icons + name + ".icns");
    ASSERT_TRUE(image) << name << " of " << names.size();
    EXPECT_EQ(image->width(), 48) << name;
  }
}

class IconViewTest : public zttest::PreviewTest {
 protected:
  // The base class and open() come first because the block lives inside ctx_ and is initialized
  // with the open session.
  void SetUp() override {
    PreviewTest::SetUp();
    open();
    block_ = &ctx_->coreContext.paperView;
    ASSERT_EQ(PaperViewInitializeArgument(block_, session()), 0);
    // One entry more than there are slots: the last stays zero, and an id of 0 ends the list.
    IconControlPair pairs[kIconSlotCount + 1] = {};
    const uint32_t ids[kIconSlotCount] = {2212, 2211, 2213, 2214, 2215, 2216, 2217, 2218};
    for (int i = 0; i < kIconSlotCount; ++i) {
      icons_[i] = cf::make<ui::ImageView>(ui::Rect{0, 0, 32, 32});
      pairs[i] = {ids[i], icons_[i].get()};
    }
    IconViewCreateTable(pairs, &table_);
    faces_ = cf::make<ui::TextField>();
    block_->numFacesText = faces_.get();
    block_->iAuthentication = block_->iAccountTrack = block_->iCopyProtect = block_->iOrginalImage = -1;
  }
  // Undoes SetUp in reverse: the block must be finalized before the base class tears down the
  // context that holds it.
  void TearDown() override {
    IconViewReleaseTable(&table_);
    EXPECT_EQ(table_.num, 0);
    EXPECT_EQ(PaperViewFinalize(block_), 0);
    PreviewTest::TearDown();
  }
  std::string icon(const std::string& name) { return "/Library/Printers/ORBITA/71K-3/Icons/pv/" + name + ".icns"; }
  std::string stored(int row) { return block_->cfIconFileName[row]->utf8(); }

  PaperViewInfoBlock* block_ = nullptr;
  IconViewTable table_;
  cf::Ref<ui::ImageView> icons_[kIconSlotCount];
  cf::Ref<ui::TextField> faces_;
};

TEST_F(IconViewTest, TableCopiesThePairsUpToTheEnd) {
  EXPECT_EQ(table_.num, 8);
  EXPECT_EQ(mIconViewGetIconControl(&table_, 0), icons_[0].get());
  EXPECT_EQ(mIconViewGetIconControl(&table_, 7), icons_[7].get());
  EXPECT_EQ(mIconViewGetIconControl(&table_, 8), nullptr);
  EXPECT_EQ(mIconViewGetIconControl(&table_, -1), nullptr);
  EXPECT_EQ(mIconViewGetIconControl(nullptr, 0), nullptr);

  // The id 0 in the middle ends the list, so the pair for 2212 is not copied. 2211 belongs to slot
  // 1 and is found there although it is the first entry.
  IconControlPair some[] = {{2211, icons_[1].get()}, {0, icons_[2].get()}, {2212, icons_[0].get()}};
  IconViewTable partial;
  IconViewCreateTable(some, &partial);
  EXPECT_EQ(partial.num, 1);
  EXPECT_EQ(mIconViewGetIconControl(&partial, 1), icons_[1].get());
  EXPECT_EQ(mIconViewGetIconControl(&partial, 0), nullptr);
  IconViewCreateTable(nullptr, &partial);
  EXPECT_EQ(partial.num, 1);
  IconViewCreateTable(some, nullptr);
}

TEST_F(IconViewTest, UpdateShowsHidesAndLoadsOnlyChangedIcons) {
  block_->bNup = 1;
  block_->iNupFaces = 4;
  block_->iNupLayout = 5;
  block_->iCopyProtect = 1;
  block_->iJimonModeHideOption = 1;
  ASSERT_EQ(IconViewUpdate(block_, session(), &table_), 0);
  EXPECT_EQ(stored(kLayout), icon("Layout/PageLayout_DownwardfromUpperLeft"));
  EXPECT_EQ(stored(kCopy), icon("CopyProtect/CP_on_HIDE_on"));
  EXPECT_EQ(stored(kAccount), icon("AccountTrack/Account_off"));
  for (int slot : {kLayout, kJob, kAccount, kCopy}) {
    EXPECT_FALSE(icons_[slot]->isHidden()) << slot;
    EXPECT_TRUE(icons_[slot]->image()) << slot;
  }
  for (int slot : {kSetting1, kSetting2, kQuality, kAuth}) EXPECT_TRUE(icons_[slot]->isHidden()) << slot;
  EXPECT_FALSE(faces_->isHidden());
  EXPECT_EQ(faces_->stringValue()->utf8(), "4 in 1");

  // The same settings load nothing again; a changed slot loads only its own icon.
  gfx::Image* layout = icons_[kLayout]->image();
  // Pointers serve as load counters: a reload would put a different image object into the view.
  gfx::Image* copy = icons_[kCopy]->image();
  ASSERT_EQ(IconViewUpdate(block_, session(), &table_), 0);
  EXPECT_EQ(icons_[kLayout]->image(), layout);
  // Another hide option gives the copy-protection slot a different name, so that slot alone
  // reloads.
  block_->iJimonModeHideOption = 0;
  ASSERT_EQ(IconViewUpdate(block_, session(), &table_), 0);
  EXPECT_EQ(icons_[kLayout]->image(), layout);
  EXPECT_NE(icons_[kCopy]->image(), copy);

  // One page per sheet hides the layout icon and the text; going back shows the kept icon.
  block_->iNupFaces = 1;
  ASSERT_EQ(IconViewUpdate(block_, session(), &table_), 0);
  EXPECT_TRUE(icons_[kLayout]->isHidden());
  EXPECT_TRUE(faces_->isHidden());
  block_->iNupFaces = 4;
  ASSERT_EQ(IconViewUpdate(block_, session(), &table_), 0);
  EXPECT_FALSE(icons_[kLayout]->isHidden());
  EXPECT_EQ(icons_[kLayout]->image(), layout);
}

TEST_F(IconViewTest, PathsCompareWithoutCase) {
  // Seeds the stored path in other letter case while the view has no image yet. The update takes
  // the path as unchanged: it loads nothing and keeps the old spelling, yet still leaves the view
  // visible.
  block_->cfIconFileName[kJob] = cf::str(icon("JOBMANAGE/jobmanagement_PRINT"));
  ASSERT_EQ(IconViewUpdate(block_, session(), &table_), 0);
  EXPECT_EQ(stored(kJob), icon("JOBMANAGE/jobmanagement_PRINT"));
  EXPECT_FALSE(icons_[kJob]->image());
  EXPECT_FALSE(icons_[kJob]->isHidden());
}

TEST_F(IconViewTest, MissingFilesTablesAndTexts) {
  block_->iAccountTrack = 1;
  ASSERT_EQ(IconViewUpdate(block_, session(), &table_), 0);
  gfx::Image* on = icons_[kAccount]->image();
  ASSERT_TRUE(on);
  // A missing icon file leaves the previous image.
  std::filesystem::remove(root_.file(icon("AccountTrack/Account_off")));
  block_->iAccountTrack = 0;
  // A failed load is no error for the caller: the update returns 0 and the stored path still moves
  // on to the new name.
  ASSERT_EQ(IconViewUpdate(block_, session(), &table_), 0);
  EXPECT_EQ(stored(kAccount), icon("AccountTrack/Account_off"));
  EXPECT_EQ(icons_[kAccount]->image(), on);

  // Without a table the paths still follow and the text is still set.
  block_->iOutputMethod = 2;
  block_->bNup = 1;
  block_->iNupFaces = 16;
  ASSERT_EQ(IconViewUpdate(block_, session(), nullptr), 0);
  EXPECT_EQ(stored(kJob), icon("JobManage/Jobmanagement_HDD"));
  EXPECT_EQ(faces_->stringValue()->utf8(), "16 in 1");
  EXPECT_TRUE(icons_[kLayout]->isHidden() || !icons_[kLayout]->image());

  // A string table that answers the key itself hides the text; so does an odd page count.
  ctx_->ZTSession.Bundle = nullptr;
  ASSERT_EQ(IconViewUpdate(block_, session(), &table_), 0);
  EXPECT_TRUE(faces_->isHidden());
  ctx_->ZTSession.Bundle = bundle_.get();
  block_->iNupFaces = 3;
  ASSERT_EQ(IconViewUpdate(block_, session(), &table_), 0);
  EXPECT_TRUE(faces_->isHidden());
  EXPECT_EQ(IconViewUpdate(nullptr, session(), &table_), -50);
}

}  // namespace
