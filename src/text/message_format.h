// Messages from localised format strings with typed arguments. A translation may reorder the
// arguments with "%n$"; "%@" takes a text and "%d" (or "%i", "%ld") a number. A conversion that
// does not match its argument, names a missing one, or is of any other kind gives no message, so
// a faulty translation can never read past the arguments.
#pragma once

#include <cstdint>

#include "cf/string.h"

struct ZTMessageArgument {
  const cf::String* text;  // a text argument when not null, else the number
  int64_t number;
};

// Null when the format is null or does not fit the arguments.
cf::Ref<cf::String> ZTCreateMessageWithFormat(const cf::String* format, const ZTMessageArgument* arguments,
                                              int32_t count);
