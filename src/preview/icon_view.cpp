/*
 * Turns the preview state into eight icon paths and one line of text. IconViewUpdate walks iconDef
 * row by row; each row's function writes its slot number, appends a file name to the path and
 * answers whether the slot is shown. The row indexes the paths remembered in the block, while the
 * slot leads through kSlotControlID to a control in the IconViewTable. That table has to be filled
 * by IconViewCreateTable before an update can load or hide icons.
 */
#include "preview/icon_view.h"

#include <algorithm>
#include <string>

#include "base/core_strings.h"
#include "cf/url.h"
#include "controls/control_helpers.h"
#include "controls/control_kind.h"
#include "preview/setting_icons.h"
#include "preview/sheet_layout.h"
#include "store/print_settings.h"
#include "ui/view.h"

namespace {

// The control identifier of each slot, in slot order.
constexpr uint32_t kSlotControlID[kIconSlotCount] = {2212, 2211, 2213, 2214, 2215, 2216, 2217, 2218};

// Always answers true, so a name function can return it directly. With a null code pointer the
// name is still built.
bool named(cf::MutableString* path, int32_t* code, std::initializer_list<const char*> parts, uint8_t last) {
  for (const char* p : parts) path->append(p);
  if (code) *code = ZTIconCode(last);
  return true;
}

void setSlot(int32_t* slot, int32_t value) {
  if (slot) *slot = value;
}

using zt::preview::isLandscape;
using zt::preview::isPortrait;

// The layout direction's name for an upright ("V") or turned ("H") run of pages.
struct LayoutName {
  const char* name;
  uint8_t upright, turned;  // icon codes
};

// Leaves out untouched for a value other than 1, 3, 5 or 6, so the result has to be tested before
// out is read.
bool layoutName(int32_t d, LayoutName* out) {
  switch (d) {
    case 1: *out = {"SidewaysfromUpperLeft", 0x49, 0x4D}; return true;
    case 3: *out = {"SidewaysfromUpperRight", 0x4A, 0x4E}; return true;
    case 5: *out = {"DownwardfromUpperLeft", 0x4B, 0x4F}; return true;
    case 6: *out = {"DownwardfromUpperRight", 0x4C, 0x50}; return true;
    default: return false;
  }
}

}  // namespace

const IconDef iconDef[kIconSlotCount + 1] = {
    {DrawLayoutIcon, "Layout/", ZTFourCharCode("IcLy")},
    {DrawJobManageIcon, "JobManage/", ZTFourCharCode("IcJm")},
    {DrawSetting1Icon, "", ZTFourCharCode("IcCb")},
    {DrawSetting2Icon, "", ZTFourCharCode("IcFd")},
    {DrawImageQualityIcon, "ImageQuality/", ZTFourCharCode("IcIq")},
    {DrawAuthenticIcon, "Authentication/", ZTFourCharCode("IcAu")},
    {DrawAccountTrackIcon, "AccountTrack/", ZTFourCharCode("IcAc")},
    {DrawCopyProtectIcon, "CopyProtect/", ZTFourCharCode("IcCp")},
    {nullptr, nullptr, 0},
};

// Six pages in portrait with direction 3 give PageLayout_H_SidewaysfromUpperRight and code byte
// 0x4E; four in portrait with direction 5 give PageLayout_DownwardfromUpperLeft and 0x4B. Once the
// prefix is appended every path answers true, so an unknown orientation, direction or page count
// keeps the slot shown with the bare prefix and the caller's code unchanged.
bool DrawLayoutIcon(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* slot, int32_t* code) {
  setSlot(slot, 0);
  if (!b || !path || !b->bNup || b->iNupFaces == 1) return false;
  path->append("PageLayout_");
  const int32_t n = b->iNupFaces, d = b->iNupLayout, o = b->iOrient;
  if (!isPortrait(o) && !isLandscape(o)) return true;
  if (n == 2) {
    if (isLandscape(o) && (d == 1 || d == 3 || d == 5 || d == 6)) return named(path, code, {"TtoB"}, 0x46);
    // Landscape with a known direction has already returned, so a value of 1, 3, 5 or 6 reaching
    // these two tests means portrait.
    if (d == 1 || d == 5) return named(path, code, {"LtoR"}, 0x47);
    if (d == 3 || d == 6) return named(path, code, {"RtoL"}, 0x48);
    return true;
  }
  LayoutName l;
  if (!layoutName(d, &l)) return true;
  // Six pages run across a turned sheet in portrait; four, nine and sixteen in landscape.
  bool turned;
  if (zt::preview::isSquareNup(n)) turned = isLandscape(o);
  else if (n == 6) turned = isPortrait(o);
  else return true;
  if (turned) return named(path, code, {"H_", l.name}, l.turned);
  return named(path, code, {l.name}, l.upright);
}

