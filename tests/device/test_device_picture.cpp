/*
 * Checks how the device picture is composed from layer files, and how print ticket settings both
 * steer that choice and are changed by it. Most tests put their own Main rules into the plist
 * through openWith, set option rows with acquired() and settings with ticket(), and read the
 * outcome through layers() or the picture's pixels. MakeImageArray walks the Entry list, and for
 * each key the current value selects one of its layer lists. The remaining tests cover the texts
 * beside the picture, the version logo's path and the search for a line in the queue's PPD.
 */
#include "device/device_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cf/array.h"
#include "cf/number.h"
#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "device_fixture.h"
#include "graphics/image.h"
#include "store/ticket.h"
#include "sys/system.h"
#include "ui/image_view.h"
#include "ui/text_field.h"

namespace {

using zttest::kCustomize;

// The closing slash matters: file names are appended directly, and layers() cuts off exactly this
// prefix.
constexpr const char* kDv = "/Library/Printers/ORBITA/71K-3/Pict/dv/";
constexpr const char* kQueuePpd = "/etc/cups/ppd/Orbita_71K_3.ppd";

cf::Ref<cf::Object> list(std::vector<cf::Ref<cf::Object>> v) { return cf::Array::create(std::move(v)); }
cf::Ref<cf::Object> s(const char* t) { return cf::str(t); }
// Makes a condition that sits inside a layer list as a nested array, which is how it is told apart
// from the file names around it. When the key's value equals the given one, the list ends there.
cf::Ref<cf::Object> stopWhen(const char* key, const char* value) {
  return list({cf::Dictionary::create({{"CST_Key", s(key)}, {"CST_Value", s(value)}})});
}

// The dialog's block on the 71K-3 queue with picture rules of the test's own, and its picture
// control and texts.
class DevicePicture : public zttest::DeviceTest {
 protected:
  void TearDown() override {
    // A test that works without the dialog's block, such as the PPD line search, leaves the
    // session null and has nothing to release.
    if (block_.session) {
      DeviceViewReleaseMibOidTable(&block_);
      DeviceViewTerm(&block_);
    }
    DeviceTest::TearDown();
  }

  // Writes solid square layer files under Pict/dv/.
  void writeLayer(const std::string& name, gfx::Color color) {
    auto ctx = gfx::BitmapContext::create(4, 4);
    ctx->clear(color);
    // name may contain a folder, so the parent of the full path is created, not just Pict/dv
    // itself.
    std::filesystem::create_directories(std::filesystem::path(root_.file(kDv + name)).parent_path());
    ASSERT_TRUE(gfx::writePNG(*ctx->makeImage(), root_.file(kDv + name)));
  }

