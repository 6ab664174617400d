/*
 * Polls the model's list of sleep items one after another, each until the printer's answer differs
 * from the item's sleep value. A failed query, a cancel or an item still asleep at its last poll
 * ends the whole run. The dialog changes its text at the first sleeping answer and gets it back at
 * the end.
 */
#include "device/sleep_release.h"

#include <strings.h>

#include <cstring>

#include "base/core_strings.h"
#include "device/timeouts.h"
#include "store/print_settings.h"
#include "ui/application.h"
#include "ui/responder.h"

namespace {

void showText(ZTSession* session, ui::Responder* dialog, const char* key) {
  if (!dialog) return;
  cf::Ref<cf::String> text = ZTCopyCoreString(session, key);
  ui::Application::shared().performSelectorOnMainThread(
      dialog, "updateMessage:", text.get(), false, ui::kDefaultMode | ui::kModalPanelMode | ui::kEventTrackingMode);
}

// A missing or unknown type is queried as an integer.
int32_t kindOf(const SnmpSleepModeItem& item) {
  if (item.valueType && item.valueType->compareCaseInsensitive(*cf::str("STRING")) == 0) return kMibValueString;
  if (item.valueType && item.valueType->compareCaseInsensitive(*cf::str("OID")) == 0) return kMibValueOID;
  return kMibValueInteger;
}

// Whether the answer is the one that means the printer still sleeps.
bool stillAsleep(const SnmpSleepModeItem& item, int32_t kind, const unsigned char* answer) {
  // An empty answer, or an item without a comparison string, counts as awake.
  if (kind != kMibValueInteger) {
    const char* text = reinterpret_cast<const char*>(answer);
    return *text && item.stringValue && ::strcasecmp(text, item.stringValue->c_str()) == 0;
  }
  int32_t value;
  std::memcpy(&value, answer, sizeof value);
  return value == static_cast<int32_t>(item.intValue);
}

}  // namespace

int32_t PDECoreSleepReleaseByMIB(ZTSession* session, ui::Responder* waitingDialog, MibCancelFlag* cancel) {
  if (GetSnmpSleepModeArgument(session) != 1) return 0;
  zt::SnmpSleepModePtr record(CreateSnmpSleepModeStructArgument(session));
  if (!record) return 0;

  int32_t result = 0;
  bool shown = false;
  const int32_t count = std::min(record->count, kSnmpSleepModeItemMax);
  for (int32_t i = 0; i < count && record->items[i] && result == 0; ++i) {
    const SnmpSleepModeItem& item = *record->items[i];
    if (!item.oid || item.oid->empty() || item.oid->utf8().size() > 127) continue;
    const int32_t kind = kindOf(item);
    // With a sleepCount of 3 there are three queries but two pauses, as the last poll gives up
    // before pausing. A count of 0 skips the item.
    for (uint32_t poll = 1; poll <= record->sleepCount; ++poll) {
      // One byte more than an answer can fill, so string answers stay terminated.
      unsigned char answer[kMibValueBufferSize + 1] = {};
      // The buffer must start cleared at each poll, because OID text is appended to what it holds.
      int32_t status = PDECoreGetMibValue(session, kind, item.oid->c_str(), answer, cancel);
      if (status != kMibNoErr) {
        result = status;
        break;
      }
      if (!stillAsleep(item, kind, answer)) break;
      if (!shown) {
        showText(session, waitingDialog, "WaitMessageWakeUp");
        shown = true;
      }
      if (poll == record->sleepCount) {
        result = -1;
        break;
      }
      // A cancel ends the pause at once, as it ends a query's wait.
      if (MibCancelSleep(cancel, record->sleepTime)) {
        result = kMibNoAddressErr;
        break;
      }
    }
  }
  if (shown) showText(session, waitingDialog, "WaitMessage");
  return result;
}
