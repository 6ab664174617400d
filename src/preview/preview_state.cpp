/*
 * Reads the settings of one print session and encodes them as the numbers and flags of a
 * paper-view block. Most choices pass through mMarkedChoice, which prefers the job ticket to the
 * PPD default, and lookup() then maps the keyword; layout and border come from the host's print
 * settings instead. GetPaperViewInfo calls the getters in order and stores the results, with the
 * orientation ahead of the paper names that depend on it. PaperViewUpdate runs it on a refill and
 * then names its layers from these fields.
 */
#include "preview/preview_state.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/core_context.h"
#include "core/document_paper.h"
#include "core/feature_probes.h"
#include "ppd/ppd_lookup.h"
#include "preview/setting_icons.h"
#include "preview/sheet_layout.h"
#include "printcore/page_format.h"
#include "store/print_settings.h"
#include "store/ticket.h"
#include "sys/system.h"

namespace {

constexpr int32_t kStatusOK = 0;
constexpr int32_t kStatusNotFound = -1;
constexpr int32_t kStatusParamErr = -50;

// From this system version on the host tells the document's paper from the one printed on.
constexpr uint32_t kSystemVersion104 = 0x103F;

using Mapping = std::initializer_list<std::pair<std::string_view, int32_t>>;

// A null value and an unknown keyword both give `otherwise`, so a caller that must tell them apart
// needs the read's status. The map is passed by value, but that copies only a view of the pairs.
int32_t lookup(const cf::String* value, Mapping map, int32_t otherwise) {
  if (!value) return otherwise;
  for (const auto& [keyword, result] : map)
    if (value->utf8() == keyword) return result;
  return otherwise;
}

// The common shape of the choice getters: the marked choice mapped, `absent` when unmatched.
int32_t mapChoice(ZTSession* session, const char* key, int32_t* out, Mapping map, int32_t absent) {
  if (!session || !out) return kStatusParamErr;
  cf::Ref<cf::String> value;
  // The status tells whether a value was found, not whether it matched. With "Combination" set to
  // "2in1", GetPosterType writes 0 and still returns 0.
  int32_t st = mMarkedChoice(session, cf::str(key).get(), &value);
  *out = lookup(value.get(), map, absent);
  return st;
}

// "True" 1, any other value 0, nothing -1.
int32_t onOff(ZTSession* session, const char* key, int32_t* out) {
  if (!session || !out) return kStatusParamErr;
  cf::Ref<cf::String> value;
  int32_t st = mMarkedChoice(session, cf::str(key).get(), &value);
  *out = value ? (value->utf8() == "True" ? 1 : 0) : -1;
  return st;
}

bool isTrue(ZTSession* session, const char* key) {
  cf::Ref<cf::String> value;
  // A failed read and a value other than "True" both end as false, so unset and off look alike to
  // the callers.
  return mMarkedChoice(session, cf::str(key).get(), &value) == kStatusOK && value && value->utf8() == "True";
}

// Reads the ticket alone, with no PPD fallback. The pointer is handed on without a Ref of its own,
// so use it at once.
cf::String* ticketString(ZTSession* session, const char* key) {
  cf::String* value = nullptr;
  return PDECustomGetJobTicketPPDDict(session, cf::str(key).get(), &value) == kStatusOK ? value : nullptr;
}

// Folds a missing session and a failed read into null, which the layout and border getters take as
// a sign to write nothing.
pc::PMPrintSettings printSettingsOf(ZTSession* session) {
  pc::PMPrintSettings settings = nullptr;
  if (!session || ZTGetPrintSettings(session, &settings) != kStatusOK) return nullptr;
  return settings;
}

int32_t readBoolean(pc::PMPrintSettings settings, const char* key, bool* value) {
  return ZTPrintSettingsGetBoolean(settings, cf::str(key).get(), value);
}

int32_t readSInt32(pc::PMPrintSettings settings, const char* key, int32_t* value) {
  return ZTPrintSettingsGetSInt32(settings, cf::str(key).get(), value);
}

using zt::preview::isLandscape;
using zt::preview::isPortrait;

// Shared by the ticket and the PPD path of GetSelectColor, so that both encode a keyword alike.
const Mapping kSelectColor = {{"ColorFixed", 0}, {"Color", 1}};

}  // namespace

