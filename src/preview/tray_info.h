// What each paper tray holds, for a detail view with a tray pop-up: the paper type, colour,
// punching and weight of the current job (the ticket) and of every tray (the model tree's
// "TrayListSetting"), with the PPD's defaults for whatever neither gives. Tray i is choice
// i + 1 of "ZTInputSlot" and menu item i + 1 of the pop-up: the first choice is not a tray.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cf/string.h"
#include "ppd/ppd_option.h"

namespace ui {
class PopUpButton;
}
struct ZTSession;

struct TrayTicketEntry {
  uint8_t enabled = 0;
  int64_t index = 0;  // position in the slot option, from 1
  cf::Ref<cf::String> slotKey;
  cf::Ref<cf::String> mediaType;
  cf::Ref<cf::String> color;
  cf::Ref<cf::String> punching;
  cf::Ref<cf::String> weight;
};

struct TrayTicketInfo {
  std::unique_ptr<uint8_t[]> itemStates;  // one per slot choice: the pop-up item is enabled
  std::unique_ptr<uint8_t[]> spareStates;
  uint32_t slotCount = 0;
  uint8_t active = 0;
  zt::PPDUIOptionPtr slotOption;       // "ZTInputSlot"
  zt::PPDUIOptionPtr mediaTypeOption;  // "MediaType"
  zt::PPDUIOptionPtr colorOption;      // "ZTMediaColor"
  zt::PPDUIOptionPtr punchOption;      // "Prepunched"
  zt::PPDUIOptionPtr weightOption;     // "ZTMediaWeight"
  uint8_t flags[5] = {};
  TrayTicketEntry current;
  int32_t trayCount = 0;
  std::vector<TrayTicketEntry> trays;
};

// Clears and fills the record, rebuilds the pop-up from the slot option with the items the
// installed options rule out disabled, and enables each tray as its item is.
void DetailViewTrayInit(TrayTicketInfo* record, ui::PopUpButton* popup, ZTSession* session);
// Reads the values of the current job and of every tray again.
void DetailViewTrayUIUpdate(TrayTicketInfo* record, ZTSession* session);
// Deletes the option records, the buffers and the trays.
void DetailViewTrayTerminate(TrayTicketInfo* record);
// Terminate, then init; nothing without record or session record.
void DetailViewTrayRemake(TrayTicketInfo* record, ui::PopUpButton* popup, ZTSession* session);