  // The rules are written before the queue is opened, so the session reads them from the start.
  // Without the picture control the table simply lacks that entry, which is the case of a dialog
  // that shows no picture.
  void openWith(cf::Dictionary::Map main, bool withPicture = true) {
    root_.editPlist(kCustomize, [&](cf::MutableDictionary& r) {
      r.getAs<cf::MutableDictionary>("PrinterInfo")->set("Main", cf::Dictionary::create(std::move(main)));
    });
    open("Orbita_71K_3");
    // The fractional size is deliberate input for the drawing test, which expects whole pixels:
    // 20.7 by 10.2 gives an image of 20 by 10.
    picture_ = cf::make<ui::ImageView>(ui::Rect{0, 0, 20.7, 10.2});
    name_ = cf::make<ui::TextField>();
    source_ = cf::make<ui::TextField>();
    tray_ = cf::make<ui::TextField>();
    // "old" marks a text that the code under test left alone.
    for (auto* t : {name_.get(), source_.get(), tray_.get()}) t->setStringValue(cf::str("old").get());
    std::vector<CTLDefinition> defs = {{5000, name_.get(), kCtlKindStaticText, nullptr},
                                       {5031, source_.get(), kCtlKindStaticText, nullptr},
                                       {5041, tray_.get(), kCtlKindStaticText, nullptr}};
    if (withPicture) defs.push_back({5054, picture_.get(), kCtlKindPicture, nullptr});
    // The empty entry has to stay last, so it is added after the optional picture control.
    defs.push_back({});
    CTbl* t = nullptr;
    CTblCreate(&t, defs.data(), static_cast<int16_t>(defs.size()), nullptr, nullptr, session());
    ASSERT_TRUE(t);
    table_.reset(t);
    DeviceViewInit(&block_, session());
    block_.CTLtableRef = table_.get();
    ASSERT_EQ(DeviceViewCreateInstallableOptionGroup(&block_), 0);
  }
  // Stands in for an acquisition: the option's row takes the value.
  void acquired(const char* option, const char* value) {
    // Only an existing row is changed; a name that is not an installable option is passed over
    // without an error.
    for (auto& row : block_.pOptData)
      if (row.keyword && row.keyword->equals(option)) row.value = cf::str(value);
  }
  void ticket(const char* key, const char* value) {
    ZTDictionarySetValue(dialog_->printSettings(), key, cf::str(value).get());
  }
  // A setting that is absent and one that is not a string both read as "(none)".
  std::string ticketValue(const char* key) {
    auto* v = cf::dyn<cf::String>(ZTDictionaryGetValue(dialog_->printSettings(), key));
    return v ? v->utf8() : "(none)";
  }
  // The chosen layers as names under Pict/dv/.
  std::vector<std::string> layers() {
    // The list is built anew here, so each call reflects the rows and ticket as they are now. The
    // call can also change the ticket, through DEF_ entries in the layer lists.
    MakeImageArray(&block_);
    std::vector<std::string> out;
    const std::string base = sys::resolve(kDv);
    for (const auto& l : block_.drawImageFileArray->items()) {
      auto* url = cf::dyn<cf::URL>(l.get());
      // "?" marks an entry that is no URL or lies outside Pict/dv, so a wrong folder shows up in
      // the comparison.
      out.push_back(url && url->path().starts_with(base) ? url->path().substr(base.size()) : "?");
    }
    return out;
  }
  // The value has alpha in the top byte, then red, green and blue; 0 means there is no image,
  // since a drawn pixel is opaque.
  uint32_t pixel(int x, int y) { return picture_->image() ? picture_->image()->pixel(x, y) : 0; }

