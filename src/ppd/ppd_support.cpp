/*
 * Small helpers that fetch session data and turn strings into bounded C text, answering null or
 * false where they can't.
 */
#include "base/session.h"
#include "ppd/ppd_private.h"
#include "store/print_settings.h"
#include "store/ticket.h"

namespace zt::detail {

cf::String* convertedSetting(ZTSession* session, const cf::String* key, const cf::String* value, int mode) {
  if (!session || !key || !value) return nullptr;
  return MyTicketGetConvertedSetting(session, key, value, mode);
}

// The writers give the handle back with FreePPDReference once they are done with it.
ppd_file_t* sessionPPD(ZTSession* session) {
  ppd_file_t* ppd = nullptr;
  if (!session || GetPPDReference(session, &ppd) != 0) return nullptr;
  return ppd;
}

bool keywordToC(const cf::String* keyword, size_t maxBytes, std::string& out) {
  if (!keyword || keyword->utf8().size() > maxBytes) return false;
  out = keyword->utf8();
  return true;
}

// The length is checked in bytes, which equals characters once every byte is known to be ASCII. On
// failure out is left unchanged.
bool textToASCII(const cf::String* text, size_t maxChars, std::string& out) {
  if (!text || text->utf8().size() > maxChars) return false;
  for (unsigned char ch : text->utf8())
    if (ch >= 0x80) return false;
  out = text->utf8();
  return true;
}

cf::Ref<cf::String> asciiString(const char* text) {
  if (!text) return nullptr;
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return nullptr;
  return cf::String::create(text);
}

}  // namespace zt::detail
