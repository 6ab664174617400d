/*
 * Gathers the paper settings of the current job and of every tray into one record and ties them to
 * a pop-up menu. DetailViewTrayInit clears the record, marks it active, has fill read the PPD
 * options and size the trays, then copies the menu's item states to them. DetailViewTrayUIUpdate
 * can run again on the same record, as it replaces the values but keeps the options and trays. The
 * kFields table drives the loops, so the four settings are treated alike.
 */
#include "preview/tray_info.h"

#include "cf/dictionary.h"
#include "controls/control_helpers.h"
#include "controls/ppd_menus.h"
#include "core/core_context.h"
#include "ppd/ppd_lookup.h"
#include "store/ticket.h"
#include "ui/popup_button.h"

namespace {

// Pairs a PPD key with the members that hold its option and its value, so a further setting needs
// a row in kFields and both members.
struct Field {
  const char* key;
  zt::PPDUIOptionPtr TrayTicketInfo::*option;
  cf::Ref<cf::String> TrayTicketEntry::*value;
};

// The four paper settings every entry carries, besides its slot.
const Field kFields[] = {
    {"MediaType", &TrayTicketInfo::mediaTypeOption, &TrayTicketEntry::mediaType},
    {"ZTMediaColor", &TrayTicketInfo::colorOption, &TrayTicketEntry::color},
    {"Prepunched", &TrayTicketInfo::punchOption, &TrayTicketEntry::punching},
    {"ZTMediaWeight", &TrayTicketInfo::weightOption, &TrayTicketEntry::weight},
};

cf::Ref<cf::String> ticketString(ZTSession* session, const char* key) {
  cf::String* value = nullptr;
  if (PDECustomGetJobTicketPPDDict(session, cf::str(key).get(), &value) != 0 || !value) return nullptr;
  return cf::Ref<cf::String>(value);
}

cf::Ref<cf::String> defaultOf(const zt::PPDUIOptionPtr& option) {
  return option ? cf::Ref<cf::String>(PPDUIOptionGetDefaultKey(option.get())) : nullptr;
}

// When the slot option or all four paper options are missing, the record gets no trays or buffers;
// options already created remain in it.
void fill(TrayTicketInfo* r, ZTSession* session) {
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0 || !ppd) return;
  r->slotOption.reset(CreatePPDUIOption(ppd, "ZTInputSlot", session));
  for (const Field& f : kFields) (r->*f.option).reset(CreatePPDUIOption(ppd, f.key, session));
  if (!r->slotOption) return;
  bool any = false;
  for (const Field& f : kFields) any = any || (r->*f.option);
  if (!any) return;

  // With 5 choices slotCount is 5 and trayCount 4, and trays 0 to 3 take choices 1 to 4. A count
  // of 0 or less gives no trays.
  const int16_t choices = PPDUIOptionGetItemCount(r->slotOption.get());
  r->slotCount = choices > 0 ? uint32_t(choices) : 0;
  r->itemStates = std::make_unique<uint8_t[]>(r->slotCount);
  r->spareStates = std::make_unique<uint8_t[]>(r->slotCount);
  r->trayCount = choices > 1 ? choices - 1 : 0;
  r->trays.assign(size_t(r->trayCount), TrayTicketEntry{});
  for (int32_t i = 0; i < r->trayCount; ++i) {
    TrayTicketEntry& tray = r->trays[size_t(i)];
    tray.enabled = 1;
    tray.index = i + 1;
    tray.slotKey = cf::Ref<cf::String>(PPDUIOptionIndexToKey(r->slotOption.get(), i + 1));
  }
  DetailViewTrayUIUpdate(r, session);
}

}  // namespace

void DetailViewTrayUIUpdate(TrayTicketInfo* r, ZTSession* session) {
  if (!r || !r->active || !session) return;
  TrayTicketEntry& current = r->current;
  current.slotKey = ticketString(session, "ZTInputSlot");
  for (const Field& f : kFields) current.*f.value = (r->*f.option) ? ticketString(session, f.key) : nullptr;

  cf::MutableDictionary* model = PDECoreGetModelDictionary(session);
  auto* loaded = model ? model->getAs<cf::Dictionary>("TrayListSetting") : nullptr;
  // A value that is not found becomes null here, which drops the old one and lets the defaults
  // below fill the gap.
  for (TrayTicketEntry& tray : r->trays) {
    auto* entry = (loaded && tray.slotKey) ? loaded->getAs<cf::Dictionary>(tray.slotKey->utf8()) : nullptr;
    for (const Field& f : kFields) {
      cf::String* value = (entry && (r->*f.option)) ? entry->getAs<cf::String>(f.key) : nullptr;
      tray.*f.value = cf::Ref<cf::String>(value);
    }
  }

  if (!r->current.slotKey) r->current.slotKey = defaultOf(r->slotOption);
  auto defaults = [&](TrayTicketEntry& e) {
    for (const Field& f : kFields)
      if (!(e.*f.value)) e.*f.value = defaultOf(r->*f.option);
  };
  defaults(r->current);
  for (TrayTicketEntry& tray : r->trays) defaults(tray);
}

void DetailViewTrayInit(TrayTicketInfo* r, ui::PopUpButton* popup, ZTSession* session) {
  if (!r) return;
  DetailViewTrayTerminate(r);
  // Must be set before fill, whose last step returns at once on an inactive record.
  r->active = 1;
  fill(r, session);
  if (!r->slotOption || !popup) return;
  RebuildPopupMenuWithPPDOption(popup, r->slotOption.get());
  DisableMenuItemsWithInstallableOption(popup, r->slotOption.get(), session);
  if (!r->itemStates) return;
  (void)CCGetPopupButtonItemState(popup, int32_t(r->slotCount), r->itemStates.get());
  // The states already reflect the items disabled above; tray 3 takes the state of item 4.
  for (int32_t i = 0; i < r->trayCount; ++i)
    if (uint32_t(i) + 1 < r->slotCount) r->trays[size_t(i)].enabled = r->itemStates[size_t(i) + 1];
}

void DetailViewTrayTerminate(TrayTicketInfo* r) {
  if (!r) return;
  *r = TrayTicketInfo{};
}

void DetailViewTrayRemake(TrayTicketInfo* r, ui::PopUpButton* popup, ZTSession* session) {
  // Without a session the old record is kept, whereas DetailViewTrayInit would clear it first.
  if (!r || !session) return;
  DetailViewTrayTerminate(r);
  DetailViewTrayInit(r, popup, session);
}
