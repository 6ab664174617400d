#include "constraints/help_control_info.h"

#include "cf/url.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "core/core_context.h"
#include "store/print_settings.h"

void PDECoreCSTHelpDisplayArgument(const cf::String* text, ZTSession*, HelpControlInfo* help) {
  if (!help || !help->helpIcon || !help->helpStatic) return;
  if (!text) {
    PDEControlDataSetHidden(help->helpIcon, true);
    PDEControlDataSetHidden(help->helpStatic, true);
    return;
  }
  cf::Ref<cf::String> folder = PDECoreCopyIconDirectoryPathString();
  std::string path = PDECoreResolvePath(folder.get()) + "/Hint.icns";
  PDEControlDataSetIconByURL(help->helpIcon, cf::URL::createFileURL(path).get());
  // Hiding took the icon away with the text; it comes back with it.
  PDEControlDataSetHidden(help->helpIcon, false);
  PDEControlDataSetStringValue(help->helpStatic, text);
  PDEControlDataSetHidden(help->helpStatic, false);
}

cf::Ref<cf::String> CopyConstraintHintString(ZTSession* session, int32_t id) {
  cf::Ref<cf::String> key = cf::String::createFormat("HINT_%03d", id);
  cf::Ref<cf::String> text = ZTCopyLocalizedStringFromTableInBundle(session, key.get(), cf::str("Localizable").get());
  if (!text || text->equals(key->utf8())) return nullptr;
  return text;
}
