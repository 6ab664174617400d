#include <cstdio>

#include "command.h"

namespace ztpde {

int plistCommand(const Args&) {
  std::fprintf(stderr, "ztpde plist: not built yet\n");
  return 1;
}

}  // namespace ztpde
