// A filter's option string read back into ticket entries: arbitrary text never crashes, and
// whatever decodes encodes and decodes again to the same entries.
#include <cstddef>
#include <cstdint>
#include <string>

#include <cups/cups.h>

#include "host/job_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  cups_option_t* options = nullptr;
  int n = cupsParseOptions(text.c_str(), 0, &options);
  std::vector<host::jobopt::Option> list;
  for (int i = 0; i < n; ++i) list.emplace_back(options[i].name, options[i].value);
  cupsFreeOptions(n, options);
  std::vector<host::jobopt::Entry> entries;
  std::string error;
  if (!host::jobopt::decodeTicketOptions(list, entries, error)) return 0;
  std::vector<host::jobopt::Option> again;
  for (const auto& e : entries)
    for (auto& o : host::jobopt::encodeEntry(e)) again.push_back(std::move(o));
  std::vector<host::jobopt::Entry> back;
  if (!host::jobopt::decodeTicketOptions(again, back, error) || back != entries) __builtin_trap();
  return 0;
}