bool DrawJobManageIcon(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* slot, int32_t* code) {
  setSlot(slot, 1);
  if (!b || !path) return false;
  path->append("Jobmanagement_");
  switch (b->iOutputMethod) {
    case 0: return named(path, code, {"print"}, 0x55);
    case 1: return named(path, code, {"Secure"}, 0x57);
    case 2: return named(path, code, {"HDD"}, 0x53);
    case 3: return named(path, code, {"p_HDD"}, 0x54);
    case 4: return named(path, code, {"Temporary"}, 0x58);
    case 5: return named(path, code, {"Proof"}, 0x56);
    case 6: return named(path, code, {"AuthPrint"}, 0x59);
    default: return true;
  }
}

bool DrawSetting1Icon(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* slot, int32_t* code) {
  setSlot(slot, 2);
  // The name comes from a callback in the block; without one the slot is hidden. The callback is
  // not given the slot pointer, so the number has to be written here.
  return b && path && b->procSettingIconName1 && b->procSettingIconName1(b, path, code);
}

bool DrawSetting2Icon(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* slot, int32_t* code) {
  setSlot(slot, 3);
  return b && path && b->procSettingIconName2 && b->procSettingIconName2(b, path, code);
}

bool DrawImageQualityIcon(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* slot, int32_t* code) {
  // The order is the numbering of iOrginalImage and of the icon codes alike, so entries cannot be
  // rearranged.
  static const char* const kTypes[] = {"Auto", "CAD", "Custom", "DTP", "Photo", "Presen", "Text", "Web"};
  setSlot(slot, 4);
  if (!b || !path || b->iOrginalImage < 0 || b->iOrginalImage > 7) return false;
  const bool mono = b->iColor == 2;
  const uint8_t base = mono ? 0x79 : 0x71;
  // Mono with value 3 gives Mono_DTP and 0x79 + 3 = 0x7C. The colour codes end at 0x71 + 7 = 0x78,
  // just below the mono base, so the two runs do not overlap.
  return named(path, code, {mono ? "Mono_" : "Color_", kTypes[b->iOrginalImage]}, uint8_t(base + b->iOrginalImage));
}

bool DrawAuthenticIcon(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* slot, int32_t* code) {
  setSlot(slot, 5);
  if (!b || !path) return false;
  switch (b->iAuthentication) {
    case 0: return named(path, code, {"Authentication_off"}, 0x83);
    case 1: return named(path, code, {"Authentication_on"}, 0x84);
    default: return false;
  }
}

bool DrawAccountTrackIcon(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* slot, int32_t* code) {
  setSlot(slot, 6);
  if (!b || !path) return false;
  if (b->iAccountTrack == 1) return named(path, code, {"Account_on"}, 0x88);
  return named(path, code, {"Account_off"}, 0x87);
}

