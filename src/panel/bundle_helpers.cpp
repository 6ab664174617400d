/*
 * Moves text-field and check-box values between an engine's control table and a print-settings
 * store, and checks the text before a job goes on. The helpers share one walk over the table and
 * filter its records by kind, key and control. Text passes through the engine's Encode on the way
 * into the store and through Decode on the way back, under the same record key, so saving and
 * loading mirror each other. Saving and validating both refresh the record's edit string from its
 * control as they read it.
 */
#include "panel/bundle_helpers.h"

#include "controls/control_table.h"
#include "controls/control_text_check.h"
#include "controls/control_values.h"
#include "core/alerts.h"
#include "core/core_context.h"
#include "printcore/print_settings.h"
#include "store/ticket.h"
#include "sys/system.h"
#include "text/page_list.h"
#include "ui/control.h"
#include "ui/text_field.h"

namespace zt {

namespace {

// The callers use the key and the control without testing them again, so both are required here
// along with the kind.
bool isTextField(const PDEControlData* r) {
  return r->key && (r->kind == kCtlKindEditText || r->kind == kCtlKindUnicodeEditText) && r->control;
}

// The callback cannot end the walk early; a caller that wants to stop must ignore the remaining
// records itself.
template <typename F>
void forEachRecord(ZTComWin* engine, F&& f) {
  if (!engine || !engine->mCTLtableRef) return;
  const int16_t n = PDEControlDataTblGetCount(engine->mCTLtableRef);
  for (int16_t i = 0; i < n; ++i)
    if (PDEControlData* r = PDEControlDataGetByIndex(engine->mCTLtableRef, i)) f(r);
}

// The field's current text, also kept as the record's edit string.
cf::Ref<cf::String> fieldText(PDEControlData* r) {
  PDEControlDataUpdateSetting(r);
  cf::MutableString* s = PDEControlDataGetEditTextString(r);
  return cf::str(s ? s->utf8() : std::string());
}

cf::Ref<cf::String> labelFor(ZTComWin* engine, const PDEControlData* r) {
  // The table ends at a row with id 0 and no custom flag, so a custom row with id 0 does not stop
  // the search. A label that localises to nothing is passed over, and the key is the last resort.
  if (engine->mObject)
    if (auto table = engine->mObject->CMSummaryTable(); table && *table)
      for (const SummaryTableEntry* row = *table; row->controlID != 0 || row->custom; ++row)
        if (row->controlID == r->id && row->labelKey)
          if (cf::Ref<cf::String> s = engine->LocalizedString(cf::str(row->labelKey).get()); s && !s->empty())
            return s;
  return cf::str(r->key->utf8());
}

bool isPageNumberType(const TextInfo* info) {
  return info && (info->textType == kTextTypeChapter || info->textType == kTextTypePageNum ||
                  info->textType == kTextTypePageNum2);
}

}  // namespace

int32_t SpSaveTextFields(ZTComWin* engine, pc::PrintSettings* store) {
  if (!store) return 0;
  int32_t written = 0;
  forEachRecord(engine, [&](PDEControlData* r) {
    if (!isTextField(r)) return;
    cf::Ref<cf::String> text = fieldText(r);
    // A secure field's value is stored only encrypted: without its key among the encryption
    // targets it would be readable by anyone with the ticket.
    if (dynamic_cast<ui::SecureTextField*>(r->control) &&
        !PDECoreIsEncryptionTargetArgument(r->key.get(), engine->mZTSession)) {
      sys::log("secure field %s is not an encryption target: its value is not stored", r->key->utf8().c_str());
      ZTDictionaryRemoveValue(store, r->key.get());
      return;
    }
    // An empty text skips Encode and gives null, so a cleared field and a failed encoding both
    // take the branch that removes the key.
    cf::Ref<cf::String> stored = text->empty() ? nullptr : engine->Encode(r->key.get(), text.get());
    // A value that cannot be stored (too long, no cipher) is never kept in the clear.
    if (!stored || stored->empty()) {
      ZTDictionaryRemoveValue(store, r->key.get());
      return;
    }
    ZTDictionarySetValue(store, r->key.get(), stored.get());
    ++written;
  });
  return written;
}

int32_t SpLoadTextFields(ZTComWin* engine, pc::PrintSettings* store) {
  if (!store) return 0;
  int32_t set = 0;
  forEachRecord(engine, [&](PDEControlData* r) {
    if (!isTextField(r)) return;
    // An entry that is not a string counts as absent, and the field keeps its text.
    auto* stored = cf::dyn<cf::String>(ZTDictionaryGetValue(store, r->key.get()));
    if (!stored) return;
    cf::Ref<cf::String> plain = engine->Decode(r->key.get(), stored);
    if (!plain) return;
    // The control and the record's edit string are set together, so that neither is left holding
    // the earlier text.
    if (auto* c = dynamic_cast<ui::Control*>(r->control)) c->setStringValue(plain.get());
    PDEControlDataSetEditTextString(r, plain.get());
    ++set;
  });
  return set;
}

int32_t SpSaveTicketCheckBoxes(ZTComWin* engine, pc::PrintSettings* store) {
  if (!store) return 0;
  int32_t written = 0;
  forEachRecord(engine, [&](PDEControlData* r) {
    if (!r->key || r->kind != kCtlKindCheckBox || PDEControlDataPPDInfo(r)) return;
    const int32_t state = PDEControlDataGetIntValue(r, true);
    // A negative state is neither on nor off: the key keeps whatever the store already holds.
    if (state < 0) return;
    ZTDictionarySetValue(store, r->key.get(), cf::str(state ? "True" : "False").get());
    ++written;
  });
  return written;
}

int32_t SpValidateTextFields(ZTComWin* engine, cf::Ref<cf::String>* outMessage) {
  if (outMessage) *outMessage = nullptr;
  int32_t failed = 0;
  forEachRecord(engine, [&](PDEControlData* r) {
    // The first failing id doubles as the stop flag, so later records are neither checked nor
    // refreshed. Disabled or hidden fields cannot block the job.
    if (failed || !isTextField(r) || !PDEControlDataIsEnabled(r) || PDEControlDataIsHidden(r)) return;
    TextInfo* info = PDEControlDataTextInfo(r);
    if (!info) return;
    cf::Ref<cf::String> text = fieldText(r);
    cf::Ref<cf::String> label = labelFor(engine, r);
    int32_t code = 0;
    cf::Ref<cf::String> message;
    // The page list itself is thrown away; only the code and message from parsing it matter here.
    if (isPageNumberType(info))
      (void)PageNumListCreate(text.get(), info, engine->mZTSession, &code, &message);
    else
      code = PDEControlDataCheckTextEx(r, label.get(), nullptr, engine->mZTSession, &message);
    if (code == 0) return;
    // InitControls ends its definitions at id 0, so a record's id can stand for failure while 0
    // means that all passed.
    failed = r->id;
    if (outMessage) *outMessage = message;
  });
  return failed;
}

bool SpValidateTextFieldsAndAlert(ZTComWin* engine) {
  cf::Ref<cf::String> message;
  if (SpValidateTextFields(engine, &message) == 0) return true;
  // A failing field without a message still gives false, but no alert appears.
  if (message)
    (void)MyShowSimpleAlertArgument(kZTAlertTypeCritical, message.get(), nullptr,
                                    engine ? engine->mZTSession : nullptr);
  return false;
}

}  // namespace zt
