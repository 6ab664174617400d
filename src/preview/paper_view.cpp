/*
 * Turns the state held in a paper-view block into a stack of picture files and composes them into
 * one image of the sheet. PaperViewUpdate walks the layerDef table, lets each row's function
 * append a file name, and compares the resulting URL with the one stored in the same slot of the
 * block. Just the slots that differ are loaded again, and DrawPaperPicture then rebuilds the image
 * from all the stored slots. PaperViewInitializeArgument comes first, because it sets the session
 * that a refill reads from.
 */
#include "preview/paper_view.h"

#include <cmath>
#include <string>

#include "controls/control_helpers.h"
#include "graphics/image.h"
#include "ppd/ppd_option.h"
#include "preview/preview_state.h"
#include "preview/sheet_layout.h"
#include "sys/system.h"
#include "ui/image_view.h"

namespace {

// Compared with >, so a system reporting exactly this value still counts as older and gets no
// target paper text.
constexpr uint32_t kSystemVersion104 = 0x103F;

using zt::preview::isLandscape;
using zt::preview::isPairNup;
using zt::preview::isPortrait;
using zt::preview::isSquareNup;

// "H" for a turned sheet, "V" for an upright one.
const char* turned(const PaperViewInfoBlock* b) { return IsRotateForDirNup(b->iOrient, b->iNupFaces) ? "H" : "V"; }

// The sheet direction of most layers: with 2-in-1 two pages share a sheet whatever the host's
// layout says, so the rule is the host layout's turned the other way.
const char* sheet(const PaperViewInfoBlock* b) {
  // Without 2-in-1 the sheet lies as turned() says, so both functions then agree.
  if (!b->b2in1) return turned(b);
  const int32_t o = b->iOrient, n = b->iNupFaces;
  // With bNup clear, portrait gives "H" without a look at the page count, while landscape falls
  // through to "V".
  if (isPortrait(o) && (!b->bNup || isSquareNup(n))) return "H";
  if (isLandscape(o) && b->bNup && isPairNup(n)) return "H";
  return "V";
}

const char* pagesName(int32_t n) {
  // An unlisted count, such as 8, is drawn as a single page. This table has no null result, so it
  // cannot make a layer drop out.
  switch (n) {
    case 2: return "2up";
    case 4: return "4up";
    case 6: return "6up";
    case 9: return "9up";
    case 16: return "16up";
    default: return "1up";
  }
}

const char* twoInOneName(int32_t type) {
  // The numbers come from Get2in1Type. Different types share a picture: 3 and 6 both give "2upRR".
  // Type 0 gives null, which makes append() refuse the name.
  switch (type) {
    case 1:
    case 2: return "2up";
    case 3:
    case 6: return "2upRR";
    case 4:
    case 5: return "2up2R";
    default: return nullptr;
  }
}

const char* sideName(int32_t side) {
  // Uses the numbering of GetBindPosition; a number outside it leaves the layer without a picture.
  switch (side) {
    case 0: return "L";
    case 1: return "R";
    case 2: return "T";
    case 3: return "B";
    default: return nullptr;
  }
}

const char* posterName(int32_t tiles) {
  switch (tiles) {
    case 2: return "2x2";
    case 3: return "3x3";
    case 4: return "4x4";
    default: return nullptr;
  }
}

// Appends the parts in order; false (with the path left part-written) at the first null part.
bool append(cf::MutableString* path, std::initializer_list<const char*> parts) {
  // Text appended before a null part stays in the path, so a caller must drop the path when this
  // returns false, as PaperViewUpdate does.
  for (const char* p : parts) {
    if (!p) return false;
    path->append(p);
  }
  return true;
}

// Gives both lists their full length, so that a layer's table index is a valid slot. Null slots
// also make the next update treat every layer that has a name as changed.
void resetLayers(PaperViewInfoBlock* b) {
  b->PaperViewLayerCount = kPaperViewLayerCount;
  b->drawImageURLs.assign(kPaperViewLayerCount, nullptr);
  b->drawImageRefs.assign(kPaperViewLayerCount, nullptr);
}

}  // namespace

