#include "secret/cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cf/plist.h"
#include "cipher_fixture.h"
#include "secret/aes.h"
#include "secret/des.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(CipherKeys, MalformedSectionsAreRefusedWithTheSettingNamed) {
  const struct {
    const char* what;
    std::function<void(cf::MutableDictionary&)> edit;
    const char* named;
  } cases[] = {
      {"no AES table", [](auto& d) { d.remove("AESKeys"); }, "AESKeys"},
      {"short DES key", [](auto& d) { d.set("DESKeys", cf::Array::create({testfix::keyRow(0xFFFFFFFF, 0, 7, 1)})); }, "DESKeys row 0"},
      {"no end row", [](auto& d) { d.set("DESKeys", cf::Array::create({testfix::keyRow(3, 7, 8, 1)})); }, "end row"},
      {"row after end", [](auto& d) {
         d.set("DESKeys", cf::Array::create({testfix::keyRow(0xFFFFFFFF, 0, 8, 1), testfix::keyRow(3, 7, 8, 1)}));
       }, "after the end row"},
      {"key id too large", [](auto& d) { d.set("AESKeys", cf::Array::create({testfix::keyRow(int64_t(1) << 32, 0, 20, 1)})); }, "KeyID"},
      {"order repeats", [](auto& d) { d.set("DESKeyOrder", testfix::order({0, 1, 2, 3, 4, 5, 6, 6})); }, "DESKeyOrder"},
      {"order out of range", [](auto& d) { d.set("DESKeyOrder", testfix::order({0, 1, 2, 3, 4, 5, 6, 8})); }, "DESKeyOrder"},
      {"order too short", [](auto& d) { d.set("AESKeyOrder", testfix::order({0, 1, 2})); }, "AESKeyOrder"},
      {"fallback too short", [](auto& d) { d.set("FallbackKeyBlock", cf::str("short")); }, "FallbackKeyBlock"},
      {"fallback not ASCII", [](auto& d) { d.set("FallbackKeyBlock", cf::str("\xC3\xA9" "123456789012345678")); }, "FallbackKeyBlock"},
  };
  for (const auto& c : cases) {
    auto section = testfix::cipherSection();
    c.edit(*section);
    std::string error;
    EXPECT_EQ(zt::CipherKeys::fromSection(section.get(), &error), nullptr) << c.what;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
  }
  std::string error;
  EXPECT_EQ(zt::CipherKeys::fromDriverSettings(cf::Dictionary::create().get(), &error), nullptr);
  EXPECT_EQ(error, "Cipher: missing");
}

TEST(CipherKeys, ShippedDriverSettingsServeBothModels) {
  auto root = cf::plist::readFile(std::string(ZT_TEST_DIR) +
                                  "/../../driver/Library/Printers/ORBITA/71K-3/Plist/PDEDriverSettings.plist");
  std::string error;
  auto keys = zt::CipherKeys::fromDriverSettings(cf::dyn<cf::Dictionary>(root), &error);
  ASSERT_NE(keys, nullptr) << error;
  auto* models = cf::dyn<cf::Dictionary>(root)->getAs<cf::Array>("Models");
  ASSERT_NE(models, nullptr);
  for (const auto& m : models->items()) {
    auto* row = cf::dyn<cf::Dictionary>(m.get());
    auto id = uint32_t(row->getAs<cf::Number>("EncryptKeyID")->int64Value());
    auto model = row->getAs<cf::Number>("EncryptModelID")->int32Value();
    EXPECT_EQ(keys->aesRow(id, model).keyID, id) << "no AES row for a shipped model";
    EXPECT_EQ(keys->desRow(id, model).keyID, id) << "no DES row for a shipped model";
  }
}

TEST(CipherKeys, RowSelection) {
  auto keys = testfix::keys();
  ASSERT_NE(keys, nullptr);
  const struct {
    uint32_t keyID;
    int32_t modelID;
    uint32_t rowKeyID;
    int32_t rowModelID;
  } cases[] = {
      {3, 0, 3, 7},           // model 0: the first row of the key id
      {3, 8, 3, 8},           // scan within the key id's rows
      {4, 7, 4, 7},
      {4, 9, 0xFFFFFFFF, 0},  // model not among the key id's rows: end row
      {5, 0, 0xFFFFFFFF, 0},  // unknown key id: end row
      {0, 0, 0xFFFFFFFF, 0},
  };
  for (const auto& c : cases) {
    const auto& a = keys->aesRow(c.keyID, c.modelID);
    EXPECT_EQ(a.keyID, c.rowKeyID) << c.keyID << "/" << c.modelID;
    EXPECT_EQ(a.modelID, c.rowModelID) << c.keyID << "/" << c.modelID;
    EXPECT_EQ(GetDesKey(c.keyID, c.modelID, *keys), keys->desRow(c.keyID, c.modelID).material.data());
    EXPECT_EQ(GetAesKey(c.keyID, c.modelID, *keys), a.material.data());
  }
}

