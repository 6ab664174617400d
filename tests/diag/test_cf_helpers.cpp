/*
 * Pins down the contracts of the CF convenience helpers: typed lookups in dictionaries and arrays,
 * boolean reads, string and number conversions, the PPD product name, and property-list reading
 * and writing. Several tests draw on one fixture dictionary with a value of each kind, and compare
 * returned pointers with the container's own, so a lookup must hand back the stored object itself.
 * Most effort goes into refusals: null arguments, wrong types, indexes out of range and unreadable
 * paths must yield null, false or zero.
 */
#include "diag/cf_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "cf/plist.h"
#include "sys/system.h"

using namespace cf;

namespace {

// Each key names the kind of its value, except "yes", which holds the string "True" so that the
// boolean readers can be shown to refuse text that looks like a boolean.
Ref<Dictionary> sample() {
  return Dictionary::create({{"dict", Dictionary::create()},
                             {"array", Array::create({str("a")})},
                             {"string", str("s")},
                             {"url", URL::create("http://127.0.0.1/")},
                             {"number", Number::create(int64_t{7})},
                             {"true", Ref<Object>(Boolean::get(true))},
                             {"false", Ref<Object>(Boolean::get(false))},
                             {"yes", str("True")}});
}

}  // namespace

TEST(CFHelpers, DictionaryValuesByTypeCode) {
  auto d = sample();
  // Indexed by type code. Slot 0 is filler, since code 0 sets no type condition and is tested
  // separately below.
  const char* keyOfCode[] = {"", "dict", "array", "string", "url", "number", "true"};
  for (int32_t code = 1; code <= 6; ++code) {
    for (int32_t other = 1; other <= 6; ++other) {
      SCOPED_TRACE(std::to_string(code) + " on " + keyOfCode[other]);
      Object* v = CFDictionaryGetValueWithType(d.get(), keyOfCode[other], code);
      // All 36 pairs are tried, and just the diagonal may match: code 5 on "number" finds the
      // value, code 5 on "string" answers null.
      EXPECT_EQ(v != nullptr, code == other);
      if (code == other) {
        EXPECT_EQ(v, d->get(keyOfCode[other]));
      }
    }
  }
  // Any other code accepts any type; none for a missing key, null key, empty or non-dictionary.
  EXPECT_EQ(CFDictionaryGetValueWithType(d.get(), "number", 0), d->get("number"));
  EXPECT_EQ(CFDictionaryGetValueWithType(d.get(), "number", 99), d->get("number"));
  EXPECT_EQ(CFDictionaryGetValueWithType(d.get(), "missing", 0), nullptr);
  EXPECT_EQ(CFDictionaryGetValueWithType(d.get(), static_cast<const String*>(nullptr), 0), nullptr);
  EXPECT_EQ(CFDictionaryGetValueWithType(d.get(), str("string").get(), 3), d->get("string"));
  auto empty = Dictionary::create();
  for (const char* k : {"", "dict", "number"}) EXPECT_EQ(CFDictionaryGetValueWithType(empty.get(), k, 0), nullptr);
  EXPECT_EQ(CFDictionaryGetValueWithType(str("not a dict").get(), "string", 0), nullptr);
  EXPECT_EQ(CFDictionaryGetValueWithType(nullptr, "string", 0), nullptr);

  Object* out = str("untouched").get();
  // Code 3 asks for a string but the value is a number. A refusal also overwrites the output with
  // null, so callers can't keep an earlier value by accident.
  EXPECT_FALSE(CFDictionaryGetValueIfPresentWithType(d.get(), "number", &out, 3));
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(CFDictionaryGetValueIfPresentWithType(d.get(), "number", &out, 5));
  EXPECT_EQ(out, d->get("number"));
  // Without an output pointer the answer is false even though a number is present, so this call
  // can't serve as a bare existence check.
  EXPECT_FALSE(CFDictionaryGetValueIfPresentWithType(d.get(), "number", nullptr, 5));
}