int32_t mMarkedChoice(ZTSession* session, const cf::String* key, cf::Ref<cf::String>* out) {
  if (!out) return kStatusParamErr;
  *out = nullptr;
  if (!session || !key) return kStatusParamErr;
  cf::String* value = nullptr;
  // A ticket value wins even if no caller's table knows it; the PPD default is used only when the
  // ticket has none. A ticket read that succeeds with a null value also moves on to the PPD.
  if (PDECustomGetJobTicketPPDDict(session, key, &value) == kStatusOK && value) {
    *out = cf::Ref<cf::String>(value);
    return kStatusOK;
  }
  *out = CopyPPDDefaultItem(session, key);
  // The ticket's own error code is not passed on: callers see 0 or -1, depending on whether the
  // PPD had a default.
  return *out ? kStatusOK : kStatusNotFound;
}

int32_t GetBookletType(ZTSession* session, int32_t* out) {
  if (!session || !out) return kStatusParamErr;
  cf::Ref<cf::String> value;
  int32_t st = mMarkedChoice(session, cf::str("ZTDuplex").get(), &value);
  // "Booklet" leaves the side open, so it is taken from "Binding": "RightBinding" gives 3, and
  // anything else but "TopBinding", or no value, gives 4. The other booklet keywords name their
  // side themselves, and a value such as "Double" gives 0, no booklet.
  if (value && value->utf8() == "Booklet") {
    // The binding of a plain booklet is the user's own choice: the PPD's default does not count.
    *out = lookup(ticketString(session, "Binding"), {{"TopBinding", 1}, {"RightBinding", 3}}, 4);
    return st;
  }
  *out = lookup(value.get(), {{"BookletL", 4}, {"BookletR", 3}, {"BookletU", 1}, {"BookletD", 2}}, 0);
  return st;
}

int32_t GetPosterType(ZTSession* session, int32_t* out) {
  // Reads the same "Combination" choice as Get2in1Type. The two tables share no keyword, so at
  // most one of the two results is other than 0.
  return mapChoice(session, "Combination", out, {{"2x2", 2}, {"3x3", 3}, {"4x4", 4}}, 0);
}

int32_t Get2in1Type(ZTSession* session, int32_t* out) {
  return mapChoice(session, "Combination", out,
                   {{"2in1", 1}, {"2repeat", 2}, {"2repeatreL", 3}, {"2repeatreR", 4}, {"2repeatreU", 5},
                    {"2repeatreD", 6}},
                   0);
}

int32_t GetDuplexType(ZTSession* session, int32_t* out) {
  // Booklet keywords map to 0 here, so a booklet does not also set bDuplex.
  return mapChoice(session, "ZTDuplex", out, {{"Double", 1}}, 0);
}

int32_t GetBindPosition(ZTSession* session, int32_t* out) {
  if (!session || !out) return kStatusParamErr;
  cf::Ref<cf::String> value;
  int32_t st = mMarkedChoice(session, cf::str("Binding").get(), &value);
  *out = lookup(value.get(), {{"LeftBinding", 0}, {"RightBinding", 1}, {"TopBinding", 2}}, 0);
  // Named sides are settled by the lookup above, and so is a missing value, which counts as left.
  // Only the two edge keywords go on.
  if (!value || (value->utf8() != "Long" && value->utf8() != "Short")) return st;

  // Long or short edge: which side that is depends on how the pages lie on the sheet.
  pc::PMOrientation orientation = 0;
  // If the orientation cannot be read, the edge keywords keep the 0 from the lookup, which is
  // left.
  if (GetDocumentOrientation(session, &orientation) != kStatusOK) return st;
  // Set beforehand because GetNupFaces can return 0 without writing anything.
  int32_t n = 1;
  if (GetNupFaces(session, &n) != kStatusOK) n = 1;
  // These page counts swap the long and the short edge, which is why the tests below compare the
  // two flags.
  bool turned = zt::preview::isPairNup(n);
  bool longEdge = value->utf8() == "Long";
  // Portrait and not turned: "Long" compares true with false and gives 0, left, while "Short"
  // gives 2, top. Either a turned layout or a landscape page swaps the two results, and both
  // together swap them back. Any other orientation keeps 0.
  if (isPortrait(orientation))
    *out = (longEdge == turned) ? 2 : 0;
  else if (isLandscape(orientation))
    *out = (longEdge == turned) ? 0 : 2;
  return st;
}