// The AES key block is the custom block with key id 0, the fallback block without one, and the
// selected row in the AES key order otherwise (a custom block is then not used).
TEST(CipherWrappers, AesKeyChoice) {
  auto keys = testfix::keys();
  const Bytes plain = {'s', 'e', 'c', 'r', 'e', 't'};
  const uint8_t custom[20] = "custom-key-block-20";
  auto encryptWith = [&](const uint8_t* kb, uint32_t keyID, int32_t modelID) {
    Bytes out(16);
    EXPECT_EQ(ZTAesEncryption(plain.data(), plain.size(), out.data(), out.size(), 0, kb, keyID, modelID, *keys), 16u);
    return out;
  };
  auto direct = [&](const uint8_t* kb) {
    Bytes buf(16);
    std::copy(plain.begin(), plain.end(), buf.begin());
    size_t n = 0;
    AesCbcEncryptWithKeyBlock(buf.data(), plain.size(), 0, kb, &n);
    return buf;
  };
  EXPECT_EQ(encryptWith(custom, 0, 0), direct(custom));
  EXPECT_EQ(encryptWith(nullptr, 0, 0), direct(keys->fallbackKeyBlock()));
  uint8_t row[20];
  const uint8_t* material = keys->aesRow(3, 8).material.data();
  for (int i = 0; i < 20; ++i) row[i] = material[keys->aesOrder()[i]];
  EXPECT_EQ(encryptWith(nullptr, 3, 8), direct(row));
  EXPECT_EQ(encryptWith(custom, 3, 8), direct(row));
  EXPECT_NE(encryptWith(nullptr, 3, 7), direct(row));

  Bytes out(16);
  int32_t n = ZTAesDecryption(encryptWith(nullptr, 3, 8).data(), 16, out.data(), out.size(), nullptr, 3, 8, *keys);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), plain);
}

TEST(CipherWrappers, AesBufferLimits) {
  auto keys = testfix::keys();
  Bytes plain(31, 'x'), out(64);
  EXPECT_EQ(ZTAesEncryption(plain.data(), 31, out.data(), 31, 0, nullptr, 3, 7, *keys), 0u);  // needs 32
  EXPECT_EQ(ZTAesEncryption(plain.data(), 31, out.data(), 32, 0, nullptr, 3, 7, *keys), 32u);
  EXPECT_EQ(ZTAesEncryption(plain.data(), 32, out.data(), 47, 0, nullptr, 3, 7, *keys), 0u);  // needs 48
  EXPECT_EQ(ZTAesEncryption(nullptr, 4, out.data(), 64, 0, nullptr, 3, 7, *keys), 0u);
  EXPECT_EQ(ZTAesDecryption(out.data(), 32, out.data() + 32, 31, nullptr, 3, 7, *keys), 0);  // input too long
  EXPECT_EQ(ZTAesDecryption(nullptr, 32, out.data(), 64, nullptr, 3, 7, *keys), 0);
}

