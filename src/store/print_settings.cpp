/*
 * Fetches the host's print session, print settings, page format and PPD handle through the
 * session's callback object and reads typed values out of them. Status 0 can come with a null
 * object when the host has none, so callers test both the status and the pointer. The typed
 * getters share one path: look the key up, hand on the printing layer's status if that fails, then
 * check the value's type. The paper functions work either on the host's page format or on one
 * rebuilt from the print settings.
 */
#include "store/print_settings.h"

#include "cf/number.h"
#include "runtime/bundle.h"

using namespace pc;

PMPrintSession ZTGetPMPrintSession(ZTSession* session) {
  if (!session) return nullptr;
  // Asked of the host until it gives a session; a null answer is not remembered as final, so the
  // next call asks again.
  if (!session->session && session->object) session->session = session->object->printSession();
  return session->session;
}

PDECoreContext* ZTPDECoreGetContextArgument(ZTSession* session) { return session ? session->Context : nullptr; }

int32_t ZTGetPrintSettings(ZTSession* session, PMPrintSettings* settings) {
  if (!session || !settings) return kZTStatusMissingOrWrongType;
  *settings = session->object ? session->object->printSettings() : nullptr;
  return kZTStatusOK;
}

int32_t ZTGetPageFormat(ZTSession* session, PMPageFormat* format) {
  if (!session || !format) return kZTStatusMissingOrWrongType;
  *format = session->object ? session->object->pageFormat() : nullptr;
  return kZTStatusOK;
}

namespace {

// Serialises the print settings to XML data and reads that data back as a page format. Each step
// that fails gives null, and the status behind it is lost.
cf::Ref<PageFormat> flatPageFormat(PMPrintSettings settings) {
  if (!settings) return nullptr;
  cf::Ref<cf::Data> data;
  if (PMPrintSettingsCreateDataRepresentation(settings, &data, kPMDataFormatXMLDefault) != kPMNoError) return nullptr;
  cf::Ref<PageFormat> format;
  if (PMPageFormatCreateWithDataRepresentation(data.get(), &format) != kPMNoError) return nullptr;
  return format;
}

// The printer is borrowed from the print session; null when the session cannot name one.
PMPrinter currentPrinter(ZTSession* session) {
  PMPrinter printer = nullptr;
  if (PMSessionGetCurrentPrinter(ZTGetPMPrintSession(session), &printer) != kPMNoError) return nullptr;
  return printer;
}

}  // namespace

int32_t ZTCopyFlatPageFormat(ZTSession* session, cf::Ref<PageFormat>* format) {
  if (!session || !format) return kZTStatusMissingOrWrongType;
  *format = flatPageFormat(session->object ? session->object->printSettings() : nullptr);
  return kZTStatusOK;
}

// ---- print-settings values

bool ZTIsPrintSettingsItem(PMPrintSettings settings, const cf::String* key) {
  cf::Object* value = nullptr;
  // Presence is judged by the look-up's status alone, so a value of an unexpected type still
  // counts as an item.
  return PMPrintSettingsGetValue(settings, key, &value) == kPMNoError;
}

int32_t ZTPrintSettingsSetItem(PMPrintSettings settings, const cf::String*, const cf::String* key, cf::Object* value,
                               bool locked) {
  return PMPrintSettingsSetValue(settings, key, value, locked);
}

int32_t ZTPrintSettingsGetCFDictionary(PMPrintSettings settings, const cf::String* key, cf::Object** value) {
  return PMPrintSettingsGetValue(settings, key, value);
}

int32_t ZTPrintSettingsGetCFNumber(PMPrintSettings settings, const cf::String* key, cf::Object** value) {
  return PMPrintSettingsGetValue(settings, key, value);
}

int32_t ZTPrintSettingsGetString(PMPrintSettings settings, const cf::String* key, cf::String** value) {
  cf::Object* v = nullptr;
  int32_t st = PMPrintSettingsGetValue(settings, key, &v);
  // A failed look-up leaves the caller's variable untouched. With a null `value` the call is a
  // plain test for the key and does not check the type.
  if (st != kPMNoError || !value) return st;
  *value = nullptr;
  auto* s = cf::dyn<cf::String>(v);
  // At this point the caller's pointer is already null, so a value of the wrong type cannot leave
  // an old string behind.
  if (!s) return kZTStatusMissingOrWrongType;
  *value = s;
  return kZTStatusOK;
}

int32_t ZTPrintSettingsGetBoolean(PMPrintSettings settings, const cf::String* key, bool* value) {
  cf::Object* v = nullptr;
  int32_t st = PMPrintSettingsGetValue(settings, key, &v);
  if (st != kPMNoError || !value) return st;
  *value = false;
  auto* b = cf::dyn<cf::Boolean>(v);
  // The result was set to false just above, so a non-boolean value reads as false together with
  // the error status.
  if (!b) return kZTStatusMissingOrWrongType;
  *value = b->value();
  return kZTStatusOK;
}

