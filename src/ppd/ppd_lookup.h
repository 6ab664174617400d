// Look-ups on option records, and the PPD-wide data read from the host's open PPD record.
// Searches by key or alias run from the last choice towards the first and stop at the first hit,
// so of two equal keys the later one answers. A missing record or key answers null, -1 or 0.
#pragma once

#include <cstdint>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/string.h"
#include "ppd/ppd_encoding.h"
#include "ppd/ppd_option.h"
#include "printcore/paper.h"

cf::String* PPDUIOptionGetSelfKey(const PPDUIOption* record);
cf::String* PPDUIOptionGetSelfAlias(const PPDUIOption* record);
int16_t PPDUIOptionGetItemCount(const PPDUIOption* record);
int16_t PPDUIOptionGetDefaultIndex(const PPDUIOption* record);
cf::String* PPDUIOptionGetDefaultKey(const PPDUIOption* record);
cf::String* PPDUIOptionGetDefaultAlias(const PPDUIOption* record);
cf::String* PPDUIOptionIndexToKey(const PPDUIOption* record, int32_t index);
cf::String* PPDUIOptionIndexToAlias(const PPDUIOption* record, int32_t index);
// Hidden choices do not answer.
int32_t PPDUIOptionKeyToIndex(const PPDUIOption* record, const cf::String* key);
cf::String* PPDUIOptionKeyToAlias(const PPDUIOption* record, const cf::String* key);
cf::String* PPDUIOptionAliasToKey(const PPDUIOption* record, const cf::String* alias);

// A check box bound to an option: on means the choice whose keyword is True, On or Yes, off the
// one whose keyword is False, Off or No (ignoring case), wherever the PPD lists them. An option
// without such a choice for the state keeps the state as the index (0 off, 1 on).
int32_t PPDUIOptionCheckBoxStateToIndex(const PPDUIOption* record, int32_t state);
// 1 for an on keyword, 0 for an off keyword; otherwise 1 for any index but 0 (0 for none).
int32_t PPDUIOptionIndexToCheckBoxState(const PPDUIOption* record, int32_t index);

// The first "PageSize" choice whose paper is exactly the rectangle's width and height (compared
// in single precision); its key goes to outKey (borrowed) when given. The rectangle is in the
// paper's own orientation; the orientation argument does not change the comparison.
bool PPDPaperSizeFindAdjustedPMRect(const PPDUIOption* record, const pc::PMRect* rect, uint16_t orientation,
                                    cf::String** outKey);

// The PPD's text encoding, from its language-encoding entry; Mac Roman without a PPD. A libcups
// record without the entry holds UTF-8 text.
void GetCFStringEncodingFromPPD(ppd_file_t* ppd, zt::TextEncoding* outEncoding);

// One dictionary per PPD constraint, in PPD order: "option1", "choice1", "option2", "choice2".
// Null when the PPD has none.
cf::Ref<cf::Array> CreatePPDConstraintsArray(ppd_file_t* ppd);
// The options of the top-level group "InstallableOptions": keyword -> marked choice, or the
// default when none is marked. Null without that group or when it has no options.
cf::Ref<cf::Dictionary> CreatePPDInstallableOptionDict(ppd_file_t* ppd);

// The option's default choice keyword, or null.
cf::Ref<cf::String> PDECustomGetPPDDefaultItemByCStringKey(ppd_file_t* ppd, const char* keyword);
// The keyword as UTF-8 of at most 41 bytes; longer gives null.
cf::Ref<cf::String> PDECustomGetPPDDefaultItem(ppd_file_t* ppd, const cf::String* keyword);
cf::Ref<cf::String> CopyPPDDefaultItem(ZTSession* session, const cf::String* keyword);
// The display name of the first choice whose key equals choiceKey ignoring case, or null.
cf::Ref<cf::String> PDECustomGetPPDAliasItem(const cf::String* keyword, const cf::String* choiceKey,
                                             ppd_file_t* ppd, ZTSession* session);
