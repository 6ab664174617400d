/*
 * Fills a pane's hint area or hides it, and looks up hint texts by number. Showing a hint sets the
 * icon, then the text, then a font size that fits, and unhides the text field last. The size that
 * fitting starts from is kept in the pane's own record between calls.
 */
#include "constraints/help_control_info.h"

#include <algorithm>
#include <cmath>

#include "cf/url.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "core/core_context.h"
#include "store/print_settings.h"
#include "ui/control.h"
#include "ui/render.h"

namespace {

constexpr double kSmallestHintSize = 10;

// Sets the hint field's font so the text fits on its one line where it can.
void fitHintText(PDEControlData* record, const cf::String* text, HelpControlInfo* help) {
  auto* field = zt::as<ui::Control>(record);
  if (!field) return;
  ui::Font font = field->font();
  // Taken once, before the first setFont below, because the field's font may later be a shrunken
  // one. Each hint starts again from this size, so a short hint after a long one returns to full
  // size.
  if (help->textSize <= 0) help->textSize = font.size;
  font.size = help->textSize;
  const std::string utf8 = text ? text->utf8() : std::string();
  double room = field->frame().width - 6;  // the field's insets
  double width = ui::measureText(utf8, font);
  // The first guess scales by the width ratio, rounded down to half a point: size 12, room 200 and
  // width 220 give 10.9, so 10.5.
  if (width > room && room > 0)
    font.size = std::max(kSmallestHintSize, std::floor(font.size * room / width * 2) / 2);
  // Half-point steps down until it fits or reaches the smallest size.
  while (font.size > kSmallestHintSize && ui::measureText(utf8, font) > room) font.size -= 0.5;
  // The floor of 10 would enlarge a field whose own size is 9; this puts it back to 9.
  if (font.size > help->textSize) font.size = help->textSize;
  field->setFont(font);
  field->setToolTip(utf8);
}

}  // namespace

void PDECoreCSTHelpDisplayArgument(const cf::String* text, ZTSession*, HelpControlInfo* help) {
  if (!help || !help->helpIcon || !help->helpStatic) return;
  if (!text) {
    PDEControlDataSetHidden(help->helpIcon, true);
    PDEControlDataSetHidden(help->helpStatic, true);
    if (auto* field = zt::as<ui::Control>(help->helpStatic)) field->setToolTip({});
    return;
  }
  cf::Ref<cf::String> folder = PDECoreCopyIconDirectoryPathString();
  std::string path = PDECoreResolvePath(folder.get()) + "/Hint.icns";
  PDEControlDataSetIconByURL(help->helpIcon, cf::URL::createFileURL(path).get());
  // Hiding took the icon away with the text; it comes back with it.
  PDEControlDataSetHidden(help->helpIcon, false);
  PDEControlDataSetStringValue(help->helpStatic, text);
  fitHintText(help->helpStatic, text, help);
  PDEControlDataSetHidden(help->helpStatic, false);
}

cf::Ref<cf::String> CopyConstraintHintString(ZTSession* session, int32_t id) {
  cf::Ref<cf::String> key = cf::String::createFormat("HINT_%03d", id);
  cf::Ref<cf::String> text = ZTCopyLocalizedStringFromTableInBundle(session, key.get(), cf::str("Localizable").get());
  if (!text || text->equals(key->utf8())) return nullptr;
  return text;
}
