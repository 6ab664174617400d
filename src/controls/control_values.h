// A control's value in the convention of its kind, as a PPD choice keyword, and as a ticket
// entry.
//
// Choice controls ('popb', 'rgrp', 'datb') read and set an index: from 0 with zeroBased set,
// else from 1 (0 then meaning "none"). Check boxes and the other kinds use the control's integer
// value as it is. Radio groups are one row or one column; any other shape has no items.
#pragma once

#include <cstdint>

#include "cf/object.h"
#include "cf/string.h"

struct PDEControlData;
struct ZTSession;

// -1 for no record, for kinds without a value, and for a pop-up without PPD info.
int32_t PDEControlDataGetIntValue(const PDEControlData* record, bool zeroBased);
// A pop-up without PPD info and a separator are left alone.
void PDEControlDataSetIntValue(PDEControlData* record, int32_t value, bool zeroBased);
// Static texts only.
void PDEControlDataSetStringValue(PDEControlData* record, const cf::String* string);
// Takes the control's state into the record: an edit field's text into its edit string, a
// choice control's zero-based index or a check box's state into its value.
void PDEControlDataUpdateSetting(PDEControlData* record);
// Shows the record's own default (a choice control's default counts from 1; 0 shows nothing).
void PDEControlDataSetDefault(PDEControlData* record);
// Shows the PPD's default choice, or an edit field's default string.
void PDEControlDataSetDefaultSetting(PDEControlData* record);

// The chosen choice's keyword (or, with alias, its display name). A check box without PPD info
// answers the boolean of its state; an edit field its text, or "NULL" when it has none. Null
// for other kinds, without PPD info and for an index outside the choices. The reference is the
// caller's (an edit field's text is made for the call).
cf::Ref<cf::Object> PDEControlDataGetPPDValueString(const PDEControlData* record, bool alias);
// Shows the choice with the keyword (compared ignoring case). A keyword that is not among the
// choices, or names a hidden pop-up item, shows the PPD default instead. A check box without
// PPD info is on only for exactly "True".
void PDEControlDataSetPPDValueString(PDEControlData* record, const cf::String* keyword);
// Borrowed display name of the choice with the keyword; null without PPD info.
cf::String* PDEControlDataGetPPDAliasKey(const PDEControlData* record, const cf::String* keyword);
// -1 for no record, 0 without PPD info.
int32_t PDEControlDataGetPPDItemCount(const PDEControlData* record);
// Borrowed; null without a record or PPD info.
cf::String* PDEControlDataGetPPDDefaultString(const PDEControlData* record, bool alias);
// 0 without a record or PPD info.
int32_t PDEControlDataGetPPDDefaultID(const PDEControlData* record);

// Writes the control's choice into the ticket (and marks it in the PPD). Edit fields, records
// without a key or PPD info, and controls showing no choice write nothing.
void UpdateTicketWithPDEControl(PDEControlData* record, ZTSession* session);
// Writes one control's selection: its PPD option record, or a temporary one for its key.
void PDECustomSetJobTicketWithArgument(PDEControlData* control, ZTSession* session);

// Enabling and hiding live with the other control-state operations.
#include "controls/control_enable.h"
