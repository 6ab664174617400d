// The only road from the framework to the host's print objects: the session, the print settings
// and the page format the host holds for the job being set up, reached through the session
// record's callback object. Settings and page format are asked for anew at every call, never
// cached; the print session is cached in the record at the first ask.
//
// Status codes: 0 success (also when the host simply has no object to give), -1 missing argument,
// wrong value type or unserved key, -50 missing argument of the paper operations, anything else
// the printing layer's status handed on.
#pragma once

#include <cstdint>

#include "base/session.h"
#include "cf/array.h"
#include "cf/string.h"
#include "printcore/pm.h"

inline constexpr int32_t kZTStatusOK = 0;
inline constexpr int32_t kZTStatusMissingOrWrongType = -1;
inline constexpr int32_t kZTStatusParamErr = -50;

// The ticket domain every caller passes to ZTPrintSettingsSetItem (not used by it).
inline constexpr const char* kZTTicketDomain = "jp.zt-ORBITA";
inline constexpr const char* kZTOrientationKey = "com.apple.print.PageFormat.PMOrientation";

// Paper rectangle source for ZTGetDocumentPaperRect: the page format flattened from the print
// settings; any other value means the host's page format.
inline constexpr int32_t kZTPaperRectFromPrintSettings = 2;

// ---- session objects

pc::PMPrintSession ZTGetPMPrintSession(ZTSession* session);
PDECoreContext* ZTPDECoreGetContextArgument(ZTSession* session);
[[nodiscard]] int32_t ZTGetPrintSettings(ZTSession* session, pc::PMPrintSettings* settings);
[[nodiscard]] int32_t ZTGetPageFormat(ZTSession* session, pc::PMPageFormat* format);
// A new page format rebuilt from the print settings' flattened data; null when there are no
// settings or a conversion fails (status 0 then).
[[nodiscard]] int32_t ZTCopyFlatPageFormat(ZTSession* session, cf::Ref<pc::PageFormat>* format);

// ---- print-settings values (borrowed results)

bool ZTIsPrintSettingsItem(pc::PMPrintSettings settings, const cf::String* key);
// A null value removes the key.
int32_t ZTPrintSettingsSetItem(pc::PMPrintSettings settings, const cf::String* domain, const cf::String* key,
                               cf::Object* value, bool locked);
int32_t ZTPrintSettingsGetCFDictionary(pc::PMPrintSettings settings, const cf::String* key, cf::Object** value);
int32_t ZTPrintSettingsGetCFNumber(pc::PMPrintSettings settings, const cf::String* key, cf::Object** value);
int32_t ZTPrintSettingsGetString(pc::PMPrintSettings settings, const cf::String* key, cf::String** value);
int32_t ZTPrintSettingsGetBoolean(pc::PMPrintSettings settings, const cf::String* key, bool* value);
int32_t ZTPrintSettingsGetSInt32(pc::PMPrintSettings settings, const cf::String* key, int32_t* value);

// ---- page-format values

// Serves "com.apple.print.PageFormat.PMOrientation" only; any other key writes -1 and gives -1.
int32_t ZTPageFormatGetSInt32(pc::PMPageFormat format, const cf::String* key, int32_t* value);
int32_t ZTPageFormatGetOrientation(pc::PMPageFormat format, pc::PMOrientation* orientation);

// ---- paper

// The document's paper rectangle moved to the origin (bottom and right are height and width).
int32_t ZTGetDocumentPaperRect(ZTSession* session, pc::PMRect* rect, int32_t source);
// The paper name: unlocalised before system version 0x1050, localised for the current printer
// from it on. Either way the caller gets a reference it owns.
int32_t ZTPageFormatGetPaperName(pc::PMPageFormat format, cf::Ref<cf::String>* name, uint32_t systemVersion,
                                 ZTSession* session);
int32_t ZTPrintSettingsCopyPaperName(ZTSession* session, pc::PMPrintSettings settings, cf::Ref<cf::String>* name);

// ---- localised strings and arrays

// The bundle's string for the key in the table; the key itself when it has none.
cf::Ref<cf::String> ZTCopyLocalizedStringFromTableInBundle(ZTSession* session, const cf::String* key,
                                                           const cf::String* table);
// The array takes over the caller's reference (null is ignored).
void addObjectAntiLeak(cf::MutableArray* array, cf::Ref<cf::Object> object);

// ---- the PPD handle (the host's; giving it back does nothing)

int32_t GetPPDReference(ZTSession* session, ppd_file_t** ppd);
void FreePPDReference(ppd_file_t* ppd);
