/*
 * Checks how DetailViewTrayInit fills a TrayTicketInfo with an entry for each paper tray plus the
 * current selection. A tray takes its paper settings from the TrayListSetting tree of the model
 * dictionary and falls back to the PPD defaults, while the current selection comes from the
 * ticket. Ticket values, tree and PPD edits have to be in place before the call that reads them.
 */
#include <gtest/gtest.h>

#include "cf/dictionary.h"
#include "preview/tray_info.h"
#include "preview_fixture.h"
#include "ui/popup_button.h"

namespace {

class TrayInfoTest : public zttest::PreviewTest {};

TEST_F(TrayInfoTest, TraysTakeTheModelTreeAndThePPDDefaults) {
  open();
  ticket("ZTInputSlot", "Tray2");
  ticket("MediaType", "Thick");
  auto trays = cf::MutableDictionary::create();
  auto tray1 = cf::MutableDictionary::create();
  tray1->set("MediaType", cf::str("Recycled"));
  tray1->set("ZTMediaColor", cf::str("Yellow"));
  trays->set("Tray1", tray1);
  PDECoreGetModelDictionary(session())->set("TrayListSetting", trays);

  auto popup = cf::make<ui::PopUpButton>();
  TrayTicketInfo info;
  DetailViewTrayInit(&info, popup.get(), session());
  ASSERT_TRUE(info.active);
  ASSERT_TRUE(info.slotOption);
  // The first choice (automatic selection) is no tray.
  EXPECT_EQ(info.slotCount, 7u);
  ASSERT_EQ(info.trayCount, 6);
  ASSERT_EQ(info.trays.size(), 6u);
  // index counts the choices of the slot option with automatic selection as 0, so the first tray
  // is 1.
  EXPECT_EQ(info.trays[0].index, 1);
  EXPECT_EQ(info.trays[0].slotKey->utf8(), "Tray1");
  EXPECT_EQ(info.trays[1].index, 2);
  EXPECT_EQ(info.trays[0].mediaType->utf8(), "Recycled");
  EXPECT_EQ(info.trays[0].color->utf8(), "Yellow");
  EXPECT_EQ(info.trays[0].weight->utf8(), "Normal");
  // Tray2 has no tree entry, so it shows the default Plain; the ticket's Thick reaches only the
  // current selection.
  EXPECT_EQ(info.trays[1].mediaType->utf8(), "Plain");
  EXPECT_EQ(info.trays[1].punching->utf8(), "False");
  EXPECT_EQ(info.current.slotKey->utf8(), "Tray2");
  EXPECT_EQ(info.current.mediaType->utf8(), "Thick");
  EXPECT_EQ(info.current.color->utf8(), "White");
  EXPECT_EQ(popup->numberOfItems(), 7);
  // Trays the installed options rule out (no paper feed unit, no large-capacity tray) are off,
  // as their menu items are.
  for (const TrayTicketEntry& t : info.trays) {
    const std::string key = t.slotKey->utf8();
    EXPECT_EQ(t.enabled, key == "Tray1" || key == "Tray2" || key == "ManualFeed") << key;
    // itemStates includes automatic selection, so it is indexed by the tray's choice index and not
    // by its position in trays.
    EXPECT_EQ(t.enabled, info.itemStates[size_t(t.index)]) << key;
  }

  // An update reads again: values gone from the ticket fall back to the defaults.
  ticket("ZTInputSlot", nullptr);
  ticket("MediaType", nullptr);
  DetailViewTrayUIUpdate(&info, session());
  EXPECT_EQ(info.current.slotKey->utf8(), "Auto");
  EXPECT_EQ(info.current.mediaType->utf8(), "Plain");

  DetailViewTrayRemake(&info, popup.get(), nullptr);
  EXPECT_TRUE(info.active);
  DetailViewTrayTerminate(&info);
  EXPECT_FALSE(info.active);
  EXPECT_FALSE(info.slotOption);
  EXPECT_TRUE(info.trays.empty());
}

TEST_F(TrayInfoTest, WithoutPaperOptionsThereAreNoTrays) {
  // Renames the options before open() reads the PPD, turning MediaType into NotMediaType.
  // ZTInputSlot stays, so the slot option is still found but no tray entry is built.
  for (const char* option : {"MediaType", "ZTMediaColor", "Prepunched", "ZTMediaWeight"})
    root_.replaceLine(zttest::kQueue71, std::string("*OpenUI *") + option + "/",
                      std::string("*OpenUI *Not") + option + "/X: PickOne");
  open();
  TrayTicketInfo info;
  DetailViewTrayInit(&info, nullptr, session());
  EXPECT_TRUE(info.active);
  EXPECT_TRUE(info.slotOption);
  EXPECT_EQ(info.trayCount, 0);
  EXPECT_FALSE(info.current.slotKey);
}

}  // namespace
