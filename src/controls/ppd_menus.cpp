/*
 * Builds pop-up menus and check box states from PPD option records, and disables the choices that
 * conflict with the installed options. PDECustomSetPPDItemsForControlArgument can start from a key
 * alone, and makes the menu before choosing the default. DisableMenuItemsWithInstallableOption
 * works on an already filled menu and finds its items by choice index, so it has to run after the
 * rebuild.
 */
#include "controls/ppd_menus.h"

#include "controls/control_kind.h"
#include "ppd/ppd_lookup.h"
#include "store/print_settings.h"
#include "ui/button.h"
#include "ui/popup_button.h"

namespace {

// Null equals nothing, not even another null, so a missing keyword or value never matches.
bool equalsIgnoringCase(const cf::String* a, const cf::String* b) { return a && b && a->compareCaseInsensitive(*b) == 0; }
bool equalsIgnoringCase(const cf::String* a, std::string_view b) { return equalsIgnoringCase(a, cf::str(b).get()); }

}  // namespace

void RebuildPopupMenuWithPPDOption(ui::PopUpButton* popup, const PPDUIOption* option) {
  if (!popup || !option) return;
  popup->removeAllItems();
  cf::Ref<ui::Menu> menu = cf::make<ui::Menu>();
  for (const PPDUIChoice& c : option->choices) {
    if (equalsIgnoringCase(c.key.get(), kPPDSeparatorKey)) {
      menu->addItem(ui::MenuItem::separatorItem().get());
    } else if (equalsIgnoringCase(c.key.get(), kPPDCustomProfileChoice)) {
      // No item is made, so the hidden step below must be passed over too: it acts on the last
      // item, which would belong to an earlier choice.
      continue;
    } else {
      menu->addItemWithTitle(c.alias ? c.alias->utf8() : std::string());
    }
    if (c.hidden) menu->itemAtIndex(menu->numberOfItems() - 1)->setHidden(true);
  }
  popup->setMenu(menu.get());
  popup->setAutoenablesItems(false);
}

void SetPopupMenuDefaultWithPPDOption(ui::PopUpButton* popup, const PPDUIOption* option) {
  if (popup && option) popup->setIntegerValue(option->defIndex);
}

void SetCheckBoxDefaultWithPPDOption(ui::Button* checkBox, const PPDUIOption* option) {
  if (checkBox && option) checkBox->setState(PPDUIOptionIndexToCheckBoxState(option, option->defIndex));
}

// Only disables: an item switched off by one call stays so until the menu is rebuilt with fresh
// items.
void DisableMenuItemsWithInstallableOption(ui::PopUpButton* popup, const PPDUIOption* option, ZTSession* session) {
  if (!popup || !option || !session) return;
  popup->setAutoenablesItems(false);
  ppd_file_t* ppd = nullptr;
  (void)GetPPDReference(session, &ppd);  // null when the host has none
  cf::Ref<cf::Dictionary> installed = CreatePPDInstallableOptionDict(ppd);
  cf::Ref<cf::Array> constraints = CreatePPDConstraintsArray(ppd);
  // Released once both tables are built; everything below reads only those.
  FreePPDReference(ppd);
  if (!installed || !constraints) return;
  for (const cf::Ref<cf::Object>& item : constraints->items()) {
    auto* c = cf::dyn<cf::Dictionary>(item.get());
    if (!c) continue;
    auto* option1 = c->getAs<cf::String>("option1");
    auto* choice1 = c->getAs<cf::String>("choice1");
    auto* option2 = c->getAs<cf::String>("option2");
    auto* choice2 = c->getAs<cf::String>("choice2");
    if (!option1 || !choice1 || !option2 || !choice2) continue;
    // A rule applies when this option stands second and the installed option first. With Tray and
    // None as the first pair and Size and A3 as the second, the A3 item is disabled only while
    // Tray is set to None.
    if (!equalsIgnoringCase(option2, option->keyword.get())) continue;
    // The installed option is looked up ignoring case, as the rule's own keywords may be spelled.
    const cf::String* current = nullptr;
    for (const auto& [key, value] : installed->entries())
      if (equalsIgnoringCase(option1, key)) current = cf::dyn<cf::String>(value.get());
    if (!equalsIgnoringCase(current, choice1)) continue;
    int32_t index = PPDUIOptionKeyToIndex(option, choice2);
    if (ui::MenuItem* menuItem = index >= 0 ? popup->itemAtIndex(index) : nullptr) menuItem->setEnabled(false);
  }
}

void PDECustomSetPPDItemsForControlArgument(const cf::String* key, uint32_t kind, ui::View* control,
                                            const PPDUIOption* option, ZTSession* session) {
  if (!key || !control || (kind != kCtlKindPopupButton && kind != kCtlKindCheckBox)) return;
  // Owns the record built below; option points to it, so it has to live to the end of the
  // function.
  zt::PPDUIOptionPtr temporary;
  if (!option) {
    ppd_file_t* ppd = nullptr;
  (void)GetPPDReference(session, &ppd);  // null when the host has none
    temporary.reset(CreatePPDUIOptionWithCFKey(ppd, key, session));
    FreePPDReference(ppd);
    option = temporary.get();
    if (!option) return;
  }
  if (kind == kCtlKindPopupButton) {
    if (auto* popup = dynamic_cast<ui::PopUpButton*>(control)) {
      RebuildPopupMenuWithPPDOption(popup, option);
      SetPopupMenuDefaultWithPPDOption(popup, option);
    }
  } else if (auto* box = dynamic_cast<ui::Button*>(control)) {
    SetCheckBoxDefaultWithPPDOption(box, option);
  }
}
