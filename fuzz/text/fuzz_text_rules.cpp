// Text rules from outside input: a settings dictionary (a property list, as the driver's
// customisation file carries it) and typed text run through the filter, validation and check.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "cf/cf.h"
#include "cf/plist.h"
#include "text/text_info.h"

namespace {

void exercise(const TextInfo* info, std::span<const uint8_t> tail) {
  std::vector<UniChar> units(tail.size() / 2);
  if (!units.empty()) std::memcpy(units.data(), tail.data(), units.size() * 2);
  auto n = static_cast<int64_t>(units.size());
  UTF32Char bad = 0;
  (void)MyCheckUniCharString(units.data(), n, info, &bad);
  for (int64_t i = 0; i < n;) (void)UnicodeKeyFilterWithTextInfo(UCFindComposedCharAtIndex(units.data(), n, i, &i), info);
  int32_t budget = tail.empty() ? -1 : static_cast<int8_t>(tail[0]);
  std::vector<UniChar> copy = units;
  (void)MyValidateUniCharString(copy.data(), &n, info, budget);
  if (n < 0 || n > static_cast<int64_t>(units.size())) __builtin_trap();

  cf::Ref<cf::String> s = cf::String::createUTF16(std::u16string(units.begin(), units.end()));
  (void)MyGetCFStringTextByteSize(s.get());
  cf::Ref<cf::String> v = s;
  (void)MyValidateCFString(v, info, budget);
  if (budget > 0 && MyGetCFStringTextByteSize(v.get()) > budget) __builtin_trap();

  TextInfo copyInfo;
  InitTextInfo(&copyInfo);
  CopyTextInfo(info, &copyInfo);
  ClearTextInfo(&copyInfo);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Input: a property list, then a NUL, then the typed text as UTF-16 units.
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  size_t head = split ? static_cast<size_t>(split - data) : size;
  std::span<const uint8_t> tail = split ? std::span<const uint8_t>(split + 1, size - head - 1) : std::span<const uint8_t>();

  cf::Ref<cf::Object> root = cf::plist::parse(std::span<const uint8_t>(data, head));
  auto* settings = cf::dyn<cf::Dictionary>(root.get());
  if (auto* d = settings ? settings->getAs<cf::Dictionary>("TextInfo") : nullptr) settings = d;
  zt::TextInfoPtr info(CreateTextInfoWithDictionary(settings));
  if (!info) return 0;
  exercise(info.get(), tail);
  return 0;
}
