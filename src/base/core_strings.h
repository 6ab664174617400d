// The framework's messages: the "Core" string table of the session's bundle.
#pragma once

#include "cf/string.h"

struct ZTSession;

// The "Core" string for the key, or null without a session, bundle or key, or when the table has
// no entry for it: a look-up that answers its own key counts as missing.
cf::Ref<cf::String> ZTCopyCoreString(ZTSession* session, const char* key);