int32_t GetPunchOption(ZTSession* session, int32_t* out) {
  // The option says how many holes, not whether to punch: that is the separate "PunchSet" switch
  // read by bGetPunch, and DrawLayerPunch needs it set.
  return mapChoice(session, "PunchOption", out, {{"2holes", 1}, {"3holes", 2}, {"4holes", 3}}, 0);
}

int32_t GetStapleOption(ZTSession* session, int32_t* out) {
  // "CenterStaple" is not in this table and gives 0, so the staple layer stays empty for it;
  // GetFold handles that keyword.
  return mapChoice(session, "StapleOption", out, {{"1StapleLeft", 1}, {"1StapleRight", 2}, {"2Staples", 3}}, 0);
}

int32_t GetOutputMethod(ZTSession* session, int32_t* out) {
  return mapChoice(session, "OutputMethod", out,
                   {{"Off", 0}, {"Secure", 1}, {"Store", 2}, {"StorePrint", 3}, {"Wait", 4}, {"ProofMode", 5},
                    {"AuthPrint", 6}},
                   0);
}

int32_t GetFold(ZTSession* session, int32_t* out) {
  if (!session || !out) return kStatusParamErr;
  cf::Ref<cf::String> staple;
  int32_t st = mMarkedChoice(session, cf::str("StapleOption").get(), &staple);
  // Centre stapling implies its own fold and overrides the "Fold" choice: with "ZFold1" also set,
  // the result is still 1.
  if (staple && staple->utf8() == "CenterStaple") {
    *out = 1;
    return st;
  }
  // Keyword variants share a number: "HalfFold", "HFoldOne" and "HFoldSelect" all give 5.
  return mapChoice(session, "Fold", out,
                   {{"None", 0}, {"ZFold1", 2}, {"ZFold2", 3}, {"Stitch", 4}, {"HalfFold", 5}, {"HFoldOne", 5},
                    {"HFoldSelect", 5}, {"TriFold", 6}, {"TFoldOne", 6}, {"TFoldSelect", 6}},
                   0);
}

int32_t GetOriginalImageType(ZTSession* session, int32_t* out) {
  // Unset is -1 here because 0 already stands for a real choice, "Document".
  return mapChoice(session, "OriginalImageType", out,
                   {{"Document", 0}, {"CAD", 1}, {"Custom", 2}, {"DTP", 3}, {"Photo", 4}, {"Presen", 5},
                    {"Text", 6}, {"Web", 7}},
                   -1);
}

int32_t GetAuthentication(ZTSession* session, int32_t* out) { return onOff(session, "ZTAuthentication", out); }
int32_t GetAccountTrack(ZTSession* session, int32_t* out) { return onOff(session, "ZTSection", out); }
int32_t GetCopyProtect(ZTSession* session, int32_t* out) { return onOff(session, "CopyProtectSet", out); }

int32_t GetJimonModeHideOption(ZTSession* session, int32_t* out) {
  int32_t st = mapChoice(session, "JimonModeHideOption", out, {{"On", 1}, {"Off", 0}}, -1);
  // The parameter error is tested first, since *out cannot be read when out is null. A -1 means
  // the first choice was unset or had an unlisted keyword; the second call then replaces both the
  // result and the status.
  if (st == kStatusParamErr || *out != -1) return st;
  return mapChoice(session, "CopyProtectOption", out,
                   {{"CopyGuard", 4}, {"PasswordCopy", 5}, {"CopyProtect", 6}, {"StampRepeat", 7}}, -1);
}

