// Stored texts come from ticket and preference files: decoding any text under any cipher must
// give a value or the empty string, never a crash or an out-of-bounds access. The first byte
// picks the cipher and the ids; the rest is the stored text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cf/array.h"
#include "cf/data.h"
#include "cf/number.h"
#include "secret/secret_field.h"

namespace {

cf::Ref<cf::Dictionary> row(int64_t id, int64_t model, size_t n, uint8_t seed) {
  std::vector<uint8_t> m(n);
  for (size_t i = 0; i < n; ++i) m[i] = uint8_t(seed + 13 * i);
  return cf::Dictionary::create(
      {{"KeyID", cf::Number::create(id)}, {"ModelID", cf::Number::create(model)}, {"Key", cf::Data::create(m)}});
}

cf::Ref<cf::Array> order(size_t n) {
  std::vector<cf::Ref<cf::Object>> v;
  for (size_t i = 0; i < n; ++i) v.push_back(cf::Number::create(int64_t((i * 3 + 1) % n)));
  return cf::Array::create(v);
}

const zt::CipherKeys& keys() {
  static auto k = [] {
    auto table = [](size_t n) { return cf::Array::create({row(3, 7, n, 1), row(4, 7, n, 2), row(0xFFFFFFFF, 0, n, 3)}); };
    auto section = cf::Dictionary::create({{"AESKeys", table(20)},
                                           {"DESKeys", table(8)},
                                           {"AESKeyOrder", order(20)},
                                           {"DESKeyOrder", order(8)},
                                           {"FallbackKeyBlock", cf::str("0123456789abcdefghij")}});
    return zt::CipherKeys::fromSection(section.get());
  }();
  return *k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  zt::SecretSelection sel{(pick & 1) != 0, int32_t((pick >> 1) & 3), int32_t((pick >> 3) & 7), int32_t((pick >> 6) & 3) + 6,
                          &keys()};
  auto stored = cf::String::create(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  auto custom = (pick & 0x20) ? cf::str("custom") : nullptr;
  auto key = cf::str("Password");
  auto value = zt::DecodeStoredValue(key.get(), stored.get(), custom.get(), sel);
  if (!value || !cf::isValidUTF8(value->utf8())) __builtin_trap();
  // What was decoded encodes again and decodes to itself.
  auto normal = value->normalizedNFC();
  if (sel.encryptType == zt::kEncryptDES && normal->utf8().size() > 64) return 0;  // cut by design
  auto again = zt::EncodeStoredValue(key.get(), value.get(), custom.get(), sel);
  if (again && !again->empty() && zt::DecodeStoredValue(key.get(), again.get(), custom.get(), sel)->utf8() !=
                                      normal->utf8())
    __builtin_trap();
  return 0;
}
