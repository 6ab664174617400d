/*
 * Turns a pane's control definitions into a table of records and answers look-ups on it.
 * CTblCreate fills each record in a fixed order: identity and kind, then the PPD option, then the
 * detail entry through readDetail, and last deriveDefaults, which relies on all of these. The
 * accessors accept a null record or table, and the pointers they give into the table end with
 * CTblRelease. Controls are borrowed throughout, so releasing a table leaves the views themselves
 * alive.
 */
#include "controls/control_table.h"

#include <cctype>
#include <limits>
#include <new>

#include "cf/number.h"
#include "controls/control_values.h"
#include "ppd/ppd_lookup.h"
#include "ui/popup_button.h"
#include "ui/table_view.h"
#include "ui/text_field.h"

namespace {

// Leading integer of a text (blanks, an optional sign, then digits); 0 when there is none.
int32_t leadingInt(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  // One sign at most is taken, so "-12pt" gives -12 and "+-5" gives 0.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    v = v * 10 + (s[i] - '0');
    // Checking after every digit keeps v far below the 64-bit limit however long the text is. The
    // clamp is one higher for negatives, so "-99999999999" ends at -2147483648 and the positive
    // text at 2147483647.
    if (v > std::numeric_limits<int32_t>::max()) {
      v = std::numeric_limits<int32_t>::max() + int64_t{negative};
      break;
    }
  }
  return static_cast<int32_t>(negative ? -v : v);
}

// On false, out is left as it was, which lets readDetail ignore the result and keep the record's
// earlier limit.
bool intValue(const cf::Object* o, int32_t& out) {
  if (auto* n = cf::dyn<cf::Number>(o)) {
    out = n->int32Value();
    return true;
  }
  if (auto* s = cf::dyn<cf::String>(o)) {
    out = leadingInt(s->utf8());
    return true;
  }
  return false;
}

// Reads the key's detail entry; answers whether it had a "Default".
bool readDetail(PDEControlData& r, const cf::Dictionary& entry) {
  if (auto* text = entry.getAs<cf::Dictionary>("TextInfo")) r.textInfo.reset(CreateTextInfoWithDictionary(text));
  if (auto* enable = entry.getAs<cf::Boolean>("Enable")) r.initEnable = enable->value();
  cf::Object* def = entry.get("Default");
  if (auto* n = cf::dyn<cf::Number>(def)) {
    r.defValue = n->int32Value();
  } else if (auto* b = cf::dyn<cf::Boolean>(def)) {
    r.defValue = b->value() ? 1 : 0;
  } else if (auto* s = cf::dyn<cf::String>(def)) {
    r.defString = cf::String::create(s->utf8());
    // A text default is first looked up as a choice of the PPD option, and read as a number only
    // when that finds nothing. The index counts from 0 here; deriveDefaults shifts it for pop-ups
    // and radio groups.
    int32_t index = r.ppdInfo ? PPDUIOptionKeyToIndex(r.ppdInfo.get(), s) : -1;
    // A check box's default is a state: the choice's, not its place in the PPD.
    if (index >= 0 && r.kind == kCtlKindCheckBox) index = PPDUIOptionIndexToCheckBoxState(r.ppdInfo.get(), index);
    r.defValue = index >= 0 ? index : leadingInt(s->utf8());
  }
  intValue(entry.get("MaxValue"), r.maxValue);
  intValue(entry.get("MinValue"), r.minValue);
  // A "Default" of an unexpected type still counts as present, so the PPD's default is then not
  // consulted.
  return def != nullptr;
}

