// Enabling, hiding, items and icons of a control record's control, applying a freshly built
// table to the window, and the stepper beside a numeric field.
//
// Item numbers count from 1 (0 is taken as 1). Enabled static texts and group-box titles are
// drawn black, disabled ones gray; a group box's title is replaced by a label of its own the
// first time the box is enabled or disabled, so the title can be greyed.
#pragma once

#include <cstdint>

#include "cf/object.h"
#include "cf/url.h"

struct PDEControlData;
struct CTbl;
struct ZTSession;
struct KEYTABLE_UICST_PPD;
typedef struct ppd_file_s ppd_file_t;

namespace zt {
// Tables that can enable single rows answer this (the toolkit's plain table cannot).
class RowEnabling {
 public:
  virtual ~RowEnabling() = default;
  virtual bool isRowEnabled(int64_t row) const = 0;
  virtual void setRowEnabled(int64_t row, bool enabled) = 0;
};
}  // namespace zt

void PDEControlDataSetEnabled(PDEControlData* record, bool enabled);
// False for no record, a separator, and a control that cannot tell.
bool PDEControlDataIsEnabled(const PDEControlData* record);
// 'datb' hides the scroll view around its table, 'grpb' its title label with the box.
void PDEControlDataSetHidden(PDEControlData* record, bool hidden);
bool PDEControlDataIsHidden(const PDEControlData* record);

// Pop-up items, radio cells (rows x columns; -1 for a shape with no items) or table rows; -1
// for other kinds.
int32_t PDEControlDataItemGetCount(const PDEControlData* record);
// False for a missing item, a separator, and other kinds.
bool PDEControlDataItemIsEnabled(const PDEControlData* record, int32_t item);
void PDEControlDataItemSetEnabled(PDEControlData* record, int32_t item, bool enabled);

// Shows the image file's image; a file that does not load changes nothing.
void PDEControlDataSetIconByURL(PDEControlData* record, const cf::URL* fileURL);
// Shows the image (an image object only) and makes the control visible.
void PDEControlDataSetIcon(PDEControlData* record, cf::Object* image);
// A pop-up's menu item at the 0-based index gets the image.
void PDEControlDataSetIconByIndex(PDEControlData* record, int32_t index, cf::Object* image);

// Fills every control from its PPD option, disables and hides those whose initEnable is false,
// then disables and hides the controls that only such controls name as related in the key
// table (rows up to one of control ID 0 or an empty key, either marker ending a table); a
// control any enabled one relates to stays. The PPD handle is not used.
void CTblUISetByPPD(CTbl* table, ppd_file_t* ppd, const KEYTABLE_UICST_PPD* keyTable, ZTSession* session);

// Sets up the stepper beside a numeric field from the field's default text: its value, an
// increment of 1, or 1 / (10 x digits after the "."), its limits from the field's min and max
// (millimetres; in inches on a non-metric system when inch is set, where the increment is a
// tenth), no wrapping.
void PDEControlDataInitLittleArrow(PDEControlData* stepper, PDEControlData* field, bool inch);
// The user's measurement system is metric.
bool IsMetric();