  DeviceViewInfoBlock block_{};
  zt::CTblPtr table_;
  cf::Ref<ui::ImageView> picture_;
  cf::Ref<ui::TextField> name_, source_, tray_;
};

using Names = std::vector<std::string>;

TEST_F(DevicePicture, AcquiredValueSelectsItsLayerList) {
  openWith({{"Entry", list({s("LCTUnit")})},
            {"LCTUnit", cf::Dictionary::create({{"Installed", list({s("lct.png")})}, {"None", list({s("no.png")})}})}});
  acquired("LCTUnit", "Installed");
  EXPECT_EQ(layers(), (Names{"lct.png"}));
  acquired("LCTUnit", "None");
  EXPECT_EQ(layers(), (Names{"no.png"}));
  // Rebuilt on every call, never appended to.
  EXPECT_EQ(layers(), (Names{"no.png"}));
}

TEST_F(DevicePicture, ValueFallsBackToTheTicketThenToTheKeyItself) {
  // The number 3 in the Entry list is no key and is skipped; the other keys yield their layers in
  // list order.
  openWith({{"Entry", list({s("Body"), cf::Number::create(int64_t(3)), s("Tray"), s("Finisher"), s("Duplex")})},
            {"Body", cf::Dictionary::create({{"Body", list({s("body.png")})}})},
            // Not installable: the "_Key" option's ticket value picks the list.
            {"Tray", cf::Dictionary::create({{"_Key", s("OutputBin")}, {"ShiftTray", list({s("shift.png")})}})},
            // Installable, but the value has no list: the option's own ticket value next.
            {"Finisher", cf::Dictionary::create({{"Staple", list({s("staple.png")})}})},
            {"Duplex", cf::Dictionary::create({{"Double", list({s("duplex.png")})}})}});
  acquired("Finisher", "BookletFinisher");
  ticket("OutputBin", "ShiftTray");
  ticket("Finisher", "Staple");
  ticket("Duplex", "Double");
  // Body has neither a row nor a ticket value, so its own name selects the list. Finisher's row
  // says BookletFinisher, which has no list, so the ticket's Staple is used.
  EXPECT_EQ(layers(), (Names{"body.png", "shift.png", "staple.png", "duplex.png"}));
}

TEST_F(DevicePicture, ComplexKeyTakesTheSubDictionaryItsReferenceNames) {
  auto rules = [] {
    return cf::Dictionary::Map{
        {"Entry", list({s("Punch")})},
        {"Punch", cf::Dictionary::create({{"_IsComplex", cf::Ref<cf::Object>(cf::Boolean::get(true))},
                                          {"_Ref", s("Finisher")},
                                          {"InnerFinisher", cf::Dictionary::create({{"2_3Holes", list({s("inner_punch.png")})}})},
                                          {"2_3Holes", list({s("punch.png")})}})}};
  };
  openWith(rules());
  acquired("PunchUnit", "2_3Holes");
  acquired("Finisher", "InnerFinisher");
  ticket("Punch", "2_3Holes");
  // _Ref names Finisher, whose value InnerFinisher is also a sub-dictionary of Punch. The list for
  // 2_3Holes is therefore taken from there and not from the one of the same name beside it.
  EXPECT_EQ(layers(), (Names{"inner_punch.png"}));
  // A reference value without a sub-dictionary: the key's own lists.
  acquired("Finisher", "BookletFinisher");
  EXPECT_EQ(layers(), (Names{"punch.png"}));
}

TEST_F(DevicePicture, TicketSettingsOfALayerList) {
  // An entry of the form DEF_key_value sets a ticket value and adds no layer: DEF_ZTDuplex_Double
  // sets ZTDuplex to Double. The entries after it lack a second underscore, a key or a value, run
  // on in a long tail, or are no string, and none of them sets the key it seems to name.
  openWith({{"Entry", list({s("LCTUnit")})},
            {"LCTUnit", cf::Dictionary::create(
                            {{"Installed", list({s("DEF_ZTDuplex_Double"), s("DEF_ab"), s("DEF_abc"), s("DEF__x"),
                                                 s("DEF_Binding_"), s("DEF_ZTBorderLine_True_and_a_very_long_tail_x"),
                                                 cf::Number::create(int64_t(1))})},
                             // The fallback: the key's own name once the list added nothing.
                             {"LCTUnit", list({s("after.png")})}})}});
  acquired("LCTUnit", "Installed");
  // Starting from Single shows that the DEF_ entry replaces a setting that is already there.
  ticket("ZTDuplex", "Single");
  EXPECT_EQ(layers(), (Names{"after.png"}));
  EXPECT_EQ(ticketValue("ZTDuplex"), "Double");
  for (const char* key : {"ab", "abc", "", "Binding", "ZTBorderLine"}) EXPECT_EQ(ticketValue(key), "(none)") << key;
}

TEST_F(DevicePicture, StopListEndsTheLayerListWhenItsConditionHolds) {
  // The nested condition sits between two files, so the result shows that the layers before it are
  // kept and only those after it are dropped.
  openWith({{"Entry", list({s("PunchUnit")})},
            {"PunchUnit", cf::Dictionary::create(
                              {{"2_3Holes", list({s("before.png"), stopWhen("Finisher", "None"), s("after.png")})}})}});
  acquired("PunchUnit", "2_3Holes");
  acquired("Finisher", "None");
  EXPECT_EQ(layers(), (Names{"before.png"}));
  acquired("Finisher", "InnerFinisher");
  EXPECT_EQ(layers(), (Names{"before.png", "after.png"}));
  // Compared case-sensitively, against the ticket for keys that are not installable.
  ticket("ZTDuplex", "double");
  // 1 means go on and 0 means stop. The ticket holds "double", so the condition for "Double" does
  // not hold and the list would continue.
  EXPECT_EQ(CSTDevicePICT(cf::dyn<cf::Array>(stopWhen("ZTDuplex", "Double").get()), &block_), 1);
  EXPECT_EQ(CSTDevicePICT(cf::dyn<cf::Array>(stopWhen("ZTDuplex", "double").get()), &block_), 0);
}

TEST_F(DevicePicture, PictureIsTheLayersOverGreyAndVeiledWhenDisabled) {
  writeLayer("red.png", {1, 0, 0, 1});
  openWith({{"Entry", list({s("Body"), s("Cover")})},
            {"Body", cf::Dictionary::create({{"Body", list({s("missing.png"), s("red.png")})}})},
            {"Cover", cf::Dictionary::create({{"Cover", list({s("not_an_image.png")})}})}});
  // Written after openWith but before the drawing, in the folder writeLayer made. Both this file
  // and the missing one are skipped without failing the picture.
  std::ofstream(root_.file(std::string(kDv) + "not_an_image.png")) << "text";
  ASSERT_EQ(DeviceViewDrawImage(&block_), 0);
  ASSERT_TRUE(picture_->image());
  EXPECT_EQ(picture_->image()->width(), 20);
  EXPECT_EQ(picture_->image()->height(), 10);
  // The layer is only 4 by 4 pixels, so red at column 5 shows that it is stretched over the whole
  // picture.
  EXPECT_EQ(pixel(5, 5), 0xFFFF0000u);

  picture_->setEnabled(false);
  ASSERT_EQ(DeviceViewDrawImage(&block_), 0);
  // 0.7 of red under 0.3 of white.
  const uint32_t veiled = pixel(5, 5);
  // Red stays at 0.7 + 0.3 = 1, or 255, while green and blue get only the white's 0.3, or 76.5.
  // The tolerance of 1 absorbs the rounding.
  EXPECT_NEAR(int(veiled >> 16 & 0xFF), 255, 1);
  EXPECT_NEAR(int(veiled >> 8 & 0xFF), 77, 1);
  EXPECT_NEAR(int(veiled & 0xFF), 77, 1);
}

TEST_F(DevicePicture, NothingReadableIsPlainGreyAndNoControlDrawsNothing) {
  openWith({{"Entry", list({s("Body")})}, {"Body", cf::Dictionary::create({{"Body", list({s("missing.png")})}})}});
  ASSERT_EQ(DeviceViewDrawImage(&block_), 0);
  EXPECT_EQ(pixel(0, 0), 0xFFCCCCCCu);
  EXPECT_EQ(pixel(19, 9), 0xFFCCCCCCu);
  // A width that comes to no whole pixel, is not a number or is far too large gives no image,
  // rather than an attempt to create a bitmap of that size.
  EXPECT_FALSE(GetDevicePictureImage(&block_, false, {0, 0, 0.5, 10}));
  EXPECT_FALSE(GetDevicePictureImage(&block_, false, {0, 0, std::nan(""), 10}));
  EXPECT_FALSE(GetDevicePictureImage(&block_, false, {0, 0, 1e300, 10}));
}

TEST_F(DevicePicture, WithoutThePictureControlOnlyTheLayersAreChosen) {
  // The only layer entry is a ticket setting, so its effect can be seen although nothing is drawn.
  openWith({{"Entry", list({s("Body")})}, {"Body", cf::Dictionary::create({{"Body", list({s("DEF_ZTDuplex_Double")})}})}},
           false);
  EXPECT_EQ(DeviceViewDrawImage(&block_), 0);
  EXPECT_EQ(ticketValue("ZTDuplex"), "Double");
  // A missing block counts as nothing to draw and returns 0, not an error.
  EXPECT_EQ(DeviceViewDrawImage(nullptr), 0);
}

TEST_F(DevicePicture, TextsShowDisplayNamesAndLeaveMissingOnesAlone) {
  openWith({});
  ticket("ZTInputSlot", "tray2");  // keywords match ignoring case
  ticket("OutputBin", "NoSuchBin");
  EXPECT_EQ(DeviceViewDrawNameText(&block_), 0);
  EXPECT_EQ(DeviceViewDrawSourceText(&block_), 0);
  EXPECT_EQ(DeviceViewDrawOutputTrayText(&block_), 0);
  EXPECT_EQ(name_->stringValue()->utf8(), "Orbita 71K-3 PS");
  EXPECT_EQ(source_->stringValue()->utf8(), "Tray 2");
  // NoSuchBin has no display name in the PPD, so the field keeps its marker text while the call
  // still returns 0.
  EXPECT_EQ(tray_->stringValue()->utf8(), "old");
  EXPECT_FALSE(DeviceViewCreatePPDAliasArgument(cf::str("Binding").get(), session()));  // no ticket value
  EXPECT_FALSE(DeviceViewCreatePPDAliasArgument(nullptr, session()));
}

TEST_F(DevicePicture, VersionLogoPath) {
  openWith({});
  cf::Ref<cf::URL> url;
  EXPECT_EQ(DeviceViewGetVersionPictPath(nullptr, &url), -50);
  EXPECT_EQ(DeviceViewGetVersionPictPath(&block_, nullptr), -50);
  ASSERT_EQ(DeviceViewGetVersionPictPath(&block_, &url), 0);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->path(), sys::resolve(std::string(kDv) + "ver/logo.png"));

