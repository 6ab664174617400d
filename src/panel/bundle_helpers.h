// Helpers a bundle may call from its pane's or sub-window's hooks for what the engine leaves to
// the bundle. None of them is called by the framework itself: without them the engine behaves as
// before (text fields and check boxes without a PPD option never reach the ticket).
//
//   CMSaveValues  -> SpSaveTextFields, SpSaveTicketCheckBoxes
//   CMLoadValues  -> SpLoadTextFields (check boxes are loaded by the engine)
//   CMShouldPrint / CMPreSaveValues -> SpValidateTextFieldsAndAlert
//
// Every helper works on the engine's control table and takes a null engine or store as "nothing
// to do". Main thread only.
#pragma once

#include <cstdint>

#include "cf/string.h"
#include "panel/com_win.h"

namespace pc {
class PrintSettings;
}

namespace zt {

// Writes each text and secure field ('etxt', 'eutx') that has a key into the store under that
// key, in the stored form: hexadecimal text, encrypted for the keys the customisation lists in
// "EncryptTargetKeys". A field left empty removes its key. A secure field whose key is not
// listed there is never stored (its key is removed and the system log names it), nor is a
// value that cannot be encoded. Answers the number of keys written.
int32_t SpSaveTextFields(ZTComWin* engine, pc::PrintSettings* store);

// Shows the plain value of each text and secure field whose key the store holds (a stored form
// that does not decode is shown as it stands); fields whose key is absent keep their text.
// Answers the number of fields set.
int32_t SpLoadTextFields(ZTComWin* engine, pc::PrintSettings* store);

// Writes "True" or "False" under the key of each check box that has no PPD option, for the
// ticket: the engine writes only PPD choices there. Answers the number of keys written.
int32_t SpSaveTicketCheckBoxes(ZTComWin* engine, pc::PrintSettings* store);

// Checks the text of each shown, enabled text field against its rule: page-number types as
// page-number lists, every other type by the text rules. 0 when all pass; else the id of the
// first field that fails, with its message (or null when the string tables have none) in
// *outMessage. The label in a message is the field's summary label, else its key.
int32_t SpValidateTextFields(ZTComWin* engine, cf::Ref<cf::String>* outMessage);

// The same, showing the message of a failing field as a critical alert; true when all pass.
bool SpValidateTextFieldsAndAlert(ZTComWin* engine);

}  // namespace zt
