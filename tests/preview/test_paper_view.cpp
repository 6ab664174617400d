/*
 * Checks how the state of a PaperViewInfoBlock becomes a stack of layer pictures and one composed
 * sheet preview. The PaperLayers tests need no dialog: they fill a block by hand, run the procs in
 * layerDef and compare the picture names, then load those pictures from the source tree. The
 * PaperViewTest fixture goes the whole way, from ticket entries through PaperViewUpdate to the
 * image view and the text fields. There the block belongs to the opened context, so it is
 * initialised before the views are attached and finalised before the base fixture is torn down.
 */
#include <gtest/gtest.h>

#include <limits>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "preview/paper_view.h"
#include "preview_fixture.h"
#include "sys/system.h"
#include "ui/image_view.h"
#include "ui/text_field.h"

namespace {

// The picture each layer names, below pv_tif/ and without ".tif"; "" for none.
std::vector<std::string> layerNames(PaperViewInfoBlock& b) {
  // Each proc gets a path that already holds its folder, and what the path holds after a true
  // return is the layer's name.
  std::vector<std::string> out;
  // An entry without a proc ends the table.
  for (int i = 0; layerDef[i].proc; ++i) {
    auto path = cf::MutableString::create(layerDef[i].folder);
    // A layer that declines still takes its place as an empty string, so index i of the result
    // stays layer i of the table.
    out.push_back(layerDef[i].proc(&b, path.get()) ? path->utf8() : "");
  }
  return out;
}

// Runs the whole table to read one entry. The index is not checked, so it must be below the number
// of layers.
std::string layer(PaperViewInfoBlock& b, int i) { return layerNames(b)[size_t(i)]; }

// A block as GetPaperViewInfo leaves it for a plain portrait sheet.
void plain(PaperViewInfoBlock& b) {
  // Fields not set here keep the zero of the caller's value-initialised block. A zero iBindPos,
  // for example, gives the _L in Punch_V_3P_L.
  b.iOrient = 1;
  b.iNupFaces = 1;
  b.bNup = 1;
  b.iColor = 1;
}

// Indices into layerDef and also into the block's drawImageURLs and drawImageRefs, so the order
// has to follow the table.
enum { kBack, kBase, kPrint, kPoster, kBorder1, kBorder2, kDuplex, kBind, kPunch, kStaple };

// Each row changes a few fields of a plain block and names the one layer it looks at. Portrait
// 2-up, for instance, has iOrient 1 and iNupFaces 2, which turns the sheet, so the base is Base_H
// and the pages are H_2up. Landscape 2-up turns it back to V_2up.
TEST(PaperLayers, NamesFollowTheState) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*set)(PaperViewInfoBlock&);
    int layer;
    // An empty name means that the layer draws nothing in this state.
    const char* name;
  } cases[] = {
      {"background", [](PaperViewInfoBlock&) {}, kBack, "Background/Background"},
      {"portrait 2-up turns the sheet", [](PaperViewInfoBlock& b) { b.iNupFaces = 2; }, kPrint, "print/Color/H_2up"},
      {"portrait 2-up base", [](PaperViewInfoBlock& b) { b.iNupFaces = 2; }, kBase, "Base/Base_H"},
      {"landscape 1-up base", [](PaperViewInfoBlock& b) { b.iOrient = 2; }, kBase, "Base/Base_H"},
      {"landscape 1-up pages", [](PaperViewInfoBlock& b) { b.iOrient = 2; }, kPrint, "print/Color/H_1up"},
      {"landscape 2-up", [](PaperViewInfoBlock& b) { b.iOrient = 2, b.iNupFaces = 2; }, kPrint, "print/Color/V_2up"},
      {"reverse landscape 16-up", [](PaperViewInfoBlock& b) { b.iOrient = 4, b.iNupFaces = 16; }, kPrint,
       "print/Color/H_16up"},
      {"odd page count is 1-up", [](PaperViewInfoBlock& b) { b.iNupFaces = 3; }, kPrint, "print/Color/V_1up"},
      {"2-in-1 repeat reversed, layout unknown",
       [](PaperViewInfoBlock& b) { b.b2in1 = 1, b.i2in1 = 3, b.bNup = 0, b.iNupFaces = 2; }, kPrint,
       "print/Color/H_2upRR"},
      {"2-in-1 reversed up in landscape 2-up",
       [](PaperViewInfoBlock& b) { b.b2in1 = 1, b.i2in1 = 5, b.iOrient = 2, b.iNupFaces = 2; }, kPrint,
       "print/Color/H_2up2R"},
      {"2-in-1 in landscape 1-up is upright", [](PaperViewInfoBlock& b) { b.b2in1 = 1, b.i2in1 = 1, b.iOrient = 2; },
       kPrint, "print/Color/V_2up"},
      {"unknown 2-in-1 type", [](PaperViewInfoBlock& b) { b.b2in1 = 1, b.i2in1 = 9; }, kPrint, ""},
      {"grey scale", [](PaperViewInfoBlock& b) { b.iColor = 2; }, kPrint, "print/Mono/V_1up"},
      {"blank sheet", [](PaperViewInfoBlock& b) { b.bBlank = 1; }, kPrint, ""},
      {"booklet left", [](PaperViewInfoBlock& b) { b.bBooklet = 1, b.iBooklet = 4; }, kBase,
       "Base/Base_Booklet_V_L"},
      {"booklet top on an upright sheet", [](PaperViewInfoBlock& b) { b.bBooklet = 1, b.iBooklet = 1; }, kBase, ""},
      {"booklet top on a turned sheet", [](PaperViewInfoBlock& b) { b.bBooklet = 1, b.iBooklet = 1, b.iOrient = 2; },
       kBase, "Base/Base_Booklet_H_T"},
      {"poster 3x3", [](PaperViewInfoBlock& b) { b.bPoster = 1, b.iPoster = 3; }, kPoster, "Poster/Poster_V_3x3"},
      {"poster with 2-in-1", [](PaperViewInfoBlock& b) { b.bPoster = 1, b.iPoster = 3, b.b2in1 = 1, b.i2in1 = 1; },
       kPoster, ""},
      {"border type 2 with poster",
       [](PaperViewInfoBlock& b) { b.bPoster = 1, b.iPoster = 3, b.bBorder = 1, b.iBorderType = 2; }, kBorder2, ""},
      {"border type 2 with poster, line 1",
       [](PaperViewInfoBlock& b) { b.bPoster = 1, b.iPoster = 3, b.bBorder = 1, b.iBorderType = 2; }, kBorder1, ""},
      {"poster cut lines",
       [](PaperViewInfoBlock& b) { b.bPoster = 1, b.iPoster = 3, b.bPosterBorder = 1, b.bBorder = 1, b.iBorderType = 2; },
       kBorder1, "Borderline/Borderline1/Borderline1_V_3x3"},
      {"border type 3", [](PaperViewInfoBlock& b) { b.bBorder = 1, b.iBorderType = 3, b.iNupFaces = 4; }, kBorder1,
       "Borderline/Borderline1/Borderline1_V_4up"},
      {"border type 4 with 2-in-1",
       [](PaperViewInfoBlock& b) { b.bBorder = 1, b.iBorderType = 4, b.b2in1 = 1, b.i2in1 = 4; }, kBorder2,
       "Borderline/Borderline2/Borderline2_H_2up"},
      {"duplex bound at the top", [](PaperViewInfoBlock& b) { b.bDuplex = 1, b.iBindPos = 2, b.iOrient = 2; },
       kDuplex, "Duplex/Duplex_H_T"},
      {"binding position", [](PaperViewInfoBlock& b) { b.iBindPos = 1; }, kBind, "Binding Position/Binding Position_V_R"},
      {"no binding position for booklets", [](PaperViewInfoBlock& b) { b.bBooklet = 1, b.iBooklet = 4; }, kBind, ""},
      {"three holes", [](PaperViewInfoBlock& b) { b.bPunch = 1, b.iPunchOption = 2; }, kPunch, "Punch/Punch_V_3P_L"},
      {"punch without holes part", [](PaperViewInfoBlock& b) { b.bPunch = 1; }, kPunch, "Punch/Punch_V_L"},
      {"two staples at the top", [](PaperViewInfoBlock& b) { b.bStaple = 1, b.iStapleOption = 3, b.iBindPos = 2; },
       kStaple, "Staple/Staple_V_2_T"},
      {"two staples on an unknown side", [](PaperViewInfoBlock& b) { b.bStaple = 1, b.iStapleOption = 3, b.iBindPos = 5; },
       kStaple, ""},
      {"one staple right", [](PaperViewInfoBlock& b) { b.bStaple = 1, b.iStapleOption = 2; }, kStaple,
       "Staple/Staple_V_1_R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new zeroed block per row, so no field set by one case reaches the next.
    PaperViewInfoBlock b{};
    plain(b);
    c.set(b);
    EXPECT_EQ(layer(b, c.layer), c.name);
  }
}