int32_t ZTPrintSettingsGetSInt32(PMPrintSettings settings, const cf::String* key, int32_t* value) {
  cf::Object* v = nullptr;
  int32_t st = PMPrintSettingsGetValue(settings, key, &v);
  if (st != kPMNoError || !value) return st;
  auto* n = cf::dyn<cf::Number>(v);
  // Unlike the string and boolean getters, a wrong type leaves `*value` as the caller set it;
  // callers that ignore the status need a default in place.
  if (!n) return kZTStatusMissingOrWrongType;
  *value = n->int32Value();
  return kZTStatusOK;
}

// ---- page-format values

int32_t ZTPageFormatGetSInt32(PMPageFormat format, const cf::String* key, int32_t* value) {
  if (!key || !key->equals(kZTOrientationKey)) {
    if (value) *value = -1;
    return kZTStatusMissingOrWrongType;
  }
  PMOrientation o = 0;
  int32_t st = PMGetOrientation(format, &o);
  // When the printing layer fails, `*value` is not written; the -1 above is for keys that are not
  // served.
  if (st == kPMNoError && value) *value = o;
  return st;
}

int32_t ZTPageFormatGetOrientation(PMPageFormat format, PMOrientation* orientation) {
  return PMGetOrientation(format, orientation);
}

// ---- paper

int32_t ZTGetDocumentPaperRect(ZTSession* session, PMRect* rect, int32_t source) {
  if (!session || !rect) return kZTStatusParamErr;
  PMPageFormat host = session->object ? session->object->pageFormat() : nullptr;
  cf::Ref<PageFormat> format;
  if (source == kZTPaperRectFromPrintSettings) {
    (void)ZTCopyFlatPageFormat(session, &format);
  } else {
    // Taking a reference lets both sources share the code below, whether the format is new or
    // belongs to the host.
    format = cf::Ref<PageFormat>(host);  // kept for the call
  }
  // No format counts as success and leaves the rectangle untouched, so the caller should fill in a
  // default beforehand.
  if (!format) return kZTStatusOK;
  PMRect r;
  // Moves the sheet to the origin: top -18, left -18, bottom 774, right 594 becomes {0, 0, 792,
  // 612}, that is height 792 and width 612.
  if (PMGetUnadjustedPaperRect(format.get(), &r) == kPMNoError) {
    *rect = {0, 0, r.bottom - r.top, r.right - r.left};
    return kZTStatusOK;
  }
  return PMGetUnadjustedPageRect(host, rect);
}

int32_t ZTPageFormatGetPaperName(PMPageFormat format, cf::Ref<cf::String>* name, uint32_t systemVersion,
                                 ZTSession* session) {
  // Tested before `name`, so a null format is a success that writes no name.
  if (!format) return kZTStatusOK;
  if (!name) return kZTStatusParamErr;
  PMPaper paper = nullptr;
  int32_t st = PMGetPageFormatPaper(format, &paper);
  if (st != kPMNoError || !paper) return st;
  if (systemVersion <= 0x104F) {
    const cf::String* plain = nullptr;
    st = PMPaperGetName(paper, &plain);
    // The printing layer lends this name, and the Ref gives the caller a reference of its own. The
    // const_cast is there because Ref holds a non-const type; the string is not changed here.
    if (st == kPMNoError) *name = cf::Ref<cf::String>(const_cast<cf::String*>(plain));
    return st;
  }
  (void)PMPaperCreateLocalizedName(paper, currentPrinter(session), name);
  // The status of the localised look-up is dropped, so a caller has to check the name itself.
  return kZTStatusOK;
}

// The name comes from the page format flattened out of the settings, not from the host's current
// one. Since it is localised for a printer, it stays null without a current printer, with status
// 0.
int32_t ZTPrintSettingsCopyPaperName(ZTSession* session, PMPrintSettings settings, cf::Ref<cf::String>* name) {
  if (!settings || !name) return kZTStatusParamErr;
  *name = nullptr;
  cf::Ref<PageFormat> format = flatPageFormat(settings);
  PMPaper paper = nullptr;
  if (format && PMGetPageFormatPaper(format.get(), &paper) == kPMNoError && paper) {
    if (PMPrinter printer = currentPrinter(session)) (void)PMPaperCreateLocalizedName(paper, printer, name);
  }
  return kZTStatusOK;
}

// ---- localised strings and arrays

cf::Ref<cf::String> ZTCopyLocalizedStringFromTableInBundle(ZTSession* session, const cf::String* key,
                                                           const cf::String* table) {
  if (!session || !key) return nullptr;
  // Without a bundle the key's own text serves as the string, in a new object as in the bundle
  // case.
  if (!session->Bundle) return cf::String::create(key->utf8());
  return session->Bundle->localizedString(key->utf8(), {}, table ? std::string_view(table->utf8()) : std::string_view());
}

// ---- arrays

void addObjectAntiLeak(cf::MutableArray* array, cf::Ref<cf::Object> object) {
  if (!array || !object) return;
  array->append(std::move(object));
}

// ---- the PPD handle

int32_t GetPPDReference(ZTSession* session, ppd_file_t** ppd) {
  ppd_file_t* handle = nullptr;
  int32_t st = GetPPDRefFromSession(ZTGetPMPrintSession(session), &handle);
  // Written on failure too, as null, so a handle from an earlier call cannot be mistaken for a
  // valid one.
  if (ppd) *ppd = st == kPMNoError ? handle : nullptr;
  return st;
}

void FreePPDReference(ppd_file_t*) {}
