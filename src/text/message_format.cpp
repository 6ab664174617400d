/*
 * Expands a UTF-8 format in one pass, checking each conversion against the argument array before
 * reading from it; the first mismatch abandons the whole text with null.
 */
#include "text/message_format.h"

#include <string>

cf::Ref<cf::String> ZTCreateMessageWithFormat(const cf::String* format, const ZTMessageArgument* args, int32_t count) {
  if (!format || count < 0 || (count > 0 && !args)) return nullptr;
  const std::string& f = format->utf8();
  std::string out;
  int32_t next = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') {
      out += f[i];
      continue;
    }
    if (++i >= f.size()) return nullptr;
    if (f[i] == '%') {
      out += '%';
      continue;
    }
    int32_t index = next;
    size_t digitsEnd = i;
    while (digitsEnd < f.size() && f[digitsEnd] >= '0' && f[digitsEnd] <= '9') ++digitsEnd;
    // Digits pick an argument only when "$" follows. "%2$@" gives index 1 and leaves next alone,
    // so a later plain "%d" still takes argument 0.
    if (digitsEnd > i && digitsEnd < f.size() && f[digitsEnd] == '$') {
      // Three digits at most keep std::stoi within int range.
      if (digitsEnd - i > 3) return nullptr;
      index = std::stoi(f.substr(i, digitsEnd - i)) - 1;
      i = digitsEnd + 1;
    } else {
      ++next;
    }
    if (i < f.size() && f[i] == 'l') ++i;
    if (i >= f.size() || index < 0 || index >= count) return nullptr;
    const ZTMessageArgument& a = args[index];
    if (f[i] == '@' && a.text) {
      out += a.text->utf8();
    } else if ((f[i] == 'd' || f[i] == 'i') && !a.text) {
      out += std::to_string(a.number);
    } else {
      return nullptr;
    }
  }
  return cf::String::create(out);
}