// A row's index is also its slot in drawImageURLs and drawImageRefs, so rows and
// kPaperViewLayerCount must change together. Each folder ends in a slash because the file name is
// appended directly to it.
const PaperLayerDef layerDef[kPaperViewLayerCount + 1] = {
    {DrawLayerBack, "Background/"},
    {DrawLayerBase, "Base/"},
    {DrawLayerPrint, "print/"},
    {DrawLayerPoster, "Poster/"},
    {DrawLayerBorder1, "Borderline/Borderline1/"},
    {DrawLayerBorder2, "Borderline/Borderline2/"},
    {DrawLayerDuplex, "Duplex/"},
    {DrawLayerBind, "Binding Position/"},
    {DrawLayerPunch, "Punch/"},
    {DrawLayerStaple, "Staple/"},
    {nullptr, nullptr},
};

bool IsRotateForDirNup(int32_t orientation, int32_t n) {
  return (isPortrait(orientation) && isPairNup(n)) || (isLandscape(orientation) && isSquareNup(n));
}

bool DrawLayerBack(PaperViewInfoBlock* b, cf::MutableString* path) {
  return b && path && append(path, {"Background"});
}

// A booklet adds its bound edge, and only edges that fit the sheet direction have a name. Left
// binding (4) on a "V" sheet gives "Base_Booklet_V_L"; the same 4 on an "H" sheet leaves the edge
// null, and the layer has no picture.
bool DrawLayerBase(PaperViewInfoBlock* b, cf::MutableString* path) {
  if (!b || !path) return false;
  const char* s = sheet(b);
  if (!b->bBooklet) return append(path, {"Base", "_", s});
  const char* edge = nullptr;
  if (*s == 'H')
    edge = b->iBooklet == 1 ? "T" : b->iBooklet == 2 ? "B" : nullptr;
  else
    edge = b->iBooklet == 3 ? "R" : b->iBooklet == 4 ? "L" : nullptr;
  return append(path, {"Base", "_", "Booklet", "_", s, "_", edge});
}

bool DrawLayerPrint(PaperViewInfoBlock* b, cf::MutableString* path) {
  if (!b || !path || b->bBlank) return false;
  const char* pages = b->b2in1 ? twoInOneName(b->i2in1) : pagesName(b->iNupFaces);
  // Colour modes 0 and 1 share the "Color/" subfolder. For iColor 2 on an upright sheet with one
  // page the name is "Mono/V_1up".
  return append(path, {b->iColor <= 1 ? "Color/" : "Mono/", sheet(b), "_", pages});
}

bool DrawLayerPoster(PaperViewInfoBlock* b, cf::MutableString* path) {
  // 2-in-1 takes precedence over a poster. With it ruled out here, turned() gives the same
  // direction as sheet().
  if (!b || !path || !b->bPoster || b->b2in1) return false;
  return append(path, {"Poster", "_", turned(b), "_", posterName(b->iPoster)});
}

bool DrawLayerBorder1(PaperViewInfoBlock* b, cf::MutableString* path) {
  if (!b || !path || b->bBlank) return false;
  // Types 1 and 3 belong to this layer, 2 and 4 to DrawLayerBorder2, so a page border appears in
  // just one of the two.
  if (b->bBorder && !b->bPoster && (b->iBorderType == 1 || b->iBorderType == 3))
    return append(path, {"Borderline1", "_", sheet(b), "_", b->b2in1 ? "2up" : pagesName(b->iNupFaces)});
  // The poster border also needs a tile count: with iPoster 0, posterName is null and no picture
  // is named.
  if (b->bPosterBorder) return append(path, {"Borderline1", "_", turned(b), "_", posterName(b->iPoster)});
  return false;
}

bool DrawLayerBorder2(PaperViewInfoBlock* b, cf::MutableString* path) {
  if (!b || !path || b->bBlank || !b->bBorder || b->bPoster) return false;
  if (b->iBorderType != 2 && b->iBorderType != 4) return false;
  return append(path, {"Borderline2", "_", sheet(b), "_", b->b2in1 ? "2up" : pagesName(b->iNupFaces)});
}

