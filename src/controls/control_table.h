// The control table: one record per control of a pane, binding the control to its ticket key,
// to the PPD option of the same keyword and to the settings the customisation file gives for the
// key (default, range, text rule, initial enabling). Records are found by identifier or by
// position; every look-up of a missing record answers null, -1 or false.
//
// Default values of choice controls ('popb', 'rgrp', 'datb' from the PPD) count from 1, 0 meaning
// "no default"; a check box's default is 0 or 1.
#pragma once

#include <cstdint>
#include <memory>

#include "cf/dictionary.h"
#include "cf/string.h"
#include "controls/control_kind.h"
#include "ppd/ppd_option.h"
#include "text/text_info.h"

namespace ui {
class View;
class TextField;
}  // namespace ui

// One control as a pane describes it. Lists end with an all-zero definition that is counted.
struct CTLDefinition {
  int16_t id = 0;
  ui::View* control = nullptr;  // borrowed; may be null
  uint64_t kind = 0;            // four-character code in the low half
  cf::Ref<cf::String> key;      // ticket key = PPD keyword = detail-dictionary key
};

struct PDEControlData {
  int32_t id = 0;
  ui::View* control = nullptr;  // borrowed from the pane
  uint32_t kind = 0;
  cf::Ref<cf::String> key;
  // Stands in for a group box's own title once the box was enabled or disabled.
  cf::Ref<ui::TextField> titleLabel;
  // 'etxt' / 'eutx': the field's text as last taken from it or given to it.
  cf::Ref<cf::MutableString> editString;
  zt::PPDUIOptionPtr ppdInfo;
  uint8_t initEnable = 0;
  zt::TextInfoPtr textInfo;
  int32_t minValue = 0;
  int32_t maxValue = 0;
  int32_t defValue = 0;
  cf::Ref<cf::String> defString;
  int32_t value = 0;
  // The bundle's own; released with the table.
  cf::Ref<cf::Object> data;
};

struct CTbl {
  std::unique_ptr<PDEControlData[]> records;  // null when memory ran out
  int16_t count = 0;
};

// Builds a table of `count` records; *outTable receives it (release with CTblRelease). With a
// PPD, records with a key (other than static texts) get the option record of their key; with a
// detail dictionary, the key's entry gives "TextInfo", "Enable", "Default", "MaxValue", "MinValue".
void CTblCreate(CTbl** outTable, const CTLDefinition* definitions, int16_t count, ppd_file_t* ppd,
                const cf::Dictionary* detail, ZTSession* session);
// Releases every record and the table and sets *table to null; null is ignored.
void CTblRelease(CTbl** table);

int32_t CTblGetID(const CTbl* table, const ui::View* control);
PDEControlData* PDEControlDataGetByID(const CTbl* table, int32_t id);
PDEControlData* PDEControlDataGetByIndex(const CTbl* table, int32_t index);
int16_t PDEControlDataTblGetCount(const CTbl* table);
int32_t PDEControlDataIDGetByTblIndex(const CTbl* table, int32_t index);
int32_t PDEControlDataIndexGetByTblID(const CTbl* table, int32_t id);
bool PDEControlDataInitEnableByTblID(const CTbl* table, int32_t id);
void PDEControlDataSetHiddenByTblID(const CTbl* table, int32_t id, bool hidden);

int32_t PDEControlDataID(const PDEControlData* record);
cf::String* PDEControlDataKey(const PDEControlData* record);
// 0xFFFFFFFF for no record.
uint32_t PDEControlDataKind(const PDEControlData* record);
ui::View* PDEControlDataControl(const PDEControlData* record);
PPDUIOption* PDEControlDataPPDInfo(const PDEControlData* record);
// The table takes the new record; the old one is not freed (whoever replaces it still holds it).
void PDEControlDataSetPPDInfo(PDEControlData* record, PPDUIOption* option);
bool PDEControlDataInitEnable(const PDEControlData* record);
TextInfo* PDEControlDataTextInfo(const PDEControlData* record);
int32_t PDEControlDataMinValue(const PDEControlData* record);
int32_t PDEControlDataMaxValue(const PDEControlData* record);
int32_t PDEControlDataDefValue(const PDEControlData* record);
void PDEControlDataSetDefValue(PDEControlData* record, int32_t value);
cf::String* PDEControlDataDefString(const PDEControlData* record);
void PDEControlDataDefSetString(PDEControlData* record, const cf::String* string);
int32_t PDEControlDataValue(const PDEControlData* record);
cf::Object* PDEControlDataData(const PDEControlData* record);
// 'etxt' and 'eutx' only (null for other kinds).
cf::MutableString* PDEControlDataGetEditTextString(const PDEControlData* record);
void PDEControlDataSetEditTextString(PDEControlData* record, const cf::String* string);

namespace zt {

// The record's control, or a control itself, as the toolkit class T: null without one or when it
// is of another class.
template <class T>
T* as(const PDEControlData* record) {
  return record ? dynamic_cast<T*>(record->control) : nullptr;
}
template <class T>
T* as(cf::Object* control) {
  return dynamic_cast<T*>(control);
}

struct CTblDeleter {
  void operator()(CTbl* t) const { CTblRelease(&t); }
};
using CTblPtr = std::unique_ptr<CTbl, CTblDeleter>;
}  // namespace zt