TEST(CFHelpers, Booleans) {
  auto d = sample();
  EXPECT_TRUE(CFDictionaryGetBoolean(d.get(), "true"));
  EXPECT_FALSE(CFDictionaryGetBoolean(d.get(), "false"));
  EXPECT_FALSE(CFDictionaryGetBoolean(d.get(), "yes"));  // a string is no boolean
  EXPECT_FALSE(CFDictionaryGetBoolean(d.get(), "missing"));
  // The return value is 0 in every case here, so the byte alone tells the outcome. Starting from
  // 7, neither 0 nor 1, shows whether it was written: "yes" leaves 7, "false" stores 0.
  uint8_t b = 7;
  EXPECT_EQ(CFDictionaryGetBooleanIfPresent(d.get(), "yes", &b), 0);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(CFDictionaryGetBooleanIfPresent(d.get(), "false", &b), 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(CFDictionaryGetBooleanIfPresent(d.get(), str("true").get(), &b), 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(CFDictionaryGetBooleanIfPresent(d.get(), "true", nullptr), 0);
}

TEST(CFHelpers, ArrayElements) {
  auto a = Array::create({str("x"), Number::create(int64_t{1})});
  EXPECT_EQ(CFArrayGetValueAtIndexWithType(a.get(), 0, 3), a->at(0));
  EXPECT_EQ(CFArrayGetValueAtIndexWithType(a.get(), 1, 3), nullptr);
  EXPECT_EQ(CFArrayGetValueAtIndexWithType(a.get(), 1, 0), a->at(1));
  EXPECT_EQ(CFArrayGetValueAtIndexWithType(a.get(), 2, 0), nullptr);  // index equal to the count
  EXPECT_EQ(CFArrayGetValueAtIndexWithType(a.get(), -1, 0), nullptr);
  // A container of another type is refused before its index matters.
  EXPECT_EQ(CFArrayGetValueAtIndexWithType(Dictionary::create().get(), 0, 0), nullptr);
}

TEST(CFHelpers, Strings) {
  EXPECT_TRUE(CFStringIsEmpty(nullptr));
  EXPECT_TRUE(CFStringIsEmpty(str("").get()));
  EXPECT_FALSE(CFStringIsEmpty(str(" ").get()));
  auto t = str("True"), T = str("TRUE");
  EXPECT_TRUE(CFStringEqualTo(t.get(), T.get(), 0));
  EXPECT_FALSE(CFStringEqualTo(t.get(), T.get(), 1));
  EXPECT_TRUE(CFStringEqualTo(t.get(), str("True").get(), 1));
  EXPECT_FALSE(CFStringEqualTo(nullptr, T.get(), 0));
  EXPECT_FALSE(CFStringEqualTo(t.get(), nullptr, 0));
  // Two nulls don't count as equal, unlike a plain pointer comparison.
  EXPECT_FALSE(CFStringEqualTo(nullptr, nullptr, 0));
  // The smallest int32 is written as a subtraction because 2147483648 does not fit an int before
  // the minus applies.
  EXPECT_EQ(CFStringCreateWithIntValue(-2147483647 - 1)->utf8(), "-2147483648");
  // The input spells the last letter as "e" plus a combining acute accent; the result must hold
  // the single composed character U+00E9.
  auto nfc = UTF8CreateChangeEncodingStr(str("Cafe\u0301").get());
  ASSERT_TRUE(nfc);
  EXPECT_EQ(nfc->utf8(), "Caf\u00E9");
  EXPECT_TRUE(nfc->isMutable());
  EXPECT_FALSE(UTF8CreateChangeEncodingStr(nullptr));
  auto now = CFStringCreateWithCurrentLocaleDateTime(2, 2);
  ASSERT_TRUE(now);
  EXPECT_FALSE(now->empty());
  // A style outside the known ones gives no string, rather than falling back to a default format.
  EXPECT_FALSE(CFStringCreateWithCurrentLocaleDateTime(7, 0));
}

// Parsing takes an optional minus, then digits, and stops at the first other character: "4-2"
// gives 4, while "--5" and " 5" give 0 because no digit follows at once. Values beyond int32 stick
// at the nearest limit instead of wrapping.
TEST(CFHelpers, Str2num) {
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {
      {"-42abc", -42}, {"4-2", 4}, {"-", 0}, {"", 0}, {"abc", 0}, {"007", 7}, {"--5", 0}, {" 5", 0},
      {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"99999999999999999999", 2147483647},
      {"-99999999999999999999", -2147483647 - 1}, {nullptr, 0},
  };
  for (auto& c : cases) EXPECT_EQ(str2num(c.text), c.want) << (c.text ? c.text : "(null)");
}

TEST(CFHelpers, ProductNameFromPPD) {
  // Only the outer parentheses go, so "(Orbita (74K-3))" keeps its inner pair. Reversed ones, as
  // in ")x(", leave an empty string, which is still a string and not null.
  struct Case {
    const char* product;
    const char* want;
  } cases[] = {
      {"(Orbita 71K-3)", "Orbita 71K-3"},
      {"(Orbita (74K-3))", "Orbita (74K-3)"},
      {"Orbita 71K-3", "Orbita 71K-3"},
      {"(Orbita", "Orbita"},
      {")x(", ""},
  };
  for (auto& c : cases) {
    ppd_file_t ppd{};
    ppd.product = const_cast<char*>(c.product);
    auto s = CreateProductNameCFStringFromPPD(&ppd);
    ASSERT_TRUE(s) << c.product;
    EXPECT_EQ(s->utf8(), c.want) << c.product;
  }
  ppd_file_t none{};
  // A PPD without a product gives no string, which callers must tell apart from the empty one
  // above.
  EXPECT_FALSE(CreateProductNameCFStringFromPPD(&none));
  EXPECT_FALSE(CreateProductNameCFStringFromPPD(nullptr));
}

TEST(CFHelpers, SystemVersion) {
  sys::setSystemVersion(0x1058);
  EXPECT_EQ(GetSystemVersion(), 0x1058);
}

TEST(CFHelpers, PropertyListFiles) {
  // mkdtemp writes the final name over the X characters, so the template must be a writable array
  // and not a literal.
  char tmpl[] = "/tmp/zt_diag_XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string path = dir + "/p.plist";
  auto d = sample();
  EXPECT_FALSE(WriteDictionaryToPlistFile(d.get(), path));  // a URL is no property-list value
  auto mut = MutableDictionary::create(d->entries());
  mut->remove("url");
  ASSERT_TRUE(WriteDictionaryToPlistFile(mut.get(), str(path).get()));

  auto frozen = MyPListCreateDictionaryFromPath(path);
  ASSERT_TRUE(frozen);
  EXPECT_TRUE(equal(frozen.get(), mut.get()));
  EXPECT_FALSE(frozen->isMutable());
  auto thawed = MyPListCreateDictionaryMutableFromPath(str(path).get());
  ASSERT_TRUE(thawed);
  thawed->set("new", str("v"));
  // The second argument chooses the kind of result: 1 gives a dictionary that can be changed, 0 a
  // fixed one.
  EXPECT_TRUE(dyn<MutableDictionary>(MyPListCreateFromPathString(path, 1).get()));
  EXPECT_FALSE(dyn<MutableDictionary>(MyPListCreateFromPathString(str(path).get(), 0).get()));

  EXPECT_FALSE(MyPListCreateFromPathString(static_cast<const String*>(nullptr), 0));
  EXPECT_FALSE(MyPListCreateFromPathString(dir + "/missing.plist", 0));
  EXPECT_FALSE(WriteDictionaryToPlistFile(nullptr, path));
  // Missing parent folders are not created; the write fails instead.
  EXPECT_FALSE(WriteDictionaryToPlistFile(mut.get(), dir + "/no/such/folder/p.plist"));
  // A property list that is not a dictionary is no dictionary file.
  ASSERT_TRUE(sys::writeFileAtomically(dir + "/a.plist", plist::toXML(Array::create({str("x")}).get())));
  EXPECT_TRUE(MyPListCreateFromPathString(dir + "/a.plist", 0));
  EXPECT_FALSE(MyPListCreateDictionaryFromPath(dir + "/a.plist"));
  std::filesystem::remove_all(dir);
}
