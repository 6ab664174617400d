/*
 * Puts a layer of status-returning functions over the print objects: each checks its required
 * pointers, forwards to a method and turns a null or false result into an error code.
 * Out-arguments are written only on success, so a caller's preset value survives an error.
 * Functions that get an object hand out borrowed pointers, while those that copy or create fill a
 * cf::Ref that the caller holds. Locking, stamps and range checks stay in the objects themselves.
 */
#include "printcore/pm.h"

#include <cstring>

namespace pc {

OSStatus PMRetain(const cf::Object* object) {
  if (!object) return kPMInvalidParameter;
  // Adds a reference that the caller must give back with PMRelease.
  object->retain();
  return kPMNoError;
}

OSStatus PMRelease(const cf::Object* object) {
  if (!object) return kPMInvalidParameter;
  // This may be the last reference, so the caller must not use the pointer afterwards unless it
  // holds another.
  object->release();
  return kPMNoError;
}

// ---- session

OSStatus PMSessionGetDataFromSession(PMPrintSession session, const cf::String* key, cf::Object** data) {
  if (!session || !key || !data) return kPMInvalidParameter;
  // The session holds the reference; a caller that needs the object after the key is changed must
  // retain it.
  cf::Object* v = session->data(key->utf8());
  if (!v) return kPMKeyNotFound;
  *data = v;
  return kPMNoError;
}

OSStatus PMSessionSetDataInSession(PMPrintSession session, const cf::String* key, cf::Object* data) {
  if (!session || !key) return kPMInvalidParameter;
  // Null data is allowed and removes the key.
  session->setData(key->utf8(), cf::Ref<cf::Object>(data));
  return kPMNoError;
}

OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer) {
  if (!session || !printer) return kPMInvalidParameter;
  // This reference ends with the function. The bare pointer handed out stays good because the
  // session also keeps its earlier printers.
  cf::Ref<Printer> p = session->currentPrinter();
  if (!p) return kPMObjectNotFound;
  *printer = p.get();  // the session keeps it
  return kPMNoError;
}

OSStatus GetPPDRefFromSession(PMPrintSession session, ppd_file_t** ppd) {
  if (!session || !ppd) return kPMInvalidParameter;
  // The stored bytes are the pointer itself, not the PPD record.
  auto* d = cf::dyn<cf::Data>(session->data(kPMPPDReferenceKey));
  if (!d) return kPMKeyNotFound;
  // Guards the copy below against other data under this key: with 8-byte pointers, a 4-byte value
  // ends here.
  if (d->length() != sizeof(ppd_file_t*)) return kPMGeneralError;
  ppd_file_t* p = nullptr;
  // Copied bytewise, since the data's bytes need not be aligned for a pointer.
  std::memcpy(&p, d->bytes().data(), sizeof p);
  *ppd = p;
  return kPMNoError;
}

OSStatus SetPPDRefInSession(PMPrintSession session, ppd_file_t* ppd) {
  if (!session) return kPMInvalidParameter;
  if (!ppd) {
    // Erasing the key makes a later GetPPDRefFromSession answer kPMKeyNotFound instead of giving a
    // null record.
    session->setData(kPMPPDReferenceKey, nullptr);
    return kPMNoError;
  }
  // Only the address is stored. The session neither copies nor closes the record, so its owner
  // must keep it open while the key is set.
  session->setData(kPMPPDReferenceKey, cf::Data::create(&ppd, sizeof ppd));
  return kPMNoError;
}

// ---- printer

const cf::String* PMPrinterGetID(PMPrinter printer) { return printer ? printer->id() : nullptr; }

OSStatus PMPrinterCopyDeviceURI(PMPrinter printer, cf::Ref<cf::URL>* uri) {
  if (!printer || !uri) return kPMInvalidParameter;
  // The printer was created with an empty device URI.
  if (!printer->deviceURI()) return kPMObjectNotFound;
  *uri = cf::Ref<cf::URL>(const_cast<cf::URL*>(printer->deviceURI()));
  return kPMNoError;
}

OSStatus PMPrinterCopyDescriptionURL(PMPrinter printer, const cf::String* descriptionType, cf::Ref<cf::URL>* url) {
  // The PPD is the one description served; another type is a bad parameter even when the printer
  // has a PPD.
  if (!printer || !descriptionType || !url || !descriptionType->equals(kPMPPDDescriptionType))
    return kPMInvalidParameter;
  if (!printer->ppdURL()) return kPMObjectNotFound;
  *url = cf::Ref<cf::URL>(const_cast<cf::URL*>(printer->ppdURL()));
  return kPMNoError;
}

// ---- print settings

OSStatus PMCreatePrintSettings(cf::Ref<PrintSettings>* settings) {
  if (!settings) return kPMInvalidParameter;
  *settings = PrintSettings::create();
  return kPMNoError;
}

OSStatus PMPrintSettingsGetValue(PMPrintSettings settings, const cf::String* key, cf::Object** value) {
  if (!settings || !key || !value) return kPMInvalidParameter;
  cf::Object* v = settings->value(key->utf8());
  if (!v) return kPMKeyNotFound;
  *value = v;
  return kPMNoError;
}

OSStatus PMPrintSettingsSetValue(PMPrintSettings settings, const cf::String* key, cf::Object* value, bool locked) {
  if (!settings || !key) return kPMInvalidParameter;
  // A null value removes the key together with its lock.
  return settings->setValue(key->utf8(), cf::Ref<cf::Object>(value), locked);
}