bool DrawLayerDuplex(PaperViewInfoBlock* b, cf::MutableString* path) {
  if (!b || !path || !b->bDuplex) return false;
  return append(path, {"Duplex", "_", sheet(b), "_", sideName(b->iBindPos)});
}

bool DrawLayerBind(PaperViewInfoBlock* b, cf::MutableString* path) {
  // Not tied to duplex: a one-sided sheet shows its binding side too.
  if (!b || !path || b->bBooklet || b->bPoster) return false;
  return append(path, {"Binding Position", "_", sheet(b), "_", sideName(b->iBindPos)});
}

bool DrawLayerPunch(PaperViewInfoBlock* b, cf::MutableString* path) {
  if (!b || !path || !b->bPunch) return false;
  // The hole text brings its own underscore: option 2 on an upright sheet bound left gives
  // "Punch_V_3P_L".
  const char* holes = b->iPunchOption == 1 ? "2P_" : b->iPunchOption == 2 ? "3P_" : b->iPunchOption == 3 ? "4P_" : "";
  return append(path, {"Punch", "_", sheet(b), "_", holes, sideName(b->iBindPos)});
}

bool DrawLayerStaple(PaperViewInfoBlock* b, cf::MutableString* path) {
  if (!b || !path || !b->bStaple) return false;
  const char* s = sheet(b);
  // A single staple names its corner by itself; two staples follow the binding side. Option 0
  // gives no picture even when bStaple is set.
  switch (b->iStapleOption) {
    case 1: return append(path, {"Staple", "_", s, "_", "1", "_", "L"});
    case 2: return append(path, {"Staple", "_", s, "_", "1", "_", "R"});
    case 3: return append(path, {"Staple", "_", s, "_", "2", "_", sideName(b->iBindPos)});
    default: return false;
  }
}

cf::Ref<gfx::Image> MyCreateImageFromURL(const cf::URL* url) {
  if (!url || !url->isFileURL()) return nullptr;
  // Every update names its layers again; a layer file is decoded once while it is unchanged.
  return gfx::loadCachedImage(url->path());
}

int32_t PaperViewInitializeArgument(PaperViewInfoBlock* b, ZTSession* session) {
  if (!b) return -50;
  resetLayers(b);
  ClearPPDUIOption(&b->ppdPapers);
  ppd_file_t* ppd = nullptr;
  // A missing PPD is no error: the block is still set up and the result stays 0.
  if (GetPPDReference(session, &ppd) == 0 && ppd) (void)SetupPPDUIOption(&b->ppdPapers, ppd, "PageSize", session);
  b->session = session;
  b->bNup = b->bBooklet = b->bPoster = b->bPosterBorder = b->b2in1 = b->bDuplex = 0;
  b->iColor = 1;
  // Starting values matter beyond the first drawing, because some getters write nothing when they
  // fail. Without print settings, for example, GetNupFaces leaves iNupFaces at 1.
  b->iOrient = 1;
  b->iBooklet = b->iPoster = b->i2in1 = 0;
  b->iNupFaces = 1;
  b->iDuplex = 0;
  b->iBorderType = 0;
  b->iOutputMethod = 0;
  for (auto& name : b->cfIconFileName) name = cf::MutableString::create();
  return 0;
}

int32_t PaperViewFinalize(PaperViewInfoBlock* b) {
  if (!b) return 0;
  // The emptied lists no longer have the full length, which PaperViewUpdate detects and repairs
  // before it indexes them.
  b->drawImageURLs.clear();
  b->drawImageRefs.clear();
  ClearPPDUIOption(&b->ppdPapers);
  for (auto& name : b->cfIconFileName) name = nullptr;
  return 0;
}