// A default from the detail entry wins over the PPD's, which is used only when present is false.
// Must run once per record, since the shift for choice controls would otherwise be added again.
void deriveDefaults(PDEControlData& r, bool present) {
  const bool ppd = r.ppdInfo != nullptr;
  switch (r.kind) {
    case kCtlKindCheckBox:
      if (!present && ppd) r.defValue = PPDUIOptionIndexToCheckBoxState(r.ppdInfo.get(), r.ppdInfo->defIndex);
      r.defValue = r.defValue ? 1 : 0;
      r.value = r.defValue;
      break;
    case kCtlKindPopupButton:
    case kCtlKindRadioGroup:
      if (!present && ppd) r.defValue = r.ppdInfo->defIndex;
      // Moves from counting from 0 to counting from 1: index 2 becomes 3, and -1 would become 0,
      // meaning no default.
      r.defValue += 1;
      r.value = r.defValue;
      break;
    case kCtlKindDataBrowser:
      // Only a default taken from the PPD is shifted and copied to value; one from the detail
      // entry stays as read.
      if (!present && ppd) {
        r.defValue = r.ppdInfo->defIndex + 1;
        r.value = r.defValue;
      }
      break;
    case kCtlKindEditText:
    case kCtlKindUnicodeEditText:
      // The field's text is a separate mutable string, so changing it leaves defString alone. A
      // default given as a number sets no defString, and the text then starts empty.
      r.editString = cf::MutableString::create();
      if (!present && !r.defString) r.defString = cf::str("");
      if (r.defString) r.editString->setString(r.defString->utf8());
      break;
    default:
      break;
  }
}

void releaseRecord(PDEControlData& r) {
  if (r.kind == kCtlKindDataBrowser) {
    // The view is borrowed and can outlive the record, so it is detached from its delegate and
    // data source before the record is cleared.
    if (auto* table = dynamic_cast<ui::TableView*>(r.control)) {
      table->setDelegate(nullptr);
      table->setDataSource(nullptr);
    }
  }
  // Assigning a blank record drops all the strings, the option, the text rule and the data it
  // owned.
  r = PDEControlData{};
}

}  // namespace

void CTblCreate(CTbl** outTable, const CTLDefinition* definitions, int16_t count, ppd_file_t* ppd,
                const cf::Dictionary* detail, ZTSession* session) {
  if (!outTable) return;
  *outTable = nullptr;
  auto* table = new (std::nothrow) CTbl;
  if (!table) return;
  if (count < 0) count = 0;
  // The count is stored before the records are allocated, so a table can have a count but no
  // records; recordCount covers that case.
  table->count = count;
  *outTable = table;
  if (count == 0) return;
  table->records.reset(new (std::nothrow) PDEControlData[static_cast<size_t>(count)]);
  if (!table->records || !definitions) return;
  try {
    for (int16_t i = 0; i < count; ++i) {
      const CTLDefinition& d = definitions[i];
      PDEControlData& r = table->records[i];
      r.id = d.id;
      r.control = d.control;
      r.kind = static_cast<uint32_t>(d.kind);
      r.key = d.key;
      // The option must be in place before readDetail, which uses it to resolve a text default.
      if (ppd && r.key && r.kind != kCtlKindStaticText)
        r.ppdInfo.reset(CreatePPDUIOptionWithCFKey(ppd, r.key.get(), session));
      if (r.kind == kCtlKindPopupButton)
        if (auto* popup = dynamic_cast<ui::PopUpButton*>(r.control)) popup->setAutoenablesItems(false);
      // Enabled unless the detail entry says otherwise, as readDetail writes this only when
      // "Enable" is there.
      r.initEnable = 1;
      bool present = false;
      if (detail && r.key)
        if (auto* entry = detail->getAs<cf::Dictionary>(r.key->utf8())) present = readDetail(r, *entry);
      deriveDefaults(r, present);
    }
  } catch (const std::bad_alloc&) {
    // Records built so far stay; the rest keep their zero state.
  }
}

void CTblRelease(CTbl** table) {
  if (!table || !*table) return;
  CTbl* t = *table;
  if (t->records)
    for (int16_t i = 0; i < t->count; ++i) releaseRecord(t->records[i]);
  delete t;
  *table = nullptr;
}

namespace {
// Gives 0 when the record array is missing, so the loops below never touch a null array.
int32_t recordCount(const CTbl* t) { return t && t->records ? t->count : 0; }
}  // namespace

// Without a table the answer is 0, but -1 when no record matches. A null control matches the first
// record that has none.
int32_t CTblGetID(const CTbl* table, const ui::View* control) {
  if (!table) return 0;
  for (int32_t i = 0; i < recordCount(table); ++i)
    if (table->records[i].control == control) return table->records[i].id;
  return -1;
}

