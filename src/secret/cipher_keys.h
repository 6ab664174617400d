// The cipher key settings: the AES and DES key tables, the two byte orders that turn a row's
// material into a key, and the fallback AES key block. They live in the "Cipher" section of the
// driver settings file, never in the code, and must match what the printer was given.
//
// Section layout:
//   "AESKeys", "DESKeys"   arrays of { "KeyID": integer (unsigned 32-bit), "ModelID": integer
//                          (signed 32-bit), "Key": data (20 bytes AES, 8 bytes DES) }, the last
//                          row being the end row with KeyID 4294967295
//   "AESKeyOrder"          20 integers, a permutation of 0..19: key block byte i = Key[order[i]]
//   "DESKeyOrder"          8 integers, a permutation of 0..7
//   "FallbackKeyBlock"     20 ASCII characters: the AES key block when there is neither a
//                          custom key nor a key id
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cf/dictionary.h"

namespace zt {

inline constexpr uint32_t kKeyTableEndID = 0xFFFFFFFF;

template <size_t N>
struct KeyTableRow {
  uint32_t keyID;
  int32_t modelID;
  std::array<uint8_t, N> material;
};
using AesKeyRow = KeyTableRow<20>;
using DesKeyRow = KeyTableRow<8>;

class CipherKeys {
 public:
  // Null when the section is missing or malformed; error then names the setting at fault
  // (never a value).
  static std::unique_ptr<CipherKeys> fromSection(const cf::Dictionary* cipher, std::string* error = nullptr);
  // The "Cipher" section of the whole driver-settings dictionary.
  static std::unique_ptr<CipherKeys> fromDriverSettings(const cf::Dictionary* settings,
                                                        std::string* error = nullptr);

  CipherKeys(const CipherKeys&) = delete;
  CipherKeys& operator=(const CipherKeys&) = delete;
  ~CipherKeys();  // wipes the material

  // Row selection: the first row with the key id (none: the end row); model id 0 takes it,
  // otherwise the first row of that key id's run with the model id (none: the end row).
  const AesKeyRow& aesRow(uint32_t keyID, int32_t modelID) const;
  const DesKeyRow& desRow(uint32_t keyID, int32_t modelID) const;

  const uint8_t* aesOrder() const { return aesOrder_.data(); }
  const uint8_t* desOrder() const { return desOrder_.data(); }
  const uint8_t* fallbackKeyBlock() const { return fallback_.data(); }

 private:
  CipherKeys() = default;
  std::vector<AesKeyRow> aes_;
  std::vector<DesKeyRow> des_;
  std::array<uint8_t, 20> aesOrder_{};
  std::array<uint8_t, 8> desOrder_{};
  std::array<uint8_t, 20> fallback_{};
};

}  // namespace zt

// The selected row's material (20 bytes AES, 8 bytes DES), borrowed from the settings.
const uint8_t* GetAesKey(uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys);
const uint8_t* GetDesKey(uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys);
