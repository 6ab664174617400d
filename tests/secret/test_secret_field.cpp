#include "secret/secret_field.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cipher_fixture.h"
#include "core/core_context.h"
#include "secret/cipher.h"
#include "sys/system.h"

namespace {

using zt::DecodeStoredValue;
using zt::EncodeStoredValue;
using zt::SecretSelection;

class StoredValue : public ::testing::Test {
 protected:
  std::unique_ptr<zt::CipherKeys> keys = testfix::keys();
  SecretSelection plain{};
  SecretSelection aes{true, zt::kEncryptAES, 3, 7, keys.get()};
  SecretSelection des{true, zt::kEncryptDES, 4, 7, keys.get()};

  static std::string enc(const SecretSelection& s, const std::string& v, const cf::String* custom = nullptr,
                         const char* key = "Password") {
    auto r = EncodeStoredValue(cf::str(key).get(), cf::str(v).get(), custom, s);
    return r ? r->utf8() : "<null>";
  }
  static std::string dec(const SecretSelection& s, const std::string& stored, const cf::String* custom = nullptr,
                         const char* key = "Password") {
    return DecodeStoredValue(cf::str(key).get(), cf::str(stored).get(), custom, s)->utf8();
  }
};

TEST_F(StoredValue, HexadecimalDigits) {
  char out[16];
  const uint8_t bytes[] = {0x1A, 0x2B, 0x00, 0xFF};
  EXPECT_EQ(ZTCStringEncode(bytes, out, 4), 8u);
  EXPECT_STREQ(out, "1A2B00FF");
  EXPECT_EQ(ZTCStringEncode(nullptr, out, 4), 0u);

  uint8_t back[8];
  EXPECT_EQ(ZTCStringDecode("1A2B00FF", back, 8), 4u);
  EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
  EXPECT_EQ(back[4], 0);
  EXPECT_EQ(ZTCStringDecode("1A2", back, 3), 0u);
  EXPECT_EQ(ZTCStringDecode(nullptr, back, 2), 0u);
  // Nothing but the pairing rule: lower-case letters give other bytes, never an error.
  EXPECT_EQ(ZTCStringDecode("ab", back, 2), 1u);
  EXPECT_EQ(back[0], uint8_t(16 * ('a' - 0x37) + ('b' - 0x37)));
}

TEST_F(StoredValue, PlainKeysAreOnlyDigits) {
  EXPECT_EQ(enc(plain, "AB"), "4142");
  EXPECT_EQ(dec(plain, "4142"), "AB");
  EXPECT_EQ(enc(plain, ""), "");
  EXPECT_EQ(EncodeStoredValue(cf::str("K").get(), nullptr, nullptr, plain), nullptr);
  // A secret key of a model without encryption, too.
  SecretSelection none{true, 0, 3, 7, keys.get()};
  EXPECT_EQ(enc(none, "AB"), "4142");
  EXPECT_EQ(dec(none, "4142"), "AB");
  // A decomposed accent is stored composed.
  EXPECT_EQ(enc(plain, "e\xCC\x81"), "C3A9");
}

TEST_F(StoredValue, AesLengthsAndRoundTrip) {
  const struct {
    size_t bytes, digits;
  } cases[] = {{0, 32}, {1, 32}, {15, 32}, {16, 64}, {17, 64}, {2048, 4128}};
  for (const auto& c : cases) {
    std::string v(c.bytes, 'k');
    std::string stored = enc(aes, v);
    EXPECT_EQ(stored.size(), c.digits) << c.bytes;
    EXPECT_EQ(dec(aes, stored), v) << c.bytes;
  }
  EXPECT_EQ(enc(aes, std::string(2049, 'k')), "");
  std::string text = "p\xC3\xA4ss w\xE2\x82\xAC rd";
  EXPECT_EQ(dec(aes, enc(aes, text)), text);
  EXPECT_NE(enc(aes, "secret"), enc(plain, "secret"));
}

TEST_F(StoredValue, DesLengthsAndCuts) {
  for (const std::string& v : {std::string("1"), std::string("12345678"), std::string(64, 'x')}) {
    std::string stored = enc(des, v);
    EXPECT_EQ(stored.size(), 144u) << v;
    EXPECT_EQ(dec(des, stored), v);
  }
  EXPECT_EQ(enc(des, ""), "");
  EXPECT_EQ(dec(des, enc(des, "ab+cd")), "ab");
  // Up to 72 bytes are taken and cut to 64; a longer value is refused, not stored cut.
  EXPECT_EQ(dec(des, enc(des, std::string(72, 'y'))), std::string(64, 'y'));
  EXPECT_EQ(enc(des, std::string(73, 'y')), "");
  // The cut at 64 bytes falls before a character, not through it.
  EXPECT_EQ(dec(des, enc(des, std::string(63, 'y') + "\xC3\xA9z")), std::string(63, 'y'));
}

// The custom key replaces the key table for AES, except for the custom key's own value.
TEST_F(StoredValue, CustomKey) {
  auto custom = cf::str("an administrator key of some length");
  auto shortKey = cf::str("short");
  std::string withCustom = enc(aes, "1234", custom.get());
  EXPECT_NE(withCustom, enc(aes, "1234"));
  EXPECT_EQ(dec(aes, withCustom, custom.get()), "1234");
  EXPECT_NE(dec(aes, withCustom), "1234");
  EXPECT_EQ(dec(aes, enc(aes, "1234", shortKey.get()), shortKey.get()), "1234");
  // Only the first 20 bytes count.
  auto sameStart = cf::str("an administrator key with another end");
  EXPECT_EQ(dec(aes, withCustom, sameStart.get()), "1234");

  const char* own = zt::kCustomAESKeyInfo;
  EXPECT_EQ(enc(aes, "k", custom.get(), own), enc(aes, "k", nullptr, own));
  EXPECT_EQ(dec(aes, enc(aes, "k", nullptr, own), custom.get(), own), "k");
  // An empty custom key is no key.
  EXPECT_EQ(enc(aes, "1234", cf::str("").get()), enc(aes, "1234"));
}

TEST_F(StoredValue, SecretWithoutCipherSettingsFails) {
  SecretSelection noKeys{true, zt::kEncryptAES, 3, 7, nullptr};
  EXPECT_EQ(enc(noKeys, "1234"), "");
  EXPECT_EQ(dec(noKeys, enc(aes, "1234")), "");
}

// Malformed stored texts give the empty string, never a crash or a read out of bounds.
TEST_F(StoredValue, MalformedStoredTexts) {
  const std::string good = enc(aes, "hello");
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"odd length", good.substr(0, 31)},
      {"non-ASCII", "\xC3\xA9" + good.substr(2)},
      {"over-long", std::string(zt::kMaxStoredTextChars + 2, '0')},
      {"partial block", good.substr(0, 30)},
      {"not hex", std::string(32, 'Z')},
  };
  for (const auto& sel : {aes, des})
    for (const auto& c : cases) EXPECT_EQ(dec(sel, c.text), "") << c.what;
  EXPECT_EQ(dec(plain, std::string(zt::kMaxStoredTextChars + 2, '4')), "");
  // Characters outside the stored form's digits fail for every key, even where they would pair
  // into printable bytes.
  for (const char* t : {"ZZ", "4G", "4a", "41 2", "-1", "4142:0"})
    for (const auto& sel : {plain, aes, des}) EXPECT_EQ(dec(sel, t), "") << t;

  // AES text must be whole blocks whose padding bytes all agree with the last one.
  auto raw = [&](std::vector<uint8_t> block) {
    std::vector<uint8_t> out(block.size() + 16);
    size_t n = ZTAesEncryption(block.data(), block.size(), out.data(), out.size(), 1, nullptr, 3, 7, *keys);
    std::string digits(2 * n + 1, '\0');
    ZTCStringEncode(out.data(), digits.data(), n);
    digits.resize(2 * n);
    return digits;
  };
  std::vector<uint8_t> badPad(16, 'a');
  badPad[15] = 3;  // claims four padding bytes; three of them are letters
  std::vector<uint8_t> longPad(16, 0x20);  // a padding count beyond one block
  std::vector<uint8_t> goodPad(16, 'a');
  for (int i = 12; i < 16; ++i) goodPad[size_t(i)] = 3;
  EXPECT_EQ(dec(aes, raw(goodPad)), "aaaaaaaaaaaa");
  EXPECT_EQ(dec(aes, raw(badPad)), "");
  EXPECT_EQ(dec(aes, raw(longPad)), "");
  EXPECT_EQ(dec(aes, good + "00"), "") << "a byte past the last block";
  EXPECT_EQ(dec(aes, good.substr(0, 30)), "") << "short of a block";
  EXPECT_EQ(dec(plain, "FF"), "") << "not UTF-8";
  EXPECT_EQ(dec(plain, "410042"), "A") << "cut at the first NUL";

  // Random digit strings: whatever they decrypt to is empty or valid text, never more than
  // what was given.
  std::mt19937 rng(71);
  const char* digits = "0123456789ABCDEF";
  for (int i = 0; i < 400; ++i) {
    std::string t(2 * (1 + rng() % 80), '0');
    for (auto& ch : t) ch = digits[rng() % 16];
    for (const auto& sel : {aes, des}) {
      std::string v = dec(sel, t);
      EXPECT_TRUE(cf::isValidUTF8(v));
      EXPECT_LE(v.size(), std::max<size_t>(t.size() / 2, 64));
    }
  }
}