  // The replaced section has a dialog type but names no picture. The call then returns 0 and
  // leaves the reference as it was, so a caller has to test the URL as well as the result.
  block_.dictEntry = cf::Dictionary::create({{"Version", cf::Dictionary::create({{"DialogType", s("1M")}})}});
  cf::Ref<cf::URL> untouched;
  ASSERT_EQ(DeviceViewGetVersionPictPath(&block_, &untouched), 0);
  EXPECT_FALSE(untouched);
}

TEST_F(DevicePicture, FileVersionFromThePpdLine) {
  struct Case {
    const char* line;
    // A version needs both quotation marks around it; with either one missing there is none, and
    // the text is not used in part.
    const char* version;  // null: none
  } cases[] = {
      {"*FileVersion: \"2.10.3\"", "2.10.3"},
      {"*FileVersion: \"2.1", nullptr},
      {"*FileVersion: 2.1", nullptr},
      // The text after the prefix does not fit the 256-byte buffer.
      {nullptr, nullptr},
  };
  open("Orbita_71K_3");
  for (const Case& c : cases) {
    // The null entry stands for a line built here with 300 digits.
    const std::string line = c.line ? c.line : "*FileVersion: \"" + std::string(300, '9') + "\"";
    // Read from the file each time, after the host opened it.
    root_.replaceLine(kQueuePpd, "*FileVersion:", line);
    cf::Ref<cf::String> version = GetPpdVersionArgument(session());
    if (c.version) {
      ASSERT_TRUE(version) << line;
      EXPECT_EQ(version->utf8(), c.version);
    } else {
      EXPECT_FALSE(version) << line;
    }
  }
}

