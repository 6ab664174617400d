// PPD files as the version dialog reads them: any bytes, searched line by line for
// "*FileVersion:" in 1023-byte pieces. The search never writes past the caller's buffer, copies
// only text that fits with its terminator, and the version is the text between the first two
// double quotes of what was copied.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/core_context.h"
#include "device/device_picture.h"
#include "printcore/print_session.h"
#include "printcore/printer.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string scratchFile() {
  char name[] = "/tmp/zt-fuzz-ppd-XXXXXX";
  int fd = ::mkstemp(name);
  check(fd >= 0);
  ::close(fd);
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = scratchFile();
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr);
  if (size) check(std::fwrite(data, 1, size, f) == size);
  std::fclose(f);

  cf::Ref<pc::PrintSession> printSession = pc::PrintSession::create();
  printSession->setCurrentPrinter(pc::Printer::create("q", "lpd://127.0.0.1/q", path));
  ZTSession session{};
  session.session = printSession.get();

  // A guard byte after a small buffer shows any write past its end.
  char small[17];
  std::memset(small, 'x', sizeof small);
  const int32_t found = GetppdLineArgument("*FileVersion:", small, 16, &session);
  check(small[16] == 'x');
  if (found) check(small[0] == 'x' || std::memchr(small, '\0', 16) != nullptr);

  cf::Ref<cf::String> version = GetPpdVersionArgument(&session);
  if (version) {
    check(found == 1);
    check(version->utf8().find('"') == std::string::npos);
    // Invalid UTF-8 becomes U+FFFD (3 bytes) per byte of the at most 255 copied.
    check(version->utf8().size() <= 3 * 255);
  }
  return 0;
}
