/*
 * Carries a chosen PPD option into two places: the print-settings store of the session and the
 * marks in the host's PPD. Each setter borrows the PPD through sessionPPD, writes the store first,
 * then marks through markUnlessMarked, and releases the PPD last. The marking step can be skipped,
 * for text that does not fit its limits or a missing PPD, without undoing the store entry. The
 * remaining functions copy installed options into the store and turn a stored choice back into its
 * display name.
 */
#include "ppd/ppd_writers.h"

#include <strings.h>

#include <string>

#include "base/session.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_private.h"
#include "printcore/cups_ppd.h"
#include "store/print_settings.h"
#include "store/ticket.h"

namespace {

using zt::detail::sessionPPD;

constexpr size_t kMarkASCIIChars = 254;
constexpr size_t kMarkUTF8Bytes = 40;

void markUnlessMarked(ppd_file_t* ppd, const std::string& option, const std::string& choice) {
  // Callers rely on this test and pass a null PPD when the host has none.
  if (!ppd || option.empty() || choice.empty()) return;
  if (!ppdIsMarked(ppd, option.c_str(), choice.c_str())) ppdMarkOption(ppd, option.c_str(), choice.c_str());
}

void markASCII(ppd_file_t* ppd, const cf::String* key, const cf::String* value) {
  std::string k, v;
  if (zt::detail::textToASCII(key, kMarkASCIIChars, k) && zt::detail::textToASCII(value, kMarkASCIIChars, v))
    markUnlessMarked(ppd, k, v);
}

}  // namespace

int32_t PDECustomSetJobTicketPPDDict(ZTSession* session, const cf::String* key, const cf::String* value) {
  ppd_file_t* ppd = sessionPPD(session);
  if (!ppd || !key) return 0;
  ZTDictionarySetValue(PDECoreGetPrintSettingZTDictionary(session), key, const_cast<cf::String*>(value));
  markASCII(ppd, key, value);
  FreePPDReference(ppd);
  return 0;
}

void UpdateTicketWithPPDOption(ZTSession* session, PPDUIOption* option, int32_t index) {
  if (!session || !option || index < 0 || !option->keyword) return;
  ppd_file_t* ppd = sessionPPD(session);
  ZTDictionaryRef store = PDECoreGetPrintSettingZTDictionary(session);
  // Both the count and the real vector size are tested before indexing. With three choices, index
  // 2 writes the last key and index 3 takes the branch for no PPD choice.
  if (index < option->numChoices && static_cast<size_t>(index) < option->choices.size()) {
    cf::String* choice = option->choices[static_cast<size_t>(index)].key.get();
    ZTDictionarySetValue(store, option->keyword.get(), choice);
    markASCII(ppd, option->keyword.get(), choice);
  } else {
    ZTDictionarySetValue(store, option->keyword.get(), cf::str(kPPDNoneValue).get());
    markASCII(ppd, option->keyword.get(), cf::str(kPPDCustomProfileChoice).get());
  }
  FreePPDReference(ppd);
}

void PDECustomSetJobTicketWithOption(ZTSession* session, const cf::String* key, PPDUIOption* option, int32_t index) {
  if (!key || !session) return;
  ppd_file_t* ppd = sessionPPD(session);
  zt::PPDUIOptionPtr temporary;
  if (!option) {
    // Without a PPD no temporary record can be made and nothing is written, whereas a record given
    // by the caller is still stored. The temporary lives until the function returns, so the choice
    // borrowed from it stays valid.
    temporary.reset(CreatePPDUIOptionWithCFKey(ppd, key, session));
    option = temporary.get();
  }
  if (option && index >= 0 && index < option->numChoices && static_cast<size_t>(index) < option->choices.size()) {
    // The caller's record follows the new choice, so its current index agrees with the store.
    option->curIndex = static_cast<int16_t>(index);
    cf::String* choice = option->choices[static_cast<size_t>(index)].key.get();
    ZTDictionarySetValue(PDECoreGetPrintSettingZTDictionary(session), key, choice);
    std::string k, v;
    if (zt::detail::keywordToC(key, kMarkUTF8Bytes, k) && zt::detail::keywordToC(choice, kMarkUTF8Bytes, v))
      markUnlessMarked(ppd, k, v);
  }
  FreePPDReference(ppd);
}

void SavePPDInstallableOptionToTicket(ZTSession* session, ppd_file_t* ppd) {
  cf::Ref<cf::Dictionary> installed = CreatePPDInstallableOptionDict(ppd);
  if (!session || !installed) return;
  ZTDictionaryRef store = PDECoreGetPrintSettingZTDictionary(session);
  for (const auto& [key, value] : installed->entries()) ZTDictionarySetValue(store, key, value.get());
}

cf::Ref<cf::String> CoreJobTicketGetPpdAliasArgument(const cf::String* key, ZTSession* session) {
  ppd_file_t* ppd = sessionPPD(session);
  if (!ppd || !key) return nullptr;
  cf::String* value = nullptr;
  cf::Ref<cf::String> alias;
  if (PDECustomGetJobTicketPPDDict(session, key, &value) == 0 && value) {
    // "MediaType-<tray>" holds a choice of the "MediaType" option: the tray's paper.
    static const cf::Ref<cf::String> mediaType = cf::str("MediaType");
    const cf::String* option = key;
    // Only when the PPD has no option of the full name is the prefix tried, ignoring case. More
    // than 10 bytes means that something follows "MediaType-": "MediaType-Tray1" is looked up as
    // "MediaType", a bare "MediaType-" is not.
    if (!ppdFindOption(ppd, key->c_str()) && key->utf8().size() > 10 && !strncasecmp(key->c_str(), "MediaType-", 10))
      option = mediaType.get();
    alias = PDECustomGetPPDAliasItem(option, value, ppd, session);
  }
  FreePPDReference(ppd);
  return alias;
}