// The hide option picks the icon family as well as the variant. With protection off, a value above
// 1 gives CP2_Off and any other CP_off. With protection on, 0 and 1 give the CP_on names and 4 to
// 7 the CP2 names, while the remaining values answer true without adding a name.
bool DrawCopyProtectIcon(PaperViewInfoBlock* b, cf::MutableString* path, int32_t* slot, int32_t* code) {
  setSlot(slot, 7);
  if (!b || !path) return false;
  const int32_t h = b->iJimonModeHideOption;
  if (b->iCopyProtect == 0) {
    if (h > 1) return named(path, code, {"CP2_Off"}, 0x8E);
    return named(path, code, {"CP_off"}, 0x8B);
  }
  if (b->iCopyProtect != 1) return false;
  switch (h) {
    case 0: return named(path, code, {"CP_on_HIDE_off"}, 0x8D);
    case 1: return named(path, code, {"CP_on_HIDE_on"}, 0x8C);
    case 4: return named(path, code, {"CP2_Guard"}, 0x8F);
    case 5: return named(path, code, {"CP2_Password"}, 0x90);
    case 6: return named(path, code, {"CP2_Protect"}, 0x91);
    case 7: return named(path, code, {"CP2_Stamp"}, 0x92);
    default: return true;
  }
}

// The pairs are copied, so the array may be a local of the caller; the control pointers in them
// stay borrowed.
void IconViewCreateTable(const IconControlPair* pairs, IconViewTable* table) {
  if (!pairs || !table) return;
  table->info.clear();
  for (const IconControlPair* p = pairs; p->identifier != 0; ++p) table->info.push_back(*p);
  table->num = int32_t(table->info.size());
}

void IconViewReleaseTable(IconViewTable* table) {
  if (!table) return;
  table->info.clear();
  table->info.shrink_to_fit();
  table->num = 0;
}

cf::Object* mIconViewGetIconControl(const IconViewTable* table, int32_t slot) {
  if (!table || slot < 0 || slot >= kIconSlotCount) return nullptr;
  const uint32_t id = kSlotControlID[slot];
  // The smaller count bounds the search, so a num that disagrees with the vector cannot lead past
  // its end.
  const int32_t count = std::min<int32_t>(table->num, int32_t(table->info.size()));
  for (int32_t i = 0; i < count; ++i)
    if (table->info[size_t(i)].identifier == id) return table->info[size_t(i)].control;
  return nullptr;
}

int32_t IconViewUpdate(PaperViewInfoBlock* b, ZTSession* session, const IconViewTable* table) {
  if (!b) return -50;
  bool shown[kIconSlotCount] = {};
  const std::string base = PDECoreCopyIconDirectoryPathString()->utf8() + "/pv/";
  for (int32_t row = 0; row < kIconSlotCount && iconDef[row].proc; ++row) {
    cf::Ref<cf::MutableString> path = cf::MutableString::create(base + iconDef[row].folder);
    int32_t slot = -1, code = 0;
    // A hidden slot keeps its remembered path, so when the setting returns with the same icon it
    // is shown again without loading.
    if (!iconDef[row].proc(b, path.get(), &slot, &code)) continue;
    path->append(".icns");
    // Set before the path comparison, because an unchanged icon skips the rest of the loop and
    // must still be visible.
    if (slot >= 0 && slot < kIconSlotCount) shown[slot] = true;
    const cf::String* last = b->cfIconFileName[row].get();
    if (last && last->compareCaseInsensitive(*path) == 0) continue;
    b->cfIconFileName[row] = path;
    if (!table) continue;
    cf::Ref<cf::URL> url = cf::URL::createFileURL(PDECoreResolvePath(path.get()));
    CCControlSetIconWithPath(mIconViewGetIconControl(table, slot), url.get());
  }

  if (table) {
    for (int32_t slot = 0; slot < kIconSlotCount; ++slot)
      if (cf::Object* control = mIconViewGetIconControl(table, slot)) CCControlSetHidden(control, shown[slot] ? 0 : 1);
  }

  const int32_t n = b->iNupFaces;
  cf::Ref<cf::String> text;
  // Four pages look up the string icon4in1. Another count, or a lookup that yields no string,
  // leaves text empty and hides the field.
  if (b->bNup && (n == 2 || n == 4 || n == 6 || n == 9 || n == 16)) {
    text = ZTCopyCoreString(session, ("icon" + std::to_string(n) + "in1").c_str());
  }
  if (text) {
    CCControlSetStaticText(b->numFacesText, text.get());
    CCControlSetHidden(b->numFacesText, 0);
  } else {
    CCControlSetHidden(b->numFacesText, 1);
  }
  return 0;
}
