// The .strings reader on arbitrary bytes: it must answer a table or a status, nothing else.
#include <cstdint>
#include <cstdlib>

#include "runtime/strings_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::StringsTable t;
  rt::Error e = rt::StringsTable::parse({data, size}, t);
  if (e && t.size() != 0) std::abort();  // a failed parse leaves no half table
  for (const auto& [k, v] : t.entries())
    if (t.lookup(k) != v) std::abort();
  return 0;
}