// IsRotateForDirNup decides between the H and V pictures. In portrait (1 and 3) only 2-up and 6-up
// turn the sheet; in landscape (2 and 4) these two stay upright and the other counts turn it. So
// 6-up is turned for orientation 3 but not for orientation 4.
TEST(PaperLayers, TurnedSheets) {
  for (int32_t o : {1, 3})
    for (int32_t n : {1, 2, 4, 6, 9, 16}) EXPECT_EQ(IsRotateForDirNup(o, n), n == 2 || n == 6) << o << " " << n;
  for (int32_t o : {2, 4})
    for (int32_t n : {1, 2, 4, 6, 9, 16}) EXPECT_EQ(IsRotateForDirNup(o, n), n != 2 && n != 6) << o << " " << n;
  // Orientation 0 belongs to neither group, so even 2-up does not turn the sheet.
  EXPECT_FALSE(IsRotateForDirNup(0, 2));
}

// Every name a layer can give has its picture in the sample driver tree, and it loads.
TEST(PaperLayers, TheDriverShipsEveryPicture) {
  // Read straight from the source tree, so this test needs neither the fixture nor a dialog.
  const std::string pict = std::string(ZT_SOURCE_DIR) + "/driver/Library/Printers/ORBITA/71K-3/Pict/pv_tif/";
  // The sweep meets the same name many times; the set makes each picture load only once.
  std::set<std::string> names;
  for (int32_t o = 1; o <= 4; ++o)
    for (int32_t n : {1, 2, 4, 6, 9, 16})
      for (int nup = 0; nup < 2; ++nup)
        for (int32_t i2in1 = 0; i2in1 <= 6; ++i2in1)
          for (int32_t side = 0; side <= 3; ++side)
            for (int32_t k = 0; k <= 4; ++k) {
              // The outer loops cross orientation, pages per sheet, bNup, 2-in-1 type and side,
              // while k drives the remaining options together to keep the sweep small. With k = 3
              // the block has punch and staple option 3, booklet 3, poster 3 with poster border,
              // border type 3 and iColor 0.
              PaperViewInfoBlock b{};
    plain(b);
              b.iOrient = o, b.iNupFaces = n, b.bNup = uint8_t(nup);
              // Type 0 stands for 2-in-1 switched off, so the flag follows the number.
              b.b2in1 = i2in1 != 0, b.i2in1 = i2in1;
              b.iBindPos = side, b.bDuplex = 1, b.bPunch = 1, b.bStaple = 1;
              b.iPunchOption = k % 4, b.iStapleOption = k % 4;
              b.bBooklet = k != 0, b.iBooklet = k;
              b.bPoster = k >= 2, b.iPoster = k, b.bPosterBorder = k % 2;
              b.bBorder = 1, b.iBorderType = k;
              b.iColor = k % 3;
              for (const std::string& name : layerNames(b))
                if (!name.empty()) names.insert(name);
              // Booklet and poster silence other layers: a booklet has no binding position, and a
              // poster without cut lines has no border. A second pass with both off collects the
              // names they hide.
              b.bBooklet = 0, b.bPoster = 0;
              for (const std::string& name : layerNames(b))
                if (!name.empty()) names.insert(name);
            }
  // Keeps the loop below from passing on an empty or nearly empty set, should the procs stop
  // giving names.
  EXPECT_GT(names.size(), 100u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(gfx::loadImage(pict + name + ".tif"));
  }
}