bool bGetPosterBorder(ZTSession* session) { return isTrue(session, "ZTBorderLine"); }
bool bGetPunch(ZTSession* session) { return isTrue(session, "PunchSet"); }
bool bGetStaple(ZTSession* session) { return isTrue(session, "StapleSet"); }
bool bGetWMark(ZTSession* session) { return isTrue(session, "WaterMarkEnable"); }
bool bGetForm(ZTSession* session) { return isTrue(session, "FormEnable"); }

int32_t GetSelectColor(ZTSession* session, int32_t* out) {
  if (!session || !out) return kStatusParamErr;
  cf::String* value = nullptr;
  // Reads the ticket directly instead of using mMarkedChoice, so the status still shows a failed
  // ticket read when the PPD supplied the value.
  int32_t st = PDECustomGetJobTicketPPDDict(session, cf::str("SelectColor").get(), &value);
  if (st == kStatusOK && value) {
    *out = lookup(value, kSelectColor, 2);
    return st;
  }
  // Any keyword outside the table gives 2, the same as no default at all. DrawLayerPrint takes 2
  // as "Mono/" and both 0 and 1 as "Color/".
  cf::Ref<cf::String> fallback = CopyPPDDefaultItem(session, cf::str("SelectColor").get());
  *out = fallback ? lookup(fallback.get(), kSelectColor, 2) : 2;
  return st;
}

int32_t GetNupFaces(ZTSession* session, int32_t* out) {
  if (!out) return kStatusOK;
  pc::PMPrintSettings settings = printSettingsOf(session);
  // Returns 0 with *out untouched, so a caller has to put a usable value there first.
  if (!settings) return kStatusOK;
  bool on = false;
  int32_t st = readBoolean(settings, "com.apple.print.PrintSettings.PMLayoutNUp", &on);
  // An unreadable switch counts as layout off, but its error status is still returned.
  if (st != kStatusOK || !on) {
    *out = 1;
    return st;
  }
  // Rows and columns multiply to the pages per sheet: 2 rows and 3 columns give 6, which pagesName
  // turns into "6up". An unreadable row count becomes 1 without showing in the status.
  int32_t rows = 1, columns = 1;
  if (readSInt32(settings, "com.apple.print.PrintSettings.PMLayoutRows", &rows) != kStatusOK) rows = 1;
  st = readSInt32(settings, "com.apple.print.PrintSettings.PMLayoutColumns", &columns);
  if (st != kStatusOK) columns = 1;
  // The host keeps rows and columns small; a product past 32 bits is not a layout.
  int64_t faces = int64_t(rows) * columns;
  *out = (faces > INT32_MAX || faces < INT32_MIN) ? 1 : int32_t(faces);
  return st;
}

int32_t GetNupLayout(ZTSession* session, int32_t* out) {
  if (!out) return kStatusOK;
  pc::PMPrintSettings settings = printSettingsOf(session);
  if (!settings) return kStatusOK;
  int32_t direction = 1;
  int32_t st = readSInt32(settings, "com.apple.print.PrintSettings.PMLayoutDirection", &direction);
  *out = st == kStatusOK ? direction : 1;
  return st;
}

int32_t GetBorderType(ZTSession* session, int32_t* out) {
  if (!out) return kStatusOK;
  pc::PMPrintSettings settings = printSettingsOf(session);
  if (!settings) return kStatusOK;
  bool on = false;
  // *out is not reset here, so iBorderType may still hold the number of an earlier fill. The
  // status makes GetPaperViewInfo clear bBorder, and the border layers test that flag before the
  // type.
  if (readBoolean(settings, "com.apple.print.PrintSettings.PMBorder", &on) != kStatusOK || !on)
    return kStatusNotFound;
  int32_t type = 0;
  int32_t st = readSInt32(settings, "com.apple.print.PrintSettings.PMBorderType", &type);
  if (st == kStatusOK) *out = type;
  return st;
}

