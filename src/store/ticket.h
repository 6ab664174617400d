// The job ticket: the settings this system adds to a print job, kept as top-level keys of the
// job's print settings (the ticket store) next to the host's own keys. The store is the host's
// object, fetched from the session record on every call and never cached. A preference store
// (preferences.h) is the same kind of object, so every accessor here works on either.
//
// Long string values are also kept in pieces under "KEY#01", "KEY#02"... so that later stages
// with short value buffers can read them; any key containing "#" is a piece, and taking a
// snapshot (PDECoreGetPrintSettingDictionary) drops them from the ticket.
#pragma once

#include <cstdint>
#include <string_view>

#include "cf/forward.h"
#include "cf/object.h"
#include "printcore/pm.h"

namespace pc {
class PrintSettings;
}
struct ZTSession;

// A ticket store: the job's print settings or a preference store. Borrowed.
using ZTDictionaryRef = pc::PrintSettings*;

// Value of a PPD option's ticket key when no choice of the PPD applies.
inline constexpr const char* kZTNonePPDValue = "__NonePPDValue__";
// Pieces are cut from the UTF-8 text of values wider than this, at most this many bytes each.
inline constexpr int kZTTicketPieceBytes = 255;

// General accessors. A null store (or key) does nothing and answers null / false.
// A null value removes the key. Writes are unlocked.
void ZTDictionarySetValue(ZTDictionaryRef store, const cf::String* key, cf::Object* value);
void ZTDictionarySetValue(ZTDictionaryRef store, std::string_view key, cf::Object* value);
void ZTDictionaryRemoveValue(ZTDictionaryRef store, const cf::String* key);
void ZTDictionaryRemoveValue(ZTDictionaryRef store, std::string_view key);
// Borrowed: valid while the store holds the value.
cf::Object* ZTDictionaryGetValue(ZTDictionaryRef store, const cf::String* key);
cf::Object* ZTDictionaryGetValue(ZTDictionaryRef store, std::string_view key);
bool ZTDictionaryContainsKey(ZTDictionaryRef store, const cf::String* key);
bool ZTDictionaryContainsKey(ZTDictionaryRef store, std::string_view key);
bool ZTDictionaryGetValueIfPresent(ZTDictionaryRef store, const cf::String* key, cf::Object** value);

// The string under a ticket key (borrowed), 0; -1 when absent or not a string. A key that is
// absent and begins with "MediaType-" (any case) answers the "MediaType" of that tray from the
// model tree's "TrayListSetting". *out is written only on success. No print settings: logs and -1.
[[nodiscard]] int32_t PDECustomGetJobTicketPPDDict(ZTSession* session, const cf::String* key, cf::String** out);
// Plain string read of the print settings (see ZTPrintSettingsGetString); answers the status of
// fetching the print settings.
int32_t PDECustomGetJobTicketPPDDictRoot(ZTSession* session, const cf::String* key, cf::String** out);
// True when the ticket holds a string for the key equal to the value (case-sensitive).
bool CoreJobTicketValueCompareArgument(const cf::String* key, const cf::String* value, ZTSession* session);
// A ticket value as a signed 32-bit number, or a boolean as 0/1; -1 in *out when it is neither.
// -10 for a key that is not valid UTF-8.
int32_t PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(ZTSession* session, const char* key, int32_t* out);
// The same on the page format (only the orientation key answers); failure writes -1.
int32_t PDECustomGetJobTicketSInt32DictPMPageFormatRef(ZTSession* session, const char* key, int32_t* out);

// Drops the whole model tree ("Qel2" becomes empty), then copies every string value of the
// source into the ticket, with pieces for long values; other kinds are skipped. 0, or -108.
int32_t CFDictionaryMapToDictionary105(const cf::Dictionary* source, ZTSession* session);
// Copies every string-valued entry of one dictionary into another. 0, or -108.
int32_t CFDictionaryMapToDictionary(const cf::Dictionary* source, cf::MutableDictionary* destination);

// The convert dictionary ("MIBCustom" of the user preference file): ticket key -> ticket value
// -> {"CSTValue", "DeviceName"}. The core context caches an immutable copy until cleared.
// Owning; null when the file has no "MIBCustom".
cf::Ref<cf::Dictionary> CreateJobTicketConvertDictionary(ZTSession* session);
inline constexpr int32_t kConvertModeCSTValue = 1;
inline constexpr int32_t kConvertModeDeviceName = 2;
// Borrowed from the cached copy (valid until it is cleared); null for another mode or a missing
// level.
cf::String* MyTicketGetConvertedSetting(ZTSession* session, const cf::String* key, const cf::String* value, int32_t mode);
bool MyTicketIsConvertedKey(ZTSession* session, const cf::String* key);
// Drops the cached copy so the next use reads the file again.
void ClearFromMemoryJobTicketConvertDictionary(ZTSession* session);
// Removes "MIBCustom" from the user preference file (written back with a new stamp).
void DeleteJobTicketConvertDictionary(ZTSession* session);

// ---- print settings and the model tree

// The host's print settings (borrowed): the ticket store.
pc::PMPrintSettings PDECoreGetPrintSettingZTDictionary(ZTSession* session);
// A snapshot of the string values; drops the keys holding "#" (pieces of long values) from the
// print settings on the way.
cf::Ref<cf::Dictionary> PDECoreGetPrintSettingDictionary(ZTSession* session);
// "Qel2" / ticket key / queue name, created on demand; borrowed (it lives in the settings).
cf::MutableDictionary* PDECoreGetModelDictionary(ZTSession* session);
// Stores the dictionary under the existing levels; creates none. The print settings' status.
int32_t PDECoreSetModelDictionary(ZTSession* session, cf::Dictionary* dictionary);
