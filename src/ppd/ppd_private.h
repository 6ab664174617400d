// What the option records need of the session: the convert dictionary and the host's PPD handle.
#pragma once

#include <cstring>
#include <string_view>

#include "cf/string.h"
#include "ppd/ppd_option.h"

namespace zt::detail {

// The convert dictionary's entry for (ticket key, ticket value): mode 1 "CSTValue", mode 2
// "DeviceName". Borrowed; null when absent or without a session.
cf::String* convertedSetting(ZTSession* session, const cf::String* key, const cf::String* value, int mode);
// The host's open PPD, or null.
ppd_file_t* sessionPPD(ZTSession* session);

// A string keyword as a UTF-8 C string of at most maxBytes bytes; false when longer or absent.
bool keywordToC(const cf::String* keyword, size_t maxBytes, std::string& out);
// Text as an ASCII C string of at most maxChars characters; false otherwise.
bool textToASCII(const cf::String* text, size_t maxChars, std::string& out);
// Borrowed C text as an ASCII string; null when it holds other bytes.
cf::Ref<cf::String> asciiString(const char* text);

inline bool equalsIgnoringCase(const cf::String* a, const cf::String* b) {
  return a && b && a->compareCaseInsensitive(*b) == 0;
}

inline bool startsWith(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// The index of the PPD's marked choice among the choices offered in order. The marked keyword
// may extend a choice's keyword (a marked "Custom.WxH" size is the "Custom" choice), but an exact
// keyword wins over any such prefix, whatever the order of the choices.
class MarkedChoiceIndex {
 public:
  explicit MarkedChoiceIndex(const char* marked) : marked_(marked) {}
  void offer(const char* choice, int index) {
    if (!marked_) return;
    if (!std::strcmp(marked_, choice))
      exact_ = index;
    else if (startsWith(marked_, choice))
      prefix_ = index;
  }
  // The default when nothing matched.
  int result(int defIndex) const { return exact_ >= 0 ? exact_ : prefix_ >= 0 ? prefix_ : defIndex; }

 private:
  const char* marked_;
  int exact_ = -1;
  int prefix_ = -1;
};

}  // namespace zt::detail
