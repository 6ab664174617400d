// Option records: a PPD option as the dialog sees it, built from the host's open libcups PPD
// record. A record holds the option's keyword and display text and its choices in PPD order,
// with the default and currently marked choice as indexes. The choice "__Custom_Profile__" is the
// PPD's stand-in for "no PPD choice" and never becomes a choice record; custom-media choices that
// the device reports as not set up are kept but hidden, so indexes stay those of the PPD.
#pragma once

#include <cstdint>
#include <memory>

#include "base/ppd_records.h"
#include "cf/string.h"

struct ppd_file_s;
typedef struct ppd_file_s ppd_file_t;
struct ZTSession;

// Fills a cleared record from the PPD's option; false when the PPD lacks it or it has no choices.
// The session (may be null) supplies the device names of the convert dictionary.
bool SetupPPDUIOption(PPDUIOption* record, ppd_file_t* ppd, const char* keyword, ZTSession* session);
// The keyword as UTF-8 of at most 40 bytes; a longer one counts as absent.
bool SetupPPDUIOptionWithCFKey(PPDUIOption* record, ppd_file_t* ppd, const cf::String* keyword,
                               ZTSession* session);
// A new record the caller frees with DeletePPDUIOption, or null (nothing allocated).
PPDUIOption* CreatePPDUIOption(ppd_file_t* ppd, const char* keyword, ZTSession* session);
PPDUIOption* CreatePPDUIOptionWithCFKey(ppd_file_t* ppd, const cf::String* keyword, ZTSession* session);
// Releases the record's texts and choices; the record itself stays, reusable.
void ClearPPDUIOption(PPDUIOption* record);
void DeletePPDUIOption(PPDUIOption* record);

// Appends each key the record does not hold yet (compared with regard to case), with its alias (empty
// without aliases). False only when the choice array cannot grow.
bool PPDUIOptionAppendItemsWithStrings(PPDUIOption* record, int32_t count, const cf::String* const* keys,
                                       const cf::String* const* aliases);

// Pairs a "PageSize" record's choices with the PPD's page sizes; false when the record is not
// "PageSize" or its choice count differs from the PPD's number of sizes.
bool SetupPPDPageSize(PPDUIOption* record, ppd_file_t* ppd);

bool SetupPPDUIOptionTiny(PPDUIOptionTiny* record, ppd_file_t* ppd, const char* keyword);
void ClearPPDUIOptionTiny(PPDUIOptionTiny* record);

namespace zt {
// Owner of a record made by CreatePPDUIOption.
struct PPDUIOptionDeleter {
  void operator()(PPDUIOption* o) const { DeletePPDUIOption(o); }
};
using PPDUIOptionPtr = std::unique_ptr<PPDUIOption, PPDUIOptionDeleter>;
}  // namespace zt