// Opens a dialog on a pinned system version and attaches real views to the context's block, so
// that a test only has to set ticket entries and call PaperViewUpdate.
class PaperViewTest : public zttest::PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    // Saved before it is overridden, because TearDown has to put the old value back for later
    // tests.
    version_ = sys::systemVersion();
    sys::setSystemVersion(0x1050);
    // Opened after the version is set, so that opening already runs under 0x1050.
    open();
    block_ = &ctx_->coreContext.paperView;
    ASSERT_EQ(PaperViewInitializeArgument(block_, session()), 0);
    // The pixel positions in the tests below count on this size of 160 by 160.
    picture_ = cf::make<ui::ImageView>(ui::Rect{0, 0, 160, 160});
    source_ = cf::make<ui::TextField>();
    target_ = cf::make<ui::TextField>();
    copies_ = cf::make<ui::TextField>();
    // Attached after the initialise call, so nothing it writes can replace them. The fixture's own
    // references keep the views alive, also when a test clears one of the block's pointers.
    block_->paperLayoutPict = picture_.get();
    block_->sourcePaperText = source_.get();
    block_->targetPaperText = target_.get();
    block_->copiesText = copies_.get();
  }
  void TearDown() override {
    // Finalised while the context that holds the block is still there; the base TearDown comes
    // last.
    EXPECT_EQ(PaperViewFinalize(block_), 0);
    sys::setSystemVersion(version_);
    PreviewTest::TearDown();
  }
  // The path chosen for a layer, or an empty string if its slot holds no URL. A path says nothing
  // about whether the picture could be loaded.
  std::string layerFile(int i) {
    const cf::URL* url = block_->drawImageURLs[size_t(i)].get();
    return url ? url->path() : "";
  }
  // The expected path of a picture inside the test's own root, built from the same short names as
  // in the layer table.
  std::string pict(const std::string& name) {
    return root_.file("/Library/Printers/ORBITA/71K-3/Pict/pv_tif/") + name + ".tif";
  }

  uint32_t version_ = 0;
  // Borrowed from the context, not owned by the fixture.
  PaperViewInfoBlock* block_ = nullptr;
  cf::Ref<ui::ImageView> picture_;
  cf::Ref<ui::TextField> source_, target_, copies_;
};

