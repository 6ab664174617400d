/*
 * Chooses and names the icons for two slots that four settings compete for. GetSettingProc1 and
 * GetSettingProc2 look only at the bFunc flags and return a naming function or null. They must be
 * changed together, since each relies on what the other slot took. The returned function reads the
 * current setting from the block, appends a folder and a name to the path and sets the code.
 */
#include "preview/setting_icons.h"

#include "preview/sheet_layout.h"

namespace {

// Returns true so that a case can return it directly. The folder must already be in the path, as
// only the last part is appended here.
bool named(cf::MutableString* path, int32_t* code, const char* name, uint8_t last) {
  if (path) path->append(name);
  if (code) *code = ZTIconCode(last);
  return true;
}

}  // namespace

// The folder is appended before the setting is looked at, so a false answer can still leave
// "Combination/" on the path.
bool GetIconName2in1(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* code) {
  if (!b || !path) return false;
  path->append("Combination/");
  const int32_t o = b->iOrient, n = b->iNupFaces;
  const bool square = zt::preview::isSquareNup(n), pair = zt::preview::isPairNup(n);
  const bool portrait = zt::preview::isPortrait(o), landscape = zt::preview::isLandscape(o);
  // A pair count swaps the icon set: portrait with 4 pages stays with the H icons, while portrait
  // with 2 pages fails here and matches the second test. Values 3 and 4 exist only in this set, 5
  // and 6 only in the other.
  if ((portrait && (!b->bNup || square)) || (landscape && b->bNup && pair)) {
    switch (b->i2in1) {
      case 1: return named(path, code, "Combination_H_2in1", 0x67);
      case 2: return named(path, code, "Combination_H_2Repeat", 0x68);
      case 3: return named(path, code, "Combination_H_2RepeatReversalL", 0x69);
      case 4: return named(path, code, "Combination_H_2RepeatReversalR", 0x6A);
      default: return false;
    }
  }
  if ((landscape && (!b->bNup || square)) || (portrait && b->bNup && pair)) {
    switch (b->i2in1) {
      case 1: return named(path, code, "Combination_2in1", 0x63);
      case 2: return named(path, code, "Combination_2Repeat", 0x64);
      case 5: return named(path, code, "Combination_2RepeatReversalU", 0x66);
      case 6: return named(path, code, "Combination_2RepeatReversalD", 0x65);
      default: return false;
    }
  }
  return true;
}

bool GetIconNameFold(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* code) {
  if (!b || !path) return false;
  path->append("Fold/");
  switch (b->iFold) {
    case 1: return named(path, code, "CenterStaple", 0x5C);
    case 2:
    case 3: return named(path, code, "Z_Fold", 0x60);
    case 4: return named(path, code, "CenterStapleandFold", 0x5D);
    case 5: return named(path, code, "Half_Fold", 0x5E);
    case 6: return named(path, code, "LetterFoldIn", 0x5F);
    default: return false;
  }
}

bool GetIconNameWMark(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* code) {
  if (!b || !path || !b->bWMark) return false;
  path->append("Overlay/");
  return named(path, code, "Watermark_transparent_on", 0x6E);
}

bool GetIconNameForm(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* code) {
  if (!b || !path || !b->bForm) return false;
  path->append("Overlay/");
  return named(path, code, "Overlay_on", 0x6D);
}

bool GetIconNameWMarkForm(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* code) {
  if (!b) return false;
  if (b->bWMark) return GetIconNameWMark(b, path, code);
  return GetIconNameForm(b, path, code);
}

SettingIconNameProc GetSettingProc1(const PaperViewInfoBlock* b) {
  if (!b) return nullptr;
  if (b->bFunc2in1) return GetIconName2in1;
  // Fold fills slot 3 in this case, so the watermark and the form have to share this slot.
  if (b->bFuncFold && b->bFuncWMark && b->bFuncForm) return GetIconNameWMarkForm;
  if (b->bFuncWMark) return GetIconNameWMark;
  if (b->bFuncForm) return GetIconNameForm;
  return nullptr;
}

SettingIconNameProc GetSettingProc2(const PaperViewInfoBlock* b) {
  if (!b) return nullptr;
  // Fold comes first, so with 2-in-1 in slot 2 a watermark or form gets no slot.
  if (b->bFuncFold) return GetIconNameFold;
  if (b->bFunc2in1) {
    if (b->bFuncWMark && b->bFuncForm) return GetIconNameWMarkForm;
    if (b->bFuncWMark) return GetIconNameWMark;
    if (b->bFuncForm) return GetIconNameForm;
    return nullptr;
  }
  // Neither 2-in-1 nor fold: slot 2 took the watermark, so slot 3 is the form's.
  return b->bFuncWMark && b->bFuncForm ? GetIconNameForm : nullptr;
}
