/*
 * Turns a settings dictionary into one checked key object and looks rows up in it. fromSection is
 * the gate: the two readers fill the new object part by part, and the caller gets it only when
 * every part has passed. The lookups rely on that, since selectRow takes the last row as its
 * default without testing for an empty table. The free functions at the end hand out pointers into
 * the object, valid only while it lives.
 */
#include "secret/cipher_keys.h"

#include <algorithm>
#include <climits>

#include "cf/array.h"
#include "cf/data.h"
#include "cf/number.h"
#include "cf/string.h"
#include "secret/bytes.h"

namespace zt {
namespace {

// Returns false in every case, so a reader can report and give up in one return statement; the
// text is dropped when the caller passed no error string.
bool fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

template <size_t N>
bool readOrder(const cf::Dictionary* cipher, const char* name, std::array<uint8_t, N>& out,
               std::string* error) {
  auto* a = cipher->getAs<cf::Array>(name);
  if (!a || a->count() != int64_t(N)) return fail(error, std::string(name) + ": not an array of " + std::to_string(N) + " integers");
  unsigned long long seen = 0;
  for (size_t i = 0; i < N; ++i) {
    auto* n = cf::dyn<cf::Number>(a->at(int64_t(i)));
    // The range tests must come before the shift, because shifting by a negative count or by 64
    // and more is undefined. With N = 8, an order starting 0, 1, 1 fails at the third entry: seen
    // is then 3, so bit 1 is already set.
    if (!n || n->isReal() || n->int64Value() < 0 || n->int64Value() >= int64_t(N) || (seen >> n->int64Value()) & 1)
      return fail(error, std::string(name) + ": not a permutation of 0.." + std::to_string(N - 1));
    seen |= 1ull << n->int64Value();
    out[i] = uint8_t(n->int64Value());
  }
  return true;
}

template <size_t N>
bool readTable(const cf::Dictionary* cipher, const char* name, std::vector<KeyTableRow<N>>& rows,
               std::string* error) {
  auto* a = cipher->getAs<cf::Array>(name);
  if (!a || a->count() == 0) return fail(error, std::string(name) + ": missing or empty");
  rows.reserve(size_t(a->count()));  // no regrowth leaves copies of key material behind
  for (int64_t i = 0; i < a->count(); ++i) {
    std::string where = std::string(name) + " row " + std::to_string(i);
    auto* row = cf::dyn<cf::Dictionary>(a->at(i));
    if (!row) return fail(error, where + ": not a dictionary");
    auto* id = row->getAs<cf::Number>("KeyID");
    auto* model = row->getAs<cf::Number>("ModelID");
    auto* key = row->getAs<cf::Data>("Key");
    if (!id || id->isReal() || id->int64Value() < 0 || id->int64Value() > int64_t(kKeyTableEndID))
      return fail(error, where + ": KeyID is not an unsigned 32-bit integer");
    if (!model || model->isReal() || model->int64Value() < INT32_MIN || model->int64Value() > INT32_MAX)
      return fail(error, where + ": ModelID is not a signed 32-bit integer");
    if (!key || key->length() != N) return fail(error, where + ": Key is not " + std::to_string(N) + " bytes of data");
    KeyTableRow<N> r{uint32_t(id->int64Value()), int32_t(model->int64Value()), {}};
    std::copy(key->bytes().begin(), key->bytes().end(), r.material.begin());
    rows.push_back(r);
    // The end row is already stored at this point, so its material is what a failed lookup yields.
    // It must close the array, as selectRow finds it with back().
    if (r.keyID == kKeyTableEndID) {
      if (i + 1 != a->count()) return fail(error, where + ": rows after the end row");
      return true;
    }
  }
  return fail(error, std::string(name) + ": no end row (KeyID 4294967295)");
}

// Only the first unbroken run of a key id is searched by model. With rows (5,1), (5,2), (7,1),
// (5,3) and the end row, key 5 gives (5,1) for model 0 and (5,2) for model 2, but the end row for
// model 3, because the run stops at key 7.
template <size_t N>
const KeyTableRow<N>& selectRow(const std::vector<KeyTableRow<N>>& rows, uint32_t keyID, int32_t modelID) {
  const auto& end = rows.back();
  size_t i = 0;
  while (i < rows.size() && rows[i].keyID != keyID) ++i;
  if (i == rows.size()) return end;
  if (modelID == 0) return rows[i];
  for (; i < rows.size() && rows[i].keyID == keyID; ++i)
    if (rows[i].modelID == modelID) return rows[i];
  return end;
}

}  // namespace

std::unique_ptr<CipherKeys> CipherKeys::fromSection(const cf::Dictionary* cipher, std::string* error) {
  if (!cipher) {
    fail(error, "Cipher: missing");
    return nullptr;
  }
  std::unique_ptr<CipherKeys> k(new CipherKeys);
  // The first failing reader stops the chain, so error names one setting; returning then destroys
  // k, whose destructor wipes the parts already stored in it.
  if (!readTable(cipher, "AESKeys", k->aes_, error) || !readTable(cipher, "DESKeys", k->des_, error) ||
      !readOrder(cipher, "AESKeyOrder", k->aesOrder_, error) ||
      !readOrder(cipher, "DESKeyOrder", k->desOrder_, error))
    return nullptr;
  auto* fb = cipher->getAs<cf::String>("FallbackKeyBlock");
  bool ascii = fb && fb->utf8().size() == 20;
  // Twenty bytes need not be twenty characters: ten two-byte characters have the same size, so the
  // bytes are tested as well.
  for (size_t i = 0; ascii && i < 20; ++i) ascii = uint8_t(fb->utf8()[i]) < 0x80;
  if (!ascii) {
    fail(error, "FallbackKeyBlock: not 20 ASCII characters");
    return nullptr;
  }
  std::copy(fb->utf8().begin(), fb->utf8().end(), k->fallback_.begin());
  return k;
}

std::unique_ptr<CipherKeys> CipherKeys::fromDriverSettings(const cf::Dictionary* settings, std::string* error) {
  if (!settings) {
    fail(error, "driver settings: missing");
    return nullptr;
  }
  return fromSection(settings->getAs<cf::Dictionary>("Cipher"), error);
}

CipherKeys::~CipherKeys() {
  for (auto& r : aes_) detail::wipe(r.material.data(), r.material.size());
  for (auto& r : des_) detail::wipe(r.material.data(), r.material.size());
  detail::wipe(aesOrder_.data(), aesOrder_.size());
  detail::wipe(desOrder_.data(), desOrder_.size());
  detail::wipe(fallback_.data(), fallback_.size());
}

const AesKeyRow& CipherKeys::aesRow(uint32_t keyID, int32_t modelID) const { return selectRow(aes_, keyID, modelID); }
const DesKeyRow& CipherKeys::desRow(uint32_t keyID, int32_t modelID) const { return selectRow(des_, keyID, modelID); }

}  // namespace zt

const uint8_t* GetAesKey(uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys) {
  return keys.aesRow(keyID, modelID).material.data();
}

const uint8_t* GetDesKey(uint32_t keyID, int32_t modelID, const zt::CipherKeys& keys) {
  return keys.desRow(keyID, modelID).material.data();
}