TEST_F(PaperViewTest, InitialState) {
  EXPECT_EQ(block_->PaperViewLayerCount, 10);
  EXPECT_EQ(block_->drawImageURLs.size(), 10u);
  EXPECT_EQ(block_->iColor, 1);
  EXPECT_EQ(block_->iNupFaces, 1);
  EXPECT_EQ(block_->session, session());
  EXPECT_EQ(block_->ppdPapers.keyword->utf8(), "PageSize");
  // The first entry must already carry its paper information after initialising, before any
  // update.
  ASSERT_TRUE(block_->ppdPapers.choices.front().paperInfo);
  // The icon name slots start as empty strings that can be changed, not as null.
  for (const auto& name : block_->cfIconFileName) {
    ASSERT_TRUE(cf::dyn<cf::MutableString>(name.get()));
    EXPECT_EQ(name->utf8(), "");
  }
  EXPECT_EQ(PaperViewInitializeArgument(nullptr, session()), -50);
}

// Goes through three updates: a first composition, a repeat that must reuse everything, and a
// changed ticket that must compose anew.
TEST_F(PaperViewTest, UpdateComposesTheLayersOnceForTheSameSettings) {
  ticket("StapleSet", "True");
  ticket("StapleOption", "1StapleLeft");
  ticket("ZTDuplex", "Double");
  number("com.apple.print.PrintSettings.PMCopies", 2);
  ASSERT_EQ(PaperViewUpdate(block_, true), 0);
  EXPECT_EQ(layerFile(kBase), pict("Base/Base_V"));
  EXPECT_EQ(layerFile(kPrint), pict("print/Color/V_1up"));
  EXPECT_EQ(layerFile(kDuplex), pict("Duplex/Duplex_V_L"));
  EXPECT_EQ(layerFile(kStaple), pict("Staple/Staple_V_1_L"));
  EXPECT_EQ(layerFile(kPoster), "");
  EXPECT_TRUE(block_->drawImageRefs[kStaple]);
  EXPECT_EQ(source_->stringValue()->utf8(), "A4");
  EXPECT_EQ(target_->stringValue()->utf8(), "A4");
  EXPECT_EQ(copies_->stringValue()->utf8(), "x 2");
  EXPECT_FALSE(copies_->isHidden());

  // Kept as a bare address, to tell by identity whether a later update made a new image.
  gfx::Image* first = picture_->image();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width(), 160);
  EXPECT_TRUE(first->isOpaque());
  // The sheet is white in the middle; the background shows in the corner.
  EXPECT_EQ(first->pixel(80, 136) & 0xFFFFFF, 0xFFFFFFu);
  // The mask drops the top byte, so only the colour is compared.
  EXPECT_NE(first->pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
  cf::Object* stapleImage = block_->drawImageRefs[kStaple].get();

  // Nothing changed, so both the composed picture and the loaded staple layer must be the very
  // same objects.
  ASSERT_EQ(PaperViewUpdate(block_, true), 0);
  EXPECT_EQ(picture_->image(), first);
  EXPECT_EQ(block_->drawImageRefs[kStaple].get(), stapleImage);

  // StapleOption still says 1StapleLeft; switching the set off is enough to empty both the URL and
  // the image of the layer.
  ticket("StapleSet", "False");
  ASSERT_EQ(PaperViewUpdate(block_, true), 0);
  EXPECT_NE(picture_->image(), first);
  EXPECT_EQ(layerFile(kStaple), "");
  EXPECT_FALSE(block_->drawImageRefs[kStaple]);
}

