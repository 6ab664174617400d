// The PPD pass of the constraint update: each pane row whose first half is in effect constrains
// the control bound to option2, or, when the pane does not show option2, moves option2 in the
// ticket to a choice the PPD accepts.
#include <cstring>
#include <string>

#include "base/key_table.h"
#include "constraints/constraint_actions.h"
#include "constraints/cst_condition.h"
#include "constraints/ppd_constraints.h"
#include "controls/control_table.h"
#include "ppd/ppd_option.h"
#include "ppd/ppd_writers.h"
#include "printcore/cups_ppd.h"
#include "printcore/print_settings.h"
#include "store/print_settings.h"
#include "store/ticket.h"

namespace {

struct CurrentValue {
  bool found = false;
  std::string text;
};

// option1's value: the pass's cache, else the ticket, else for "PageSize" the document's paper;
// a value read here joins the cache.
CurrentValue readCurrentValue(ZTSession* session, const char* option1, _ticketCacheNode** head, int32_t* count) {
  CurrentValue v;
  cf::Ref<cf::String> key = cf::str(option1);
  cf::String* cached = nullptr;
  if (head && count) vCheckTicketCache(head, *count, key.get(), &cached);
  if (cached) {
    v.found = true;
    v.text = cached->utf8();
    return v;
  }
  cf::String* value = nullptr;
  cf::Ref<cf::String> read;
  if (PDECustomGetJobTicketPPDDict(session, key.get(), &value) == 0 && value) {
    read = cf::Ref<cf::String>(value);
  } else if (key->equals("PageSize")) {
    uint8_t owned = 0;
    read = GetPaperNameByStandardTicketArgument(&owned, session);
  }
  if (!read) return v;
  v.found = true;
  v.text = read->utf8();
  if (head && count) (void)vAddTicketCache(head, count, key.get(), read.get());
  return v;
}

std::string mapTwice(ZTSession* session, const char* option1, std::string value) {
  cf::Ref<cf::String> key = cf::str(option1);
  if (!MyTicketIsConvertedKey(session, key.get())) return value;
  for (int i = 0; i < 2; ++i) {
    cf::String* mapped = MyTicketGetConvertedSetting(session, key.get(), cf::str(value).get(), kConvertModeCSTValue);
    if (!mapped) break;
    value = mapped->utf8();
  }
  return value;
}

// The control bound to the key that is not a static text.
PDEControlData* controlForKey(CTbl* table, const char* key) {
  int16_t count = PDEControlDataTblGetCount(table);
  for (int16_t i = 0; i < count; ++i) {
    PDEControlData* r = PDEControlDataGetByIndex(table, i);
    cf::String* k = PDEControlDataKey(r);
    if (k && k->equals(key) && PDEControlDataKind(r) != kCtlKindStaticText) return r;
  }
  return nullptr;
}

// option2 is not shown in this pane and holds the constrained choice: the first choice that
// marks without a conflict goes into the ticket. When every choice conflicts the PPD gets its
// mark back and the ticket stays as it is.
void moveToAcceptedChoice(ZTSession* session, ppd_file_t* ppd, const char* option2, const char* choice2) {
  if (!ppdIsMarked(ppd, option2, choice2)) return;
  ppd_option_t* option = ppdFindOption(ppd, option2);
  if (!option) return;
  for (int i = 0; i < option->num_choices; ++i) {
    if (ppdMarkOption(ppd, option2, option->choices[i].choice) == 0) {
      (void)PDECustomSetJobTicketPPDDict(session, cf::str(option2).get(), cf::str(option->choices[i].choice).get());
      return;
    }
  }
  (void)ppdMarkOption(ppd, option2, choice2);
}

}  // namespace

int32_t UpdateUIConstraintsPPDArgument(const PPDCstRow* rows, int32_t count, const KEYTABLE_UICST_PPD* keyTable,
                                       int32_t keyCount, CTbl* table, ZTSession* session,
                                       _ticketCacheNode** cacheHead, int32_t* cacheCount, bool* changed) {
  if (changed) *changed = false;
  return UpdateUIConstraintsPPDImplementArgument(rows, count, keyTable, keyCount, table, session, cacheHead,
                                                 cacheCount, changed);
}

int32_t UpdateUIConstraintsPPDImplementArgument(const PPDCstRow* rows, int32_t count,
                                                const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount, CTbl* table,
                                                ZTSession* session, _ticketCacheNode** cacheHead,
                                                int32_t* cacheCount, bool* changed) {
  ppd_file_t* ppd = nullptr;
  if (!rows || GetPPDReference(session, &ppd) != 0 || !ppd) return 0;
  PPDUIOption option;
  bool optionBuilt = false;
  std::string lastOption1, lastChoice1;
  bool haveLast = false, holds = false;
  for (int32_t i = 0; i < count; ++i) {
    const PPDCstRow& row = rows[i];
    const char* option1 = row[kPPDCstOption1];
    const char* choice1 = row[kPPDCstChoice1];
    bool sameOption = haveLast && lastOption1 == option1;
    if (!(sameOption && lastChoice1 == choice1)) {
      if (!sameOption) {
        ClearPPDUIOption(&option);
        optionBuilt = SetupPPDUIOption(&option, ppd, option1, session);
        if (optionBuilt && std::strcmp(option1, "Collate") == 0) {
          // The host's collate check box speaks for the PPD's mark.
          bool collate = false;
          if (ZTPrintSettingsGetBoolean(PDECoreGetPrintSettingZTDictionary(session),
                                        cf::str(pc::kPMCopyCollateKey).get(), &collate) == 0)
            option.curIndex = collate ? 1 : 0;
        }
      }
      holds = false;
      if (optionBuilt) {
        CurrentValue v = readCurrentValue(session, option1, cacheHead, cacheCount);
        if (v.found) {
          holds = mapTwice(session, option1, v.text) == choice1;
        } else if (option.curIndex >= 0 && option.curIndex < option.numChoices) {
          const cf::String* k = option.choices[option.curIndex].key.get();
          holds = k && k->equals(choice1);
        }
      }
      lastOption1 = option1;
      lastChoice1 = choice1;
      haveLast = true;
    }
    if (!holds) continue;
    if (PDEControlData* control = controlForKey(table, row[kPPDCstOption2])) {
      UIConstraintsPPDDisableSingleControlOrItemArgument(control, ppd, &row, session, changed);
      UIConstraintsPPDDisableRelatedControl(table, control, keyTable, keyCount);
    } else {
      moveToAcceptedChoice(session, ppd, row[kPPDCstOption2], row[kPPDCstChoice2]);
    }
  }
  return 0;
}
