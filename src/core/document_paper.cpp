/*
 * Works out which paper the document uses and compares it with what the PPD and the custom paper
 * list allow. The small getters fetch the rectangle, orientation and names from the host, and the
 * two larger functions at the end combine them. One yields a name to show the user, the other a
 * "SupportPageSize" value for the ticket. Both look for a PPD paper size before they consider the
 * custom limits, so a regular size is never treated as custom. The system version decides whether
 * the host's paper name can be shown as it is or must first be looked up.
 */
#include "core/document_paper.h"

#include <cmath>

#include "cf/dictionary.h"
#include "cf/number.h"
#include "cf/plist.h"
#include "core/core_context.h"
#include "core/custom_paper.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_option.h"
#include "ppd/ppd_writers.h"
#include "printcore/cups_ppd.h"
#include "store/print_settings.h"
#include "sys/system.h"

namespace {

// Folds a failed lookup into null, so callers need a single test.
ppd_file_t* ppdOf(ZTSession* session) {
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0) return nullptr;
  return ppd;
}

// The absolute difference gives a positive size even when the edges are swapped.
double width(const pc::PMRect& r) { return std::fabs(r.right - r.left); }
double height(const pc::PMRect& r) { return std::fabs(r.bottom - r.top); }

}  // namespace

int32_t GetDocumentPaperRect(ZTSession* session, pc::PMRect* rect, int32_t source) {
  return ZTGetDocumentPaperRect(session, rect, source);
}

// When the page format cannot be had, *orientation is left untouched, so the caller's starting
// value stands.
int32_t GetDocumentOrientation(ZTSession* session, pc::PMOrientation* orientation) {
  pc::PMPageFormat format = nullptr;
  int32_t st = ZTGetPageFormat(session, &format);
  if (st != 0) return st;
  return ZTPageFormatGetOrientation(format, orientation);
}

int32_t GetDocumentPaperName(ZTSession* session, cf::Ref<cf::String>* name, uint8_t* mustRelease) {
  if (!name) return kZTStatusMissingOrWrongType;
  // Cleared first, so a failure on the way out never leaves the flag set.
  if (mustRelease) *mustRelease = 0;
  pc::PMPageFormat format = nullptr;
  int32_t st = ZTGetPageFormat(session, &format);
  if (st != 0) return st;
  uint32_t version = sys::systemVersion();
  cf::Ref<cf::String> found;
  st = ZTPageFormatGetPaperName(format, &found, version, session);
  if (st != 0) return st;
  // From this version on the host's text is already the name and is handed over directly. Below it
  // the text is an identifier, which the custom papers file may translate.
  if (version >= kZTSystemVersionPaperNames) {
    if (!found) return kZTPaperNameNotString;
    *name = std::move(found);
    if (mustRelease) *mustRelease = 1;
    return 0;
  }
  if (!found) return kZTPaperNameNotString;
  return GetCustomPaperNameFromPlist(found.get(), name, mustRelease);
}

int32_t GetCustomPaperNameFromPlist(const cf::String* paperID, cf::Ref<cf::String>* name, uint8_t* mustRelease) {
  if (!name) return kZTStatusMissingOrWrongType;
  *name = cf::Ref<cf::String>(const_cast<cf::String*>(paperID));
  if (mustRelease) *mustRelease = 0;
  std::string folder = sys::userPreferencesFolder();
  // On this failure *name already holds the identifier, so callers must go by the status and not
  // by *name.
  if (folder.empty()) return kZTStatusMissingOrWrongType;
  if (!paperID) return 0;
  // A missing or malformed file, an unknown identifier or an entry without "name" all fall through
  // to success with the identifier kept.
  cf::Ref<cf::Object> papers = cf::plist::readFile(folder + "/com.apple.print.custompapers.plist");
  auto* all = cf::dyn<cf::Dictionary>(papers.get());
  auto* paper = all ? all->getAs<cf::Dictionary>(paperID->utf8()) : nullptr;
  auto* text = paper ? paper->getAs<cf::String>("name") : nullptr;
  if (text) {
    *name = cf::String::create(text->utf8());
    if (mustRelease) *mustRelease = 1;
  }
  return 0;
}

// *name is written only on success, so a failed call leaves the caller's value as it was.
int32_t CopyDestinationPaperName(ZTSession* session, cf::Ref<cf::String>* name) {
  if (!name) return kZTStatusMissingOrWrongType;
  if (sys::systemVersion() < kZTSystemVersionPaperNames) return kZTStatusMissingOrWrongType;
  pc::PMPrintSettings settings = nullptr;
  int32_t st = ZTGetPrintSettings(session, &settings);
  if (st != 0) return st;
  cf::Ref<cf::String> found;
  st = ZTPrintSettingsCopyPaperName(session, settings, &found);
  if (st != 0) return st;
  if (!found) return kZTPaperNameNotString;
  *name = std::move(found);
  return 0;
}

bool IsDocumentUseFitToPage(ZTSession* session) {
  // The same version bound as in CopyDestinationPaperName, which could supply no name below it.
  if (sys::systemVersion() < kZTSystemVersionPaperNames) return false;
  pc::PMPrintSettings settings = nullptr;
  if (ZTGetPrintSettings(session, &settings) != 0 || !settings) return false;
  cf::Object* value = nullptr;
  if (ZTPrintSettingsGetCFNumber(settings, cf::str("com.apple.print.PageToPaperMappingType").get(), &value) != 0)
    return false;
  // A value of another type casts to null and counts as not scaled.
  auto* number = cf::dyn<cf::Number>(value);
  return number && number->doubleValue() == 2;
}

