/*
 * Fetches localized message text by key, with null for failure.
 */
#include "base/core_strings.h"

#include "base/session.h"
#include "runtime/bundle.h"

cf::Ref<cf::String> ZTCopyCoreString(ZTSession* session, const char* key) {
  if (!session || !session->Bundle || !key) return nullptr;
  cf::Ref<cf::String> text = session->Bundle->localizedString(key, {}, "Core");
  // A real entry whose text equals its key is dropped too.
  if (!text || text->equals(key)) return nullptr;
  return text;
}