TEST_F(DevicePicture, PpdLineSearch) {
  open("Orbita_71K_3");
  char buffer[8] = "keep";
  // Found, but the text after the prefix does not fit: the buffer stays as it was.
  EXPECT_EQ(GetppdLineArgument("*NickName:", buffer, sizeof buffer, session()), 1);
  EXPECT_STREQ(buffer, "keep");
  char big[256] = {};
  EXPECT_EQ(GetppdLineArgument("*ModelName:", big, sizeof big, session()), 1);
  // The copy is the raw rest of the line, with the leading space, the quotation marks and the line
  // break still in it.
  EXPECT_STREQ(big, " \"Orbita 71K-3\"\n");
  // With no buffer the call serves as a plain test for the keyword.
  EXPECT_EQ(GetppdLineArgument("*NickName:", nullptr, 0, session()), 1);
  EXPECT_EQ(GetppdLineArgument("*NoSuchKeyword:", big, sizeof big, session()), 0);
  // An empty prefix would match any line, so it is treated as not found, as is a missing session.
  EXPECT_EQ(GetppdLineArgument("", big, sizeof big, session()), 0);
  EXPECT_EQ(GetppdLineArgument("*NickName:", big, sizeof big, nullptr), 0);
}

// The sample driver's rules and pictures: every layer they name is drawn by the generator.
TEST_F(DevicePicture, SampleRulesNameReadableLayers) {
  open("Orbita_71K_3");
  // open() is used instead of openWith(), so the plist's own Main rules stay in force. No control
  // table is set, because choosing layers and finding the logo do not need one.
  DeviceViewInit(&block_, session());
  ASSERT_EQ(DeviceViewCreateInstallableOptionGroup(&block_), 0);
  acquired("PaperFeedUnit", "TwoTrays");
  acquired("LCTUnit", "Installed");
  acquired("Finisher", "InnerFinisher");
  acquired("PunchUnit", "2_3Holes");
  ticket("OutputBin", "ShiftTray");
  const Names chosen = layers();
  EXPECT_EQ(chosen, (Names{"body.png", "paper_feed_unit.png", "lct.png", "finisher_inner.png", "punch_unit.png",
                           "out_shift.png"}));
  // The names alone would match even if a file were missing, and drawing skips unreadable files
  // silently, so each layer is loaded here.
  for (const std::string& name : chosen) EXPECT_TRUE(gfx::loadImage(root_.file(kDv + name))) << name;
  cf::Ref<cf::URL> logo;
  ASSERT_EQ(DeviceViewGetVersionPictPath(&block_, &logo), 0);
  ASSERT_TRUE(logo);
  EXPECT_TRUE(gfx::loadImage(logo->path()));
}

}  // namespace