// A panel's encoder: the target keys, cipher and ids of its core context, the key tables from the
// driver settings the context holds.
class PanelStoredValue : public ::testing::Test {
 protected:
  PDECoreContext context{};
  ZTSession session{};

  void SetUp() override {
    session.Context = &context;
    context.encryptTargetKeys = cf::Array::create({cf::str("Password"), cf::str(zt::kCustomAESKeyInfo)});
    context.encryptType = zt::kEncryptAES;
    context.encryptKeyID = 3;
    context.encryptModelID = 7;
    context.mDriverSettings = cf::Dictionary::create({{"Cipher", testfix::cipherSection()}});
  }
  std::string enc(const char* key, const char* value, const cf::String* custom = nullptr) {
    auto r = MyCFStringCreateCopyWithEncodeArgument(cf::str(key).get(), cf::str(value).get(), custom, &session);
    return r ? r->utf8() : "<null>";
  }
  std::string dec(const char* key, const std::string& stored, const cf::String* custom = nullptr) {
    return MyCFStringCreateCopyWithDecodeArgument(cf::str(key).get(), cf::str(stored).get(), custom, &session)->utf8();
  }
};

TEST_F(PanelStoredValue, SecretKeysFollowTheModel) {
  auto keys = testfix::keys();
  SecretSelection aes{true, zt::kEncryptAES, 3, 7, keys.get()};
  std::string stored = enc("Password", "1234");
  EXPECT_EQ(stored, EncodeStoredValue(cf::str("Password").get(), cf::str("1234").get(), nullptr, aes)->utf8());
  EXPECT_EQ(dec("Password", stored), "1234");
  EXPECT_EQ(enc("UserName", "AB"), "4142");
  EXPECT_EQ(dec("UserName", "4142"), "AB");
  EXPECT_EQ(MyCFStringCreateCopyWithEncodeArgument(cf::str("Password").get(), nullptr, nullptr, &session), nullptr);

  auto custom = cf::str("custom administrator key");
  std::string withCustom = enc("Password", "1234", custom.get());
  EXPECT_NE(withCustom, stored);
  EXPECT_EQ(dec("Password", withCustom, custom.get()), "1234");

  context.encryptType = zt::kEncryptDES;
  EXPECT_EQ(enc("Password", "1234").size(), 144u);
  EXPECT_EQ(dec("Password", enc("Password", "1234")), "1234");

  // No session: nothing is secret.
  EXPECT_EQ(MyCFStringCreateCopyWithEncodeArgument(cf::str("Password").get(), cf::str("AB").get(), nullptr, nullptr)->utf8(),
            "4142");
}

