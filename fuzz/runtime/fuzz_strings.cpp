// The .strings reader on arbitrary bytes, in text or property-list form: it answers a table and a
// status; a failure names the place and keeps only whole entries, each found again by its key.
#include <cstdint>
#include <cstdlib>

#include "runtime/strings_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::StringsTable t;
  rt::Error e = rt::StringsTable::parse({data, size}, t, "f.strings");
  if (e && e.message.rfind("f.strings:", 0) != 0) std::abort();
  for (const auto& [k, v] : t.entries())
    if (t.lookup(k) != v) std::abort();
  return 0;
}