bool IsCustomPaperSizeWithinRange(ZTSession* session, const pc::PMRect* rect, pc::PMOrientation) {
  ppd_file_t* ppd = ppdOf(session);
  if (!ppd || !rect) return false;
  // Rounding down works differently at the two bounds: with limits of 100 and 612, a width of
  // 612.7 is tested as 612 and passes, while 99.9 is tested as 99 and fails.
  double w = std::floor(width(*rect)), h = std::floor(height(*rect));
  return w >= ppd->custom_min[0] && w <= ppd->custom_max[0] && h >= ppd->custom_min[1] && h <= ppd->custom_max[1];
}

cf::Ref<cf::String> CopyDocumentPaperNameArgument(ZTSession* session) {
  cf::Ref<cf::String> candidate = cf::str("(null)");
  // Without a PPD no paper size can match: the document's own name stands.
  zt::PPDUIOptionPtr pageSize;
  if (ppd_file_t* ppd = ppdOf(session)) {
    pageSize.reset(CreatePPDUIOption(ppd, "PageSize", session));
    if (!pageSize) return nullptr;
  }

  pc::PMOrientation orientation = pc::kPMPortrait;
  (void)GetDocumentOrientation(session, &orientation);
  cf::Ref<cf::String> name;
  uint8_t owned = 0;
  if (GetDocumentPaperName(session, &name, &owned) == 0) candidate = name;
  pc::PMRect rect;
  (void)GetDocumentPaperRect(session, &rect, kZTPaperRectFromPrintSettings);

  cf::Ref<cf::String> result;
  cf::String* key = nullptr;
  // The search hands back the matching choice's key, which is then turned into the display name.
  if (pageSize && PPDPaperSizeFindAdjustedPMRect(pageSize.get(), &rect, orientation, &key)) {
    result = cf::Ref<cf::String>(PPDUIOptionKeyToAlias(pageSize.get(), key));
  } else if (IsCustomPaperSizeWithinRange(session, &rect, orientation) || candidate || !pageSize) {
    result = candidate;
  } else {
    result = cf::Ref<cf::String>(PPDUIOptionGetDefaultAlias(pageSize.get()));
  }
  // Comes last because it overrides even a PPD match: an A4 document scaled onto Letter is
  // reported as Letter. If the destination name cannot be read, the earlier result stays.
  if (sys::systemVersion() >= kZTSystemVersionPaperNames && IsDocumentUseFitToPage(session)) {
    cf::Ref<cf::String> destination;
    if (CopyDestinationPaperName(session, &destination) == 0 && destination) result = destination;
  }
  // Returns a fresh string, so the caller's name does not depend on the PPD option, which is freed
  // on return.
  return result ? cf::String::create(result->utf8()) : nullptr;
}

int32_t UpdateSupportPageSize(ZTSession* session) {
  ppd_file_t* ppd = ppdOf(session);
  if (!ppd) return 0;
  zt::PPDUIOptionPtr pageSize(CreatePPDUIOption(ppd, "PageSize", session));
  if (!pageSize) return 0;
  zt::PPDUIOptionPtr support(CreatePPDUIOption(ppd, "SupportPageSize", session));
  // This option serves only as a gate; its choices are not compared with the value written below.
  if (!support || support->numChoices <= 0) return 0;

  pc::PMOrientation orientation = pc::kPMPortrait;
  (void)GetDocumentOrientation(session, &orientation);
  pc::PMRect rect;
  int32_t st = GetDocumentPaperRect(session, &rect, kZTPaperRectFromPrintSettings);

  cf::Ref<cf::String> value;
  // Only the yes or no matters here, so no key is asked for.
  if (PPDPaperSizeFindAdjustedPMRect(pageSize.get(), &rect, orientation, nullptr)) {
    value = cf::str("Off");
  } else if (IsCustomPaperSizeWithinRange(session, &rect, orientation)) {
    CustomPaperList list;
    // st is the status of reading the rectangle, so a missing or empty list is not itself reported
    // as an error.
    if (CreateCustomPaperListArgument(session, &list) != 0 || list.count <= 0) return st;
    const double w = width(rect), h = height(rect);
    for (int16_t i = 0; i < list.count && !value; ++i) {
      const CustomPaperEntry& e = list.entries[i];
      // The first fitting entry wins, so the order of "option" decides between overlapping ranges
      // and the priority plays no part. The size is not rounded here: 612.7 can pass a PPD limit
      // of 612 yet miss an entry whose "MaxWidth" is 612.
      if (e.name && e.minWidth <= w && w <= e.maxWidth && e.minHeight <= h && h <= e.maxHeight) value = e.name;
    }
    // Within the PPD's limits but in no entry's range. A name found above is held by value's own
    // reference, so the list can be cleared before the ticket is written.
    if (!value) value = cf::str("OtherPSize");
    (void)ClearCustomPaperListArgument(&list);
  } else {
    value = cf::str("OtherPSize");
  }
  (void)PDECustomSetJobTicketPPDDict(session, cf::str("SupportPageSize").get(), value.get());
  return st;
}
