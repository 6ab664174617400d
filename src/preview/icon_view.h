// The row of eight setting icons under the sheet preview. Each slot names its icon from the
// preview state as <icon folder>/pv/<slot folder><name>.icns; a slot whose setting does not
// apply is hidden. The block keeps each slot's last icon path, so an update reloads only the
// icons whose path changed. Beside the row a text names the pages per sheet.
#pragma once

#include <cstdint>
#include <vector>

#include "cf/object.h"
#include "cf/string.h"
#include "core/core_context.h"

inline constexpr int32_t kIconSlotCount = 8;

// Appends the slot's icon name to the path, sets the slot number and the icon code, and answers
// whether the slot shows an icon.
using IconNameProc = bool (*)(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* slot, int32_t* code);

struct IconDef {
  IconNameProc proc;  // null ends the table
  const char* folder;
  uint32_t tag;       // four-character tag
};
// In slot order, ended by a row without function.
extern const IconDef iconDef[kIconSlotCount + 1];

bool DrawLayoutIcon(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* slot, int32_t* code);
bool DrawJobManageIcon(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* slot, int32_t* code);
bool DrawSetting1Icon(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* slot, int32_t* code);
bool DrawSetting2Icon(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* slot, int32_t* code);
bool DrawImageQualityIcon(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* slot, int32_t* code);
bool DrawAuthenticIcon(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* slot, int32_t* code);
bool DrawAccountTrackIcon(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* slot, int32_t* code);
bool DrawCopyProtectIcon(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* slot, int32_t* code);

// One icon control as the main frame hands it over; identifier 0 ends an array of them.
struct IconControlPair {
  uint32_t identifier;
  cf::Object* control;  // borrowed: the view hierarchy owns it
};

// The main frame's copy of its icon controls.
struct IconViewTable {
  std::vector<IconControlPair> info;
  int32_t num = 0;
};

// Keeps a copy of the pairs up to the one with identifier 0; nothing without arguments.
void IconViewCreateTable(const IconControlPair* pairs, IconViewTable* table);
// Frees the copy; the count becomes 0.
void IconViewReleaseTable(IconViewTable* table);
// The control of the slot's identifier (2212, 2211, 2213 ... 2218 for slots 0 to 7), or null for
// a slot above 7 or an identifier the table lacks.
cf::Object* mIconViewGetIconControl(const IconViewTable* table, int32_t slot);

// Renames every slot, loads the icons whose path changed into their controls, hides the slots
// without an icon and shows or hides the pages-per-sheet text. Without a table nothing is loaded
// or hidden. 0 (-50 without block).
int32_t IconViewUpdate(PaperViewInfoBlock* block, ZTSession* session, const IconViewTable* table);
