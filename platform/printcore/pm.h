// The printing layer's calls in the platform's own C style, thin over the classes, so that code
// written against the host's printing library reads the same here.
//
// Ownership: the PM... handles are borrowed pointers. Get calls hand out borrowed values; Create
// and Copy calls hand out a cf::Ref the caller owns. PMRetain/PMRelease count a borrowed handle
// that code keeps as a raw pointer. Every call returns a status (status.h) and leaves its out
// value untouched when it fails, unless it says otherwise.
#pragma once

#include "cf/array.h"
#include "cf/data.h"
#include "cf/dictionary.h"
#include "cf/string.h"
#include "cf/url.h"
#include "printcore/page_format.h"
#include "printcore/paper.h"
#include "printcore/print_session.h"
#include "printcore/print_settings.h"
#include "printcore/printer.h"
#include "printcore/status.h"

// libcups' PPD record, without pulling its header into every user.
struct ppd_file_s;
typedef struct ppd_file_s ppd_file_t;

namespace pc {

using PMPrintSession = PrintSession*;
using PMPrintSettings = PrintSettings*;
using PMPageFormat = PageFormat*;
using PMPaper = Paper*;
using PMPrinter = Printer*;

enum PMDataFormat : int32_t {
  kPMDataFormatXMLDefault = 0,
  kPMDataFormatXMLMinimal = 1,
  kPMDataFormatXMLCompressed = 2,  // written as the default XML
};

inline constexpr const char* kPMPPDDescriptionType = "PMPPDDescriptionType";

// Reference counting. Null: kPMInvalidParameter.
OSStatus PMRetain(const cf::Object* object);
OSStatus PMRelease(const cf::Object* object);

// Session.
OSStatus PMSessionGetDataFromSession(PMPrintSession session, const cf::String* key, cf::Object** data);
OSStatus PMSessionSetDataInSession(PMPrintSession session, const cf::String* key, cf::Object* data);
// The printer stays valid while the session keeps it as current printer.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer);
// The open PPD record whose address the session publishes under "kPMPPDReference" (a data object
// holding exactly the pointer's bytes); kPMKeyNotFound when it publishes none.
OSStatus GetPPDRefFromSession(PMPrintSession session, ppd_file_t** ppd);
// Publishes the record's address (null removes it).
OSStatus SetPPDRefInSession(PMPrintSession session, ppd_file_t* ppd);

// Printer.
const cf::String* PMPrinterGetID(PMPrinter printer);
OSStatus PMPrinterCopyDeviceURI(PMPrinter printer, cf::Ref<cf::URL>* uri);
// Only the PPD description type is known; another type is kPMInvalidParameter.
OSStatus PMPrinterCopyDescriptionURL(PMPrinter printer, const cf::String* descriptionType, cf::Ref<cf::URL>* url);

// Print settings.
OSStatus PMCreatePrintSettings(cf::Ref<PrintSettings>* settings);
OSStatus PMPrintSettingsGetValue(PMPrintSettings settings, const cf::String* key, cf::Object** value);
OSStatus PMPrintSettingsSetValue(PMPrintSettings settings, const cf::String* key, cf::Object* value, bool locked);
OSStatus PMPrintSettingsCopyKeys(PMPrintSettings settings, cf::Ref<cf::Array>* keys);
OSStatus PMPrintSettingsCopyAsDictionary(PMPrintSettings settings, cf::Ref<cf::Dictionary>* dictionary);
OSStatus PMPrintSettingsCreateDataRepresentation(PMPrintSettings settings, cf::Ref<cf::Data>* data, PMDataFormat format);
OSStatus PMPrintSettingsCreateWithDataRepresentation(const cf::Data* data, cf::Ref<PrintSettings>* settings);
OSStatus PMGetCopies(PMPrintSettings settings, uint32_t* copies);
OSStatus PMSetCopies(PMPrintSettings settings, uint32_t copies, bool locked);
OSStatus PMGetCollate(PMPrintSettings settings, bool* collate);
OSStatus PMSetCollate(PMPrintSettings settings, bool collate);

// Page format.
OSStatus PMCreatePageFormat(cf::Ref<PageFormat>* format);
OSStatus PMPageFormatCreateWithDataRepresentation(const cf::Data* data, cf::Ref<PageFormat>* format);
OSStatus PMGetOrientation(PMPageFormat format, PMOrientation* orientation);
OSStatus PMSetOrientation(PMPageFormat format, PMOrientation orientation, bool locked);
// kPMObjectNotFound when the format has no paper.
OSStatus PMGetUnadjustedPaperRect(PMPageFormat format, PMRect* rect);
OSStatus PMGetUnadjustedPageRect(PMPageFormat format, PMRect* rect);
OSStatus PMGetPageFormatPaper(PMPageFormat format, PMPaper* paper);

// Paper.
OSStatus PMPaperGetName(PMPaper paper, const cf::String** name);
// The printer's text for the paper when it knows the paper, else the paper's own text.
OSStatus PMPaperCreateLocalizedName(PMPaper paper, PMPrinter printer, cf::Ref<cf::String>* name);

}  // namespace pc