// Unusable cipher settings make secret values fail (empty) and say which setting, never a value.
TEST_F(PanelStoredValue, BrokenCipherSettingsFailAndAreLogged) {
  auto broken = testfix::cipherSection();
  broken->remove("DESKeyOrder");
  context.mDriverSettings = cf::Dictionary::create({{"Cipher", broken}});
  std::vector<std::string> lines;
  sys::setLogSink([&](const std::string& l) { lines.push_back(l); });
  EXPECT_EQ(enc("Password", "hunter2"), "");
  EXPECT_EQ(enc("UserName", "AB"), "4142");
  sys::setLogSink({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("DESKeyOrder"), std::string::npos);
  EXPECT_EQ(lines[0].find("hunter2"), std::string::npos);
}

// Without settings in the context, the driver settings file under the file-system root is read.
TEST_F(PanelStoredValue, ReadsTheShippedDriverSettingsUnderTheRoot) {
  char dir[] = "/tmp/zt-secret-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string rel = "/Library/Printers/ORBITA/71K-3/Plist";
  ASSERT_TRUE(sys::makeFolders(std::string(dir) + rel));
  std::string bytes;
  ASSERT_TRUE(sys::readFile(std::string(ZT_TEST_DIR) + "/../../driver" + rel + "/PDEDriverSettings.plist", bytes));
  ASSERT_TRUE(sys::writeFileAtomically(std::string(dir) + rel + "/PDEDriverSettings.plist", bytes));
  const std::string oldRoot = sys::root();
  sys::setRoot(dir);
  context.mDriverSettings.reset();
  std::string stored = enc("Password", "1234");
  EXPECT_EQ(stored.size(), 32u);
  EXPECT_EQ(dec("Password", stored), "1234");
  sys::setRoot(oldRoot);
  std::filesystem::remove_all(dir);
}

}  // namespace

