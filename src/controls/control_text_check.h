// Checking an edit field's text against its text rule, with the message the panes show, and
// shortening an over-long text.
//
// Lengths are display widths (a full-width character counts 2), or characters for the text type
// "default2". Messages are built from the "Core" string table of the session's bundle with the
// field's label as first argument:
//   1, 2 (minimum 1)  "TextLengthAlert"     label
//   1, 2              "TextMinLengthAlert"  label, minimum length
//   3                 "TextMaxLengthAlert"  label, maximum length
//   4                 "InputRangeAlert"     label, min value, max value
//   6                 "IllegalTextAlert"    label, the text, the forbidden character
// A format may place its arguments with "%n$" (see message_format.h). A missing or malformed
// format gives no message; the code stands.
#pragma once

#include <cstdint>

#include "cf/string.h"
#include "text/message_format.h"

struct PDEControlData;
struct ZTSession;

enum : int32_t {
  kZTTextValid = 0,
  kZTTextRequired = 1,     // empty text where a minimum length is set
  kZTTextTooShort = 2,
  kZTTextTooLong = 3,
  kZTTextOutOfRange = 4,   // a number outside min value .. max value
  kZTTextForbiddenChar = 6,
};

// The code for the record's edit string; 0 for records that are not edit fields with a rule.
// *outMessage (when asked for) gets the message for a code other than 0, or null.
int32_t PDEControlDataCheckTextEx(PDEControlData* record, const cf::String* label, const void* ignored,
                                  ZTSession* session, cf::Ref<cf::String>* outMessage);
// Cuts the text to the longest prefix within the maximum length, in the field and in the edit
// string: 0; 1 without edit string or rule; 2 when it already fits; -50 without a record.
int32_t PDEControlDataRoundText(PDEControlData* record);
