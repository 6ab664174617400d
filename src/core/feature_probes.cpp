/*
 * Answers small questions about what the PPD and the ticket offer, reading them afresh on each
 * call and keeping no state.
 */
#include "core/feature_probes.h"

#include <cstring>

#include "cf/dictionary.h"
#include "core/core_context.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_option.h"
#include "printcore/cups_ppd.h"

namespace {

ppd_file_t* ppdOf(ZTSession* session) {
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0) return nullptr;
  return ppd;
}

// The status can be ignored because value starts as null and only a string stored there makes the
// answer true.
bool rootHoldsString(ZTSession* session, const char* key) {
  cf::String* value = nullptr;
  (void)PDECustomGetJobTicketPPDDictRoot(session, cf::str(key).get(), &value);
  return value != nullptr;
}

}  // namespace

bool bIsProvided2in1Argument(ZTSession* session) {
  ppd_file_t* ppd = ppdOf(session);
  if (!ppd) return false;
  zt::PPDUIOptionPtr option(CreatePPDUIOption(ppd, "Combination", session));
  if (!option) return false;
  for (const PPDUIChoice& c : option->choices)
    if (c.key && c.key->equals("2in1")) return true;
  return false;
}

// Tests presence, not content: a "Fold" of "Off" still counts as provided.
bool bIsProvidedFoldArgument(ZTSession* session) {
  cf::String* value = nullptr;
  return PDECustomGetJobTicketPPDDict(session, cf::str("Fold").get(), &value) == 0 && value;
}

bool bIsProvidedWMarkArgument(ZTSession* session) { return rootHoldsString(session, "WaterMarkEnable"); }
bool bIsProvidedFormArgument(ZTSession* session) { return rootHoldsString(session, "FormEnable"); }

// The -1 row ends the search, so new rows go before it and iNumOfPmDefault grows with them. For
// the same reason -1 cannot serve as a real default.
const PmDefault stPmDefault[iNumOfPmDefault] = {
    {"com.apple.print.PrintSettings.PMLayoutRows", 1},
    {"com.apple.print.PrintSettings.PMLayoutColumns", 1},
    {"", -1},
};

bool bGetPMTicketDefault(const char* key, int32_t* out) {
  // Set before the lookup, so an unknown key leaves -1. The full
  // "com.apple.print.PrintSettings.PMLayoutRows" gives 1, while "PMLayoutRows" alone gives false
  // and -1.
  if (out) *out = -1;
  if (!key || !out) return false;
  for (int32_t i = 0; i < iNumOfPmDefault && stPmDefault[i].value != -1; ++i) {
    if (std::strcmp(stPmDefault[i].key, key) == 0) {
      *out = stPmDefault[i].value;
      return true;
    }
  }
  return false;
}

cf::Ref<cf::String> CreateNickNameCFStringFromPPDArgument(ZTSession* session) {
  ppd_file_t* ppd = ppdOf(session);
  if (!ppd || !ppd->nickname) return nullptr;
  return cf::String::create(ppd->nickname);
}
