// Pop-up menus and check boxes filled from option records. Menu item i is always choice i: a
// hidden choice becomes a hidden item, not a missing one. Enabling is set item by item, so every
// pop-up filled here has automatic item enabling off.
#pragma once

#include <cstdint>

#include "cf/string.h"
#include "ppd/ppd_option.h"

namespace ui {
class View;
class PopUpButton;
class Button;
}  // namespace ui

void RebuildPopupMenuWithPPDOption(ui::PopUpButton* popup, const PPDUIOption* option);
void SetPopupMenuDefaultWithPPDOption(ui::PopUpButton* popup, const PPDUIOption* option);
void SetCheckBoxDefaultWithPPDOption(ui::Button* checkBox, const PPDUIOption* option);
// Disables the items that an installed option, as now set, excludes through a PPD constraint.
void DisableMenuItemsWithInstallableOption(ui::PopUpButton* popup, const PPDUIOption* option, ZTSession* session);
// Fills a 'popb' (menu and default item) or 'cbox' (default state) from its option record, or
// from a temporary one built for the key. Other kinds are left alone.
void PDECustomSetPPDItemsForControlArgument(const cf::String* key, uint32_t kind, ui::View* control,
                                            const PPDUIOption* option, ZTSession* session);