OSStatus PMPrintSettingsCopyKeys(PMPrintSettings settings, cf::Ref<cf::Array>* keys) {
  if (!settings || !keys) return kPMInvalidParameter;
  *keys = settings->copyKeys();
  return kPMNoError;
}

OSStatus PMPrintSettingsCopyAsDictionary(PMPrintSettings settings, cf::Ref<cf::Dictionary>* dictionary) {
  if (!settings || !dictionary) return kPMInvalidParameter;
  *dictionary = settings->copyAsDictionary();
  return kPMNoError;
}

OSStatus PMPrintSettingsCreateDataRepresentation(PMPrintSettings settings, cf::Ref<cf::Data>* data, PMDataFormat) {
  if (!settings || !data) return kPMInvalidParameter;
  // The result is XML whichever format the caller names.
  cf::Ref<cf::Data> d = settings->createDataRepresentation();
  // Null means that the property-list writer gave no text.
  if (!d) return kPMGeneralError;
  *data = std::move(d);
  return kPMNoError;
}

OSStatus PMPrintSettingsCreateWithDataRepresentation(const cf::Data* data, cf::Ref<PrintSettings>* settings) {
  if (!data || !settings) return kPMInvalidParameter;
  cf::Ref<PrintSettings> s = PrintSettings::createWithData(*data);
  // Covers both data that does not parse and a root that is not a dictionary.
  if (!s) return kPMGeneralError;
  *settings = std::move(s);
  return kPMNoError;
}

OSStatus PMGetCopies(PMPrintSettings settings, uint32_t* copies) {
  if (!settings || !copies) return kPMInvalidParameter;
  *copies = settings->copies();
  return kPMNoError;
}

OSStatus PMSetCopies(PMPrintSettings settings, uint32_t copies, bool) {
  if (!settings) return kPMInvalidParameter;
  // Zero copies are refused there, and the stored count stays as it was.
  return settings->setCopies(copies);
}

OSStatus PMGetCollate(PMPrintSettings settings, bool* collate) {
  if (!settings || !collate) return kPMInvalidParameter;
  *collate = settings->collate();
  return kPMNoError;
}

OSStatus PMSetCollate(PMPrintSettings settings, bool collate) {
  if (!settings) return kPMInvalidParameter;
  return settings->setCollate(collate);
}

// ---- page format

OSStatus PMCreatePageFormat(cf::Ref<PageFormat>* format) {
  if (!format) return kPMInvalidParameter;
  *format = PageFormat::create();
  return kPMNoError;
}

OSStatus PMPageFormatCreateWithDataRepresentation(const cf::Data* data, cf::Ref<PageFormat>* format) {
  if (!data || !format) return kPMInvalidParameter;
  cf::Ref<PageFormat> f = PageFormat::createWithData(*data);
  // Bad page-format keys fail as well as unreadable data: an orientation of 5 in a sound property
  // list ends here.
  if (!f) return kPMGeneralError;
  *format = std::move(f);
  return kPMNoError;
}

OSStatus PMGetOrientation(PMPageFormat format, PMOrientation* orientation) {
  if (!format || !orientation) return kPMInvalidParameter;
  *orientation = format->orientation();
  return kPMNoError;
}

OSStatus PMSetOrientation(PMPageFormat format, PMOrientation orientation, bool) {
  if (!format) return kPMInvalidParameter;
  // On a refused value, such as 0 or 5, the format keeps its old orientation.
  return format->setOrientation(orientation) ? kPMNoError : kPMInvalidParameter;
}

OSStatus PMGetUnadjustedPaperRect(PMPageFormat format, PMRect* rect) {
  if (!format || !rect) return kPMInvalidParameter;
  // A format from PMCreatePageFormat has no paper yet, so it has no rectangles either.
  if (!format->paper()) return kPMObjectNotFound;
  *rect = format->paper()->paperRect();
  return kPMNoError;
}

OSStatus PMGetUnadjustedPageRect(PMPageFormat format, PMRect* rect) {
  if (!format || !rect) return kPMInvalidParameter;
  if (!format->paper()) return kPMObjectNotFound;
  *rect = format->paper()->pageRect();
  return kPMNoError;
}

OSStatus PMGetPageFormatPaper(PMPageFormat format, PMPaper* paper) {
  if (!format || !paper) return kPMInvalidParameter;
  // The paper given out is borrowed from the format; a later setPaper drops the format's
  // reference.
  if (!format->paper()) return kPMObjectNotFound;
  *paper = format->paper();
  return kPMNoError;
}

// ---- paper

OSStatus PMPaperGetName(PMPaper paper, const cf::String** name) {
  if (!paper || !name) return kPMInvalidParameter;
  *name = paper->name();
  return kPMNoError;
}

OSStatus PMPaperCreateLocalizedName(PMPaper paper, PMPrinter printer, cf::Ref<cf::String>* name) {
  if (!paper || !name) return kPMInvalidParameter;
  // The printer's own wording comes first, found by the paper's keyword. Without a printer, or
  // when it lacks that paper, the name carried by the paper itself is used.
  const Paper* own = printer ? printer->paperNamed(paper->name()->utf8()) : nullptr;
  const cf::String* text = own ? own->localizedName() : paper->localizedName();
  *name = cf::String::create(text->utf8());
  return kPMNoError;
}

}  // namespace pc
