// Message formats come from string tables a bundle (or its translator) ships: any text must give
// a message or none, never read past the arguments.
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/message_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks how many of the arguments (a text, a number, a text) are given.
  if (size == 0) return 0;
  const int32_t count = data[0] % 4;
  cf::Ref<cf::String> format = cf::String::create(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  if (!format) return 0;
  cf::Ref<cf::String> label = cf::str("Label"), text = cf::str("12a4");
  const ZTMessageArgument args[] = {{label.get(), 0}, {nullptr, -2147483648LL}, {text.get(), 0}};
  cf::Ref<cf::String> message = ZTCreateMessageWithFormat(format.get(), args, count);
  // Without any conversion the message is the format itself, "%%" read as "%".
  if (message && format->utf8().find('%') == std::string::npos && message->utf8() != format->utf8())
    __builtin_trap();
  return 0;
}