int32_t PaperViewUpdate(PaperViewInfoBlock* b, bool refill) {
  if (!b) return -50;
  // Taken before the refill overwrites the count. Without a refill both values are equal and the
  // text is left as it is.
  const int32_t copiesBefore = b->iNumOfCopies;
  if (refill) (void)GetPaperViewInfo(b);

  CCControlSetStaticText(b->sourcePaperText, b->srcPaperName.get());
  if (sys::systemVersion() > kSystemVersion104) CCControlSetStaticText(b->targetPaperText, b->dstPaperName.get());
  // Has to follow the two text calls, which still read the names. The target name is compared
  // before the source name is dropped; afterwards a shared name could no longer be recognised.
  if (b->bSrcPaperNameNeedToRelease) {
    if (b->dstPaperName == b->srcPaperName) b->dstPaperName = nullptr;
    b->srcPaperName = nullptr;
    b->bSrcPaperNameNeedToRelease = 0;
  }

  if (b->iNumOfCopies < 1 || !b->bNumOfCopies) {
    CCControlSetHidden(b->copiesText, 1);
  } else {
    if (b->iNumOfCopies != copiesBefore)
      CCControlSetStaticText(b->copiesText, cf::str("x " + std::to_string(b->iNumOfCopies)).get());
    // A count that was missing and is back shows again.
    CCControlSetHidden(b->copiesText, 0);
  }

  // Without a picture view no layer is named or loaded; the texts above are already up to date.
  if (!b->paperLayoutPict) return 0;
  if (int32_t(b->drawImageURLs.size()) != kPaperViewLayerCount) resetLayers(b);

  const std::string base = PDECoreCopyPictDirectoryPathString()->utf8() + "/pv_tif/";
  bool changed = false;
  for (int32_t i = 0; i < kPaperViewLayerCount && layerDef[i].proc; ++i) {
    // Each layer starts from a fresh path, so text left by a refused name cannot reach the next
    // layer.
    cf::Ref<cf::MutableString> path = cf::MutableString::create(base + layerDef[i].folder);
    cf::Ref<cf::URL> url;
    cf::Ref<gfx::Image> image;
    if (layerDef[i].proc(b, path.get())) {
      path->append(".tif");
      url = cf::URL::createFileURL(sys::resolve(path->utf8()));
    }
    const cf::Ref<cf::URL>& old = b->drawImageURLs[size_t(i)];
    // Compares names, not contents: a file replaced under the same name does not count as a change
    // here.
    bool same = (!old && !url) || (old && url && old->string() == url->string());
    if (same) continue;
    changed = true;
    if (url) image = MyCreateImageFromURL(url.get());
    // The URL is stored even when no image could be loaded, so a missing file is not tried again
    // until the layer's name changes.
    b->drawImageURLs[size_t(i)] = std::move(url);
    b->drawImageRefs[size_t(i)] = std::move(image);
  }
  // One redraw serves all changed layers. A view that was merely enabled or disabled does not
  // count as changed, so its veil needs a direct call of DrawPaperPicture.
  if (changed) DrawPaperPicture(b);
  return 0;
}

void DrawPaperPicture(PaperViewInfoBlock* b) {
  if (!b || !b->paperLayoutPict) return;
  const ui::Rect bounds = b->paperLayoutPict->bounds();
  // Checked before the conversion: a NaN or huge size has no whole-pixel size.
  if (!(bounds.width >= 1 && bounds.height >= 1 && bounds.width < 65536 && bounds.height < 65536)) return;
  // Fractions of a pixel are cut off: a 120.7 by 90.2 view gets a 120 by 90 bitmap.
  auto context = gfx::BitmapContext::create(int32_t(std::floor(bounds.width)), int32_t(std::floor(bounds.height)),
                                            gfx::BitmapContext::Format::RGB);
  if (!context) return;
  for (const cf::Ref<cf::Object>& layer : b->drawImageRefs)
    if (auto* image = cf::dyn<gfx::Image>(layer.get())) context->drawImage(*image, context->bounds());
  // Comes after the layers so that it covers the whole stack.
  if (!b->paperLayoutPict->isEnabled()) context->veil(context->bounds(), 0.3);
  cf::Ref<gfx::Image> picture = context->makeImage();
  if (auto* view = dynamic_cast<ui::ImageView*>(b->paperLayoutPict)) view->setImage(picture.get());
}