// Starts from 0 so that the count of an earlier fill is not taken for a new one; a count of 0
// leads PaperViewUpdate to hide the text.
int32_t GetNumberOfCopies(ZTSession* session, int32_t* out) {
  if (!out) return kStatusParamErr;
  *out = 0;
  return PDECustomGetJobTicketSInt32DictPMPrintSettingsRef(session, "com.apple.print.PrintSettings.PMCopies", out);
}

namespace {

// Step 6 of filling the block: the names of the document's paper and of the paper printed on.
void fillPaperNames(PaperViewInfoBlock* b) {
  ZTSession* session = b->session;
  // Placeholders for the paths below that assign nothing, such as a PPD without a default paper.
  b->srcPaperName = cf::str("(Unknown Paper)");
  b->dstPaperName = cf::str("(Unknown Paper)");
  b->bSrcPaperNameNeedToRelease = 0;

  cf::Ref<cf::String> documentName;
  uint8_t owned = 0;
  // A failed read may already have written the flag, so it is cleared together with the substitute
  // name.
  if (GetDocumentPaperName(session, &documentName, &owned) != kStatusOK || !documentName) {
    documentName = cf::str("(null)");
    owned = 0;
  }
  pc::PMRect rect;
  (void)GetDocumentPaperRect(session, &rect, 1);

  const PPDUIOption* papers = &b->ppdPapers;
  // The same comparison as in PaperViewUpdate, which shows the target name only on these systems.
  // Both files define the limit themselves, so change them together.
  const bool newHost = sys::systemVersion() > kSystemVersion104;
  bool outputIsDefault = false;
  cf::String* key = nullptr;
  // The source name is settled by the first test that holds: a size the PPD lists, then a custom
  // size in range, then the document's own name on a newer host, and last the PPD's default. A
  // listed size shows its alias, or its key if it has none.
  if (PPDPaperSizeFindAdjustedPMRect(papers, &rect, uint16_t(b->iOrient), &key)) {
    cf::String* alias = PPDUIOptionKeyToAlias(papers, key);
    b->srcPaperName = cf::Ref<cf::String>(alias ? alias : key);
  } else if (IsCustomPaperSizeWithinRange(session, &rect, pc::PMOrientation(b->iOrient))) {
    b->srcPaperName = documentName;
    // Passes the ownership flag on, which tells PaperViewUpdate to drop the names once they are
    // shown.
    b->bSrcPaperNameNeedToRelease = owned;
  } else if (newHost) {
    b->srcPaperName = documentName;
    b->bSrcPaperNameNeedToRelease = owned;
    // The size is neither listed nor a usable custom size, so the target name below is taken from
    // the PPD's default paper and not from the document.
    outputIsDefault = true;
  } else if (cf::String* def = PPDUIOptionGetDefaultAlias(papers)) {
    b->srcPaperName = cf::Ref<cf::String>(def);
  }

  if (!newHost) return;
  // Without fit-to-page the sheet is the document's own paper unless the default was chosen above.
  // For a listed size both fields then hold the same string, the case PaperViewUpdate checks
  // before it releases them.
  if (!IsDocumentUseFitToPage(session)) {
    if (!outputIsDefault)
      b->dstPaperName = b->srcPaperName;
    else if (cf::String* def = PPDUIOptionGetDefaultAlias(papers))
      b->dstPaperName = cf::Ref<cf::String>(def);
    return;
  }
  cf::Ref<cf::String> destination;
  // On failure the target keeps its "(Unknown Paper)" placeholder.
  if (CopyDestinationPaperName(session, &destination) != kStatusOK || !destination) return;
  cf::String* alias = PPDUIOptionKeyToAlias(papers, destination.get());
  b->dstPaperName = alias ? cf::Ref<cf::String>(alias) : destination;
}

}  // namespace

