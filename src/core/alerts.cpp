/*
 * Shows modal alerts and runs the waiting sheet. The alert functions all end in showAlert, which
 * picks the panel by type and blanks the titles that the button count does not call for; the text
 * check sends the message from PDEControlDataCheckTextEx down the same path. WaitMessageStart and
 * WaitMessageEnd pass a heap record between them, so each record must be ended exactly once.
 */
#include "core/alerts.h"

#include <new>
#include <string>

#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "controls/control_text_check.h"
#include "ui/alert.h"
#include "ui/button.h"
#include "ui/window.h"

namespace {

// A null title or message becomes empty text.
std::string text(const cf::String* s) { return s ? s->utf8() : std::string(); }

int32_t showAlert(int16_t type, const cf::String* title, const cf::String* message, int16_t buttonCount,
                  const cf::String* defaultTitle, const cf::String* alternateTitle, const cf::String* otherTitle) {
  std::string alternate, other;
  // Counts other than 2 and 3 leave both titles empty, so 1 and 4 alike pass on just the default
  // title.
  if (buttonCount == 2) {
    alternate = text(alternateTitle);
  } else if (buttonCount == 3) {
    alternate = text(alternateTitle);
    other = text(otherTitle);
  }
  int64_t answer;
  switch (type) {
    case kZTAlertTypeCritical:
      answer = ui::runCriticalAlertPanel(text(title), text(message), text(defaultTitle), alternate, other);
      break;
    case 0:
    case 1:
    case 3:
      answer = ui::runAlertPanel(text(title), text(message), text(defaultTitle), alternate, other);
      break;
    default:
      // The same number as the alternate button's answer, so the caller cannot tell the two apart.
      return 0;
  }
  return static_cast<int16_t>(answer);
}

}  // namespace

int32_t MyShowAlertArgument(int16_t type, const cf::String* title, const cf::String* message, int16_t buttonCount,
                            bool, const cf::String* defaultTitle, const cf::String* alternateTitle,
                            const cf::String* otherTitle, int32_t, ZTSession*) {
  return showAlert(type, title, message, buttonCount, defaultTitle, alternateTitle, otherTitle);
}

int32_t MyShowAlertForActEvtArgument(int16_t type, const cf::String* title, const cf::String* message,
                                     int16_t buttonCount, bool, const cf::String* defaultTitle,
                                     const cf::String* alternateTitle, const cf::String* otherTitle, int32_t,
                                     ZTSession*) {
  return showAlert(type, title, message, buttonCount, defaultTitle, alternateTitle, otherTitle);
}

int32_t MyShowSimpleAlertArgument(int16_t type, const cf::String* title, const cf::String* message,
                                  ZTSession* session) {
  return MyShowAlertArgument(type, title, message, 1, false, nullptr, nullptr, nullptr, 0, session);
}

int32_t MyShowSimpleAlertForActEvtArgument(int16_t type, const cf::String* title, const cf::String* message,
                                           ZTSession* session) {
  return MyShowAlertForActEvtArgument(type, title, message, 1, false, nullptr, nullptr, nullptr, 0, session);
}

WaitMessageRecord* WaitMessageStart(ui::Window* window, ui::Window* sheet, bool bringToFront, ui::Control* button) {
  // The windows and the record are settled before the button is touched, so a null answer leaves
  // nothing to undo.
  if (!window || !sheet) return nullptr;
  auto* record = new (std::nothrow) WaitMessageRecord;
  if (!record) return nullptr;
  record->window = cf::Ref<ui::Window>(window);
  record->sheet = cf::Ref<ui::Window>(sheet);
  record->button = cf::Ref<ui::Control>(button);
  if (button) button->setEnabled(false);
  if (bringToFront) {
    window->center();
    window->makeKeyAndOrderFront();
  }
  window->beginSheet(sheet);
  return record;
}

void WaitMessageEnd(WaitMessageRecord* record) {
  if (!record) return;
  record->sheet->close();
  // The parent is asked for after the close, so endSheet runs only for a sheet that is still
  // attached.
  if (record->sheet->sheetParent()) record->window->endSheet(record->sheet.get());
  if (record->button) {
    record->button->setEnabled(true);
    if (auto* push = dynamic_cast<ui::Button*>(record->button.get())) push->setKeyEquivalent("\r");
  }
  // The record's references go with it, so the pointer must not be used or ended again.
  delete record;
}

bool PDEControlDataCheckTextAndShowAlertArgument(PDEControlData* r, const cf::String* label, const void*, const void*,
                                                 ZTSession* session) {
  if (!r || !isEditKind(r->kind)) return true;
  cf::Ref<cf::String> message;
  int32_t code = PDEControlDataCheckTextEx(r, label, nullptr, session, &message);
  // The message goes in as the alert's title. The result rests on the code alone: a text that
  // fails without a message is refused with no alert shown.
  if (message) (void)MyShowSimpleAlertArgument(kZTAlertTypeCritical, message.get(), nullptr, session);
  return code == kZTTextValid;
}
