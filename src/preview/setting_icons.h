// The two free slots of the setting-icon row: which setting each shows (2-in-1, fold, watermark,
// form) follows what the printer offers, and the functions that name the chosen slot's icon.
// A naming function appends the icon's name below the icon folder's "pv/" to the path, sets the
// icon code ('ICN' and one byte) and answers whether the slot shows an icon.
#pragma once

#include <cstdint>

#include "cf/string.h"
#include "core/core_context.h"

// 'ICN' followed by the byte.
constexpr int32_t ZTIconCode(uint8_t last) { return int32_t(0x49434E00u | last); }

// The naming function for free slot 2 (GetSettingProc1) and 3 (GetSettingProc2), or null.
SettingIconNameProc GetSettingProc1(const PaperViewInfoBlock* block);
SettingIconNameProc GetSettingProc2(const PaperViewInfoBlock* block);

bool GetIconName2in1(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* code);
bool GetIconNameFold(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* code);
bool GetIconNameWMark(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* code);
bool GetIconNameForm(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* code);
// The watermark icon when the watermark is on, else the form icon when the form is on.
bool GetIconNameWMarkForm(PaperViewInfoBlock* block, cf::MutableString* path, int32_t* code);