// With duplicate identifiers the first record wins.
PDEControlData* PDEControlDataGetByID(const CTbl* table, int32_t id) {
  for (int32_t i = 0; i < recordCount(table); ++i)
    if (table->records[i].id == id) return &table->records[i];
  return nullptr;
}

PDEControlData* PDEControlDataGetByIndex(const CTbl* table, int32_t index) {
  return index >= 0 && index < recordCount(table) ? &table->records[index] : nullptr;
}

// Reports the stored count even if the record array could not be allocated, so an index below it
// can still give a null record.
int16_t PDEControlDataTblGetCount(const CTbl* table) { return table ? table->count : 0; }

int32_t PDEControlDataIDGetByTblIndex(const CTbl* table, int32_t index) {
  PDEControlData* r = PDEControlDataGetByIndex(table, index);
  return r ? r->id : -1;
}

int32_t PDEControlDataIndexGetByTblID(const CTbl* table, int32_t id) {
  for (int32_t i = 0; i < recordCount(table); ++i)
    if (table->records[i].id == id) return i;
  return -1;
}

bool PDEControlDataInitEnableByTblID(const CTbl* table, int32_t id) {
  PDEControlData* r = PDEControlDataGetByID(table, id);
  return r && r->initEnable;
}

void PDEControlDataSetHiddenByTblID(const CTbl* table, int32_t id, bool hidden) {
  if (PDEControlData* r = PDEControlDataGetByID(table, id)) PDEControlDataSetHidden(r, hidden);
}

int32_t PDEControlDataID(const PDEControlData* r) { return r ? r->id : 0; }
cf::String* PDEControlDataKey(const PDEControlData* r) { return r ? r->key.get() : nullptr; }
uint32_t PDEControlDataKind(const PDEControlData* r) { return r ? r->kind : 0xFFFFFFFFu; }
ui::View* PDEControlDataControl(const PDEControlData* r) { return r ? r->control : nullptr; }
PPDUIOption* PDEControlDataPPDInfo(const PDEControlData* r) { return r ? r->ppdInfo.get() : nullptr; }

void PDEControlDataSetPPDInfo(PDEControlData* r, PPDUIOption* option) {
  if (!r || !option || r->ppdInfo.get() == option) return;
  (void)r->ppdInfo.release();
  // The old option was let go just above; reset alone would have deleted it while its other holder
  // still uses it.
  r->ppdInfo.reset(option);
}

bool PDEControlDataInitEnable(const PDEControlData* r) { return r && r->initEnable; }
TextInfo* PDEControlDataTextInfo(const PDEControlData* r) { return r ? r->textInfo.get() : nullptr; }
int32_t PDEControlDataMinValue(const PDEControlData* r) { return r ? r->minValue : -1; }
int32_t PDEControlDataMaxValue(const PDEControlData* r) { return r ? r->maxValue : -1; }
int32_t PDEControlDataDefValue(const PDEControlData* r) { return r ? r->defValue : -1; }

// Changes the default alone; value and defString keep what they had.
void PDEControlDataSetDefValue(PDEControlData* r, int32_t value) {
  if (r) r->defValue = value;
}

cf::String* PDEControlDataDefString(const PDEControlData* r) { return r ? r->defString.get() : nullptr; }

void PDEControlDataDefSetString(PDEControlData* r, const cf::String* s) {
  // The record shares the caller's string here, whereas readDetail makes a copy. Null is ignored,
  // so this cannot clear a default.
  if (r && s) r->defString = cf::Ref<cf::String>(const_cast<cf::String*>(s));
}

int32_t PDEControlDataValue(const PDEControlData* r) { return r ? r->value : -1; }
cf::Object* PDEControlDataData(const PDEControlData* r) { return r ? r->data.get() : nullptr; }

cf::MutableString* PDEControlDataGetEditTextString(const PDEControlData* r) {
  return r && isEditKind(r->kind) ? r->editString.get() : nullptr;
}

void PDEControlDataSetEditTextString(PDEControlData* r, const cf::String* s) {
  if (!r || !isEditKind(r->kind)) return;
  // A new string replaces the old one, so a pointer got earlier from
  // PDEControlDataGetEditTextString must not be kept across this call. Null gives an empty text.
  r->editString = cf::MutableString::create(s ? s->utf8() : std::string_view{});
}