TEST_F(PaperViewTest, MissingPictureAndDisabledView) {
  // With the base picture gone the update still answers 0: the layer keeps its URL but has no
  // image, and the others are drawn.
  std::filesystem::remove(pict("Base/Base_V"));
  // A disabled view is what brings in the white veil measured below.
  picture_->setEnabled(false);
  ASSERT_EQ(PaperViewUpdate(block_, true), 0);
  EXPECT_EQ(layerFile(kBase), pict("Base/Base_V"));
  EXPECT_FALSE(block_->drawImageRefs[kBase]);
  EXPECT_TRUE(block_->drawImageRefs[kBack]);
  // Without the sheet the middle shows the background, veiled with white.
  uint32_t veiled = picture_->image()->pixel(80, 136);
  auto background = gfx::loadImage(pict("Background/Background"));
  ASSERT_TRUE(background);
  // One colour byte is enough: a veil of white can only raise it.
  EXPECT_GT(veiled & 0xFF, background->pixel(80, 136) & 0xFF);
}

TEST_F(PaperViewTest, CopiesTextHidesWithoutACount) {
  number("com.apple.print.PrintSettings.PMCopies", 0);
  ASSERT_EQ(PaperViewUpdate(block_, true), 0);
  EXPECT_TRUE(copies_->isHidden());
  // A valid count shows the text again, also when it comes back unchanged.
  number("com.apple.print.PrintSettings.PMCopies", 3);
  ASSERT_EQ(PaperViewUpdate(block_, true), 0);
  EXPECT_FALSE(copies_->isHidden());
  EXPECT_EQ(copies_->stringValue()->utf8(), "x 3");
  // The flag is changed by hand and the update gets false, so the change reaches the text although
  // the settings still hold 3 copies.
  block_->bNumOfCopies = 0;
  ASSERT_EQ(PaperViewUpdate(block_, false), 0);
  EXPECT_TRUE(copies_->isHidden());
  block_->bNumOfCopies = 1;
  ASSERT_EQ(PaperViewUpdate(block_, false), 0);
  EXPECT_FALSE(copies_->isHidden());
  EXPECT_EQ(copies_->stringValue()->utf8(), "x 3");
  // Without a picture view the texts still follow, and the layers stay as they were.
  block_->paperLayoutPict = nullptr;
  ticket("StapleSet", "True");
  ASSERT_EQ(PaperViewUpdate(block_, true), 0);
  EXPECT_EQ(layerFile(kStaple), "");
  EXPECT_EQ(source_->stringValue()->utf8(), "A4");
}

// A picture view whose size has no whole-pixel form gets no picture (and no conversion of it).
TEST_F(PaperViewTest, PictureOfAViewTooLargeForPixelsIsNotDrawn) {
  // 65536 is already refused, 4294967296 no longer fits 32 bits, and the rest have no integer
  // value at all or one far out of range. Converting such a double to an integer is undefined in
  // C++, so the size has to be checked first.
  const double huge[] = {65536.0, 4294967296.0, 1e300, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()};
  for (double size : huge) {
    // Cleared so that an image from an earlier draw cannot be mistaken for a new one.
    picture_->setImage(nullptr);
    picture_->setFrame(ui::Rect{0, 0, size, 160});
    DrawPaperPicture(block_);
    EXPECT_FALSE(picture_->image()) << size;
    // The height is tried separately, with a valid width, so that each side needs its own check.
    picture_->setFrame(ui::Rect{0, 0, 160, size});
    DrawPaperPicture(block_);
    EXPECT_FALSE(picture_->image()) << size;
  }
  // The same call on a normal size does give a picture, which shows that the refusals above came
  // from the size alone.
  picture_->setFrame(ui::Rect{0, 0, 160, 160});
  DrawPaperPicture(block_);
  EXPECT_TRUE(picture_->image());
}

TEST_F(PaperViewTest, OwnedDocumentPaperNameIsReleasedAfterShowing) {
  auto paper = pc::Paper::create("Huge", "Huge", 2000, 5000);
  // The paper goes into both the page format and the print settings, so the two agree on the
  // document's size.
  dialog_->pageFormat()->setPaper(paper);
  dialog_->printSettings()->setPageFormat(*pc::PageFormat::create(pc::kPMPortrait, paper));
  ASSERT_EQ(PaperViewUpdate(block_, true), 0);
  EXPECT_EQ(source_->stringValue()->utf8(), "Huge");
  EXPECT_EQ(target_->stringValue()->utf8(), "A4");
  // The update has passed the name to the text field by now, so the block lets go of it and clears
  // the flag. The target name stays in the block.
  EXPECT_FALSE(block_->srcPaperName);
  EXPECT_FALSE(block_->bSrcPaperNameNeedToRelease);
  EXPECT_EQ(block_->dstPaperName->utf8(), "A4");
}

}  // namespace
