// Flattened print settings (as saved with a job or a preset) rebuilt into settings and a page
// format: arbitrary bytes never crash, and whatever rebuilds flattens and rebuilds again.
#include <cstddef>
#include <cstdint>

#include "printcore/pm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = cf::Data::create(data, size);
  cf::Ref<pc::PageFormat> format;
  if (pc::PMPageFormatCreateWithDataRepresentation(bytes.get(), &format) == pc::kPMNoError) {
    pc::PMRect r;
    (void)pc::PMGetUnadjustedPaperRect(format.get(), &r);
    (void)pc::PMGetUnadjustedPageRect(format.get(), &r);
  }
  cf::Ref<pc::PrintSettings> settings;
  if (pc::PMPrintSettingsCreateWithDataRepresentation(bytes.get(), &settings) == pc::kPMNoError) {
    if (format) settings->setPageFormat(*format);
    cf::Ref<cf::Data> again;
    if (pc::PMPrintSettingsCreateDataRepresentation(settings.get(), &again, pc::kPMDataFormatXMLDefault) == pc::kPMNoError) {
      cf::Ref<pc::PrintSettings> back;
      if (pc::PMPrintSettingsCreateWithDataRepresentation(again.get(), &back) != pc::kPMNoError) __builtin_trap();
    }
  }
  return 0;
}