int32_t GetPaperViewInfo(PaperViewInfoBlock* b) {
  if (!b) return kStatusParamErr;
  ZTSession* session = b->session;
  int32_t st = 0;

  // Cleared by each fill, so a value set earlier does not outlast a refill. While it is set, the
  // print and border layers have no picture.
  b->bBlank = 0;
  (void)GetSelectColor(session, &b->iColor);
  pc::PMOrientation orientation = 0;
  // A failed read keeps the previous orientation. This has to come before fillPaperNames, which
  // passes iOrient to the paper lookups.
  if (GetDocumentOrientation(session, &orientation) == kStatusOK) b->iOrient = orientation;

  st = GetBookletType(session, &b->iBooklet);
  // Both tests are needed: status 0 only says that a keyword was found, and a found "Double" still
  // means no booklet. The poster, 2-in-1 and duplex flags follow the same pattern.
  b->bBooklet = st == kStatusOK && b->iBooklet != 0;
  st = GetPosterType(session, &b->iPoster);
  b->bPoster = st == kStatusOK && b->iPoster != 0;
  b->bPosterBorder = bGetPosterBorder(session);
  st = Get2in1Type(session, &b->i2in1);
  b->b2in1 = st == kStatusOK && b->i2in1 != 0;

  st = GetNupFaces(session, &b->iNupFaces);
  // Says that the page count can be relied on, not that several pages share a sheet: with the
  // layout off the count is 1 and the flag is set. It is clear when, for example, 2 rows were read
  // but the columns failed, which leaves 2 with an error status.
  b->bNup = st == kStatusOK || b->iNupFaces == 1;
  st = GetNupLayout(session, &b->iNupLayout);
  b->bNupLayout = st == kStatusOK;

  st = GetBorderType(session, &b->iBorderType);
  // Limits the type to the four numbers that the two border layers draw.
  b->bBorder = st == kStatusOK && b->iBorderType >= 1 && b->iBorderType <= 4;

  st = GetDuplexType(session, &b->iDuplex);
  b->bDuplex = st == kStatusOK && b->iDuplex != 0;
  (void)GetBindPosition(session, &b->iBindPos);
  b->bPunch = bGetPunch(session);
  (void)GetPunchOption(session, &b->iPunchOption);
  b->bStaple = bGetStaple(session);
  (void)GetStapleOption(session, &b->iStapleOption);

  // Needs iOrient from above and the paper list that PaperViewInitializeArgument loaded.
  fillPaperNames(b);

  (void)GetOutputMethod(session, &b->iOutputMethod);
  (void)GetFold(session, &b->iFold);
  (void)GetOriginalImageType(session, &b->iOrginalImage);
  (void)GetAuthentication(session, &b->iAuthentication);
  (void)GetAccountTrack(session, &b->iAccountTrack);
  (void)GetCopyProtect(session, &b->iCopyProtect);
  (void)GetJimonModeHideOption(session, &b->iJimonModeHideOption);
  b->bWMark = bGetWMark(session);
  b->bForm = bGetForm(session);

  b->bFunc2in1 = bIsProvided2in1Argument(session);
  b->bFuncFold = bIsProvidedFoldArgument(session);
  b->bFuncWMark = bIsProvidedWMarkArgument(session);
  b->bFuncForm = bIsProvidedFormArgument(session);

  // Both calls take the whole block, so they stay behind the settings filled above. The copy count
  // is read after them and still holds its earlier value at this point.
  b->procSettingIconName1 = GetSettingProc1(b);
  b->procSettingIconName2 = GetSettingProc2(b);

  st = GetNumberOfCopies(session, &b->iNumOfCopies);
  b->bNumOfCopies = st == kStatusOK && b->iNumOfCopies > 0;
  // Failed single reads do not show in the result; they are visible only in the flags and values
  // of the block.
  return kStatusOK;
}