// 64 bytes of value (plus-filled) and a padding block of eight 0x08 bytes, encrypted block by
// block under the row's DES key.
TEST(CipherWrappers, DesForm) {
  auto keys = testfix::keys();
  const std::string value = "PIN-1234";
  Bytes out(72);
  ASSERT_EQ(ZTDesEncryption(reinterpret_cast<const uint8_t*>(value.data()), value.size(), out.data(), 72, 1, 4, 8, *keys),
            72u);
  Bytes expected(72, '+');
  std::copy(value.begin(), value.end(), expected.begin());
  std::fill(expected.begin() + 64, expected.end(), 0x08);
  size_t n = 0;
  DesEncryption(expected.data(), 64, 1, &n, 4, 8, *keys);
  EXPECT_EQ(n, 72u);
  EXPECT_EQ(out, expected);

  Bytes plain(73);
  EXPECT_EQ(ZTDesDecryption(out.data(), 72, plain.data(), 72, 1, 4, 8, *keys), value.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(plain.data())), value);
  EXPECT_EQ(ZTDesDecryption(out.data(), 72, plain.data(), 72, 1, 4, 7, *keys) == value.size() &&
                std::memcmp(plain.data(), value.data(), value.size()) == 0,
            false)
      << "another row must not decrypt it";

  // Limits: at most 72 bytes in, at least 72 out; bytes beyond 64 are lost.
  Bytes big(73, 'a');
  EXPECT_EQ(ZTDesEncryption(big.data(), 73, out.data(), 72, 1, 4, 8, *keys), 0u);
  EXPECT_EQ(ZTDesEncryption(big.data(), 8, out.data(), 71, 1, 4, 8, *keys), 0u);
  EXPECT_EQ(ZTDesDecryption(big.data(), 73, plain.data(), 72, 1, 4, 8, *keys), 0u);
  ASSERT_EQ(ZTDesEncryption(big.data(), 70, out.data(), 72, 1, 4, 8, *keys), 72u);
  EXPECT_EQ(ZTDesDecryption(out.data(), 72, plain.data(), 72, 1, 4, 8, *keys), 64u);
}

TEST(CipherWrappers, DesDecryptionCuts) {
  auto keys = testfix::keys();
  // A value that holds a plus sign comes back cut before it.
  const std::string withPlus = "ab+cd";
  Bytes out(72), plain(73);
  ZTDesEncryption(reinterpret_cast<const uint8_t*>(withPlus.data()), withPlus.size(), out.data(), 72, 1, 3, 7, *keys);
  EXPECT_EQ(ZTDesDecryption(out.data(), 72, plain.data(), 72, 1, 3, 7, *keys), 2u);

  // A 64th byte of 1..8 cuts that many bytes before the end; without the padding flag it stays.
  Bytes full(64, 'z');
  full[63] = 3;
  ZTDesEncryption(full.data(), 64, out.data(), 72, 1, 3, 7, *keys);
  EXPECT_EQ(ZTDesDecryption(out.data(), 72, plain.data(), 72, 1, 3, 7, *keys), 61u);
  EXPECT_EQ(ZTDesDecryption(out.data(), 72, plain.data(), 72, 0, 3, 7, *keys), 64u);

  // A short input is filled with plus signs before decryption; it yields garbage, never more
  // than 64 bytes, and never reads or writes out of bounds.
  EXPECT_LE(ZTDesDecryption(out.data(), 5, plain.data(), 72, 1, 3, 7, *keys), 64u);
}

// Padding on the in-place form: n bytes of value n, n = 8 when the length is a multiple of 8.
TEST(CipherWrappers, DesPaddingBlock) {
  auto keys = testfix::keys();
  for (size_t length : {0u, 5u, 8u, 64u}) {
    Bytes buf(length + 8, 'q'), check(length + 8, 'q');
    size_t n = 0;
    DesEncryption(buf.data(), length, 1, &n, 3, 7, *keys);
    EXPECT_EQ(n, PaddingSizeRevision(length, nullptr));
    DesDecryption(buf.data(), n, 0, 3, 7, *keys);
    size_t pad = n - length;
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + long(length)), Bytes(check.begin(), check.begin() + long(length)));
    EXPECT_EQ(Bytes(buf.begin() + long(length), buf.begin() + long(n)), Bytes(pad, uint8_t(pad))) << length;
  }
}

// Each call keeps its own key schedule: threads with different keys never disturb each other.
TEST(CipherWrappers, ConcurrentDesCallsKeepTheirKeys) {
  auto keys = testfix::keys();
  const std::string value = "concurrent";
  auto encrypt = [&](uint32_t keyID) {
    Bytes out(72);
    ZTDesEncryption(reinterpret_cast<const uint8_t*>(value.data()), value.size(), out.data(), 72, 1, keyID, 7, *keys);
    return out;
  };
  const Bytes expected3 = encrypt(3), expected4 = encrypt(4);
  ASSERT_NE(expected3, expected4);
  std::atomic<int> mismatches{0};
  auto worker = [&](uint32_t keyID, const Bytes& expected) {
    for (int i = 0; i < 300; ++i) {
      if (encrypt(keyID) != expected) ++mismatches;
      Bytes plain(73);
      if (ZTDesDecryption(expected.data(), 72, plain.data(), 72, 1, keyID, 7, *keys) != value.size()) ++mismatches;
    }
  };
  std::thread a(worker, 3, std::cref(expected3)), b(worker, 4, std::cref(expected4));
  a.join();
  b.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
