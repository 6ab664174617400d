/*
 * Checks how the value types behave when they are shared, copied, compared and converted.
 * Containers keep references to what is put in them, and deepCopy breaks that link with a chosen
 * degree of mutability. Equality goes by content across mutable and immutable forms, strings are
 * measured in UTF-16 units, and number conversions truncate or clamp. The tests share no state, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cf/cf.h"

using namespace cf;

TEST(Values, ContainersShareTheirValues) {
  auto inner = MutableDictionary::create();
  auto outer = MutableDictionary::create();
  outer->set("inner", inner);
  // Added after inner was stored, so finding it through outer shows that set kept a reference and
  // took no snapshot.
  inner->set("k", str("v"));
  auto* seen = outer->getAs<Dictionary>("inner");
  ASSERT_EQ(seen, inner.get());
  EXPECT_TRUE(equal(seen->get("k"), str("v").get()));

  auto list = MutableArray::create();
  list->append(inner);
  inner->set("k2", Number::create(2));
  // Two keys, k and k2: the second went in after the append, so a copy made by append would count
  // 1.
  EXPECT_EQ(dyn<Dictionary>(list->at(0))->count(), 2);
}

TEST(Values, DeepCopiesAreIndependent) {
  auto inner = MutableDictionary::create();
  inner->set("n", Number::create(1));
  auto outer = MutableDictionary::create();
  outer->set("inner", inner);
  outer->set("list", MutableArray::create({str("a")}));

  // The three modes differ in depth: Immutable freezes the nested dictionary too,
  // MutableContainers thaws containers but not the strings in them, and the last mode thaws the
  // strings as well.
  Ref<Object> frozen = deepCopy(outer.get(), Mutability::Immutable);
  Ref<Object> thawed = deepCopy(outer.get(), Mutability::MutableContainers);
  Ref<Object> leaves = deepCopy(outer.get(), Mutability::MutableContainersAndLeaves);
  EXPECT_TRUE(equal(frozen.get(), outer.get()));
  EXPECT_TRUE(equal(thawed.get(), outer.get()));
  EXPECT_FALSE(dyn<MutableDictionary>(frozen.get()));
  EXPECT_FALSE(dyn<MutableDictionary>(dyn<Dictionary>(frozen.get())->get("inner")));
  ASSERT_TRUE(dyn<MutableDictionary>(dyn<Dictionary>(thawed.get())->get("inner")));
  EXPECT_FALSE(dyn<MutableString>(dyn<Array>(dyn<Dictionary>(thawed.get())->get("list"))->at(0)));
  EXPECT_TRUE(dyn<MutableString>(dyn<Array>(dyn<Dictionary>(leaves.get())->get("list"))->at(0)));

  // Changes the source after the copies were made: thawed must still read 1, and so stops being
  // equal to outer.
  inner->set("n", Number::create(2));
  EXPECT_EQ(dyn<Number>(dyn<Dictionary>(dyn<Dictionary>(thawed.get())->get("inner"))->get("n"))->int64Value(), 1);
  EXPECT_FALSE(equal(thawed.get(), outer.get()));
}

TEST(Values, Equality) {
  struct Case {
    const char* what;
    Ref<Object> a, b;
    bool equal;
  } cases[] = {
      {"integer and real of one value", Number::create(int64_t{3}), Number::create(3.0), true},
      {"integers", Number::create(int64_t{3}), Number::create(int64_t{4}), false},
      {"unsigned and its bit pattern", Number::createUnsigned(UINT64_MAX), Number::create(int64_t{-1}), false},
      {"strings", str("a"), str("a"), true},
      {"strings differ in case", str("a"), str("A"), false},
      {"string and number", str("1"), Number::create(int64_t{1}), false},
      {"mutable and immutable string", MutableString::create("x"), str("x"), true},
      {"booleans", Ref<Object>(Boolean::get(true)), Ref<Object>(Boolean::get(false)), false},
      {"arrays in order", Array::create({str("a"), str("b")}), Array::create({str("b"), str("a")}), false},
      {"dictionaries", Dictionary::create({{"k", str("v")}}), MutableDictionary::create({{"k", str("v")}}), true},
      {"data", Data::create("ab", 2), Data::create("ab", 2), true},
      {"dates", Date::create(1.5), Date::create(1.5), true},
      {"none and a value", nullptr, str(""), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(equal(c.a.get(), c.b.get()), c.equal);
    // Runs the comparison with its operands swapped, so the last row puts null on either side.
    EXPECT_EQ(equal(c.b.get(), c.a.get()), c.equal);
  }
}

TEST(Values, StringsCountUTF16AndCompareByCaseFolding) {
  // One unit for a, two for the emoji and one for the accented letter give 4, while a count of
  // code points would give 3.
  auto s = str("a\U0001F600é");
  EXPECT_EQ(s->length(), 4);  // the emoji is a surrogate pair
  EXPECT_EQ(s->characterAt(1), u'\xD83D');
  EXPECT_EQ(s->substring({1, 2})->utf8(), "\U0001F600");
  // Folding turns the sharp s into ss, so 6 units match 7; comparing unit by unit could not do
  // that.
  EXPECT_EQ(str("Straße")->compareCaseInsensitive(*str("STRASSE")), 0);
  EXPECT_EQ(str("TRUE")->compareCaseInsensitive(*str("true")), 0);
  EXPECT_NE(str("abc")->compareCaseInsensitive(*str("abd")), 0);
  // Invalid UTF-8 never gets in.
  EXPECT_EQ(str("a\xFF")->utf8(), "a\xEF\xBF\xBD");
  // NFC composes e + combining acute.
  EXPECT_EQ(str("e\u0301")->normalizedNFC()->utf8(), "\u00E9");
  EXPECT_EQ(str("e\u0301")->normalizedNFC()->length(), 1);
  auto m = MutableString::create("x\U0001F600y");
  m->replace({1, 2}, "-");
  EXPECT_EQ(m->utf8(), "x-y");
}

TEST(Values, NumbersConvert) {
  EXPECT_EQ(Number::create(3.9)->int32Value(), 3);
  // Truncates toward zero: rounding down would give -4.
  EXPECT_EQ(Number::create(-3.9)->int32Value(), -3);
  // 2^40 is clamped; keeping the low 32 bits would give 0.
  EXPECT_EQ(Number::create(int64_t{1} << 40)->int32Value(), INT32_MAX);
  auto big = Number::createUnsigned(UINT64_MAX);
  EXPECT_TRUE(big->isUnsigned());
  EXPECT_EQ(big->int64Value(), INT64_MAX);
  EXPECT_EQ(big->uint64Value(), UINT64_MAX);
  // The flag marks a value beyond the signed range, not the factory used: 5 fits in int64_t.
  EXPECT_FALSE(Number::createUnsigned(5)->isUnsigned());
  EXPECT_EQ(Number::create(std::nan(""))->int64Value(), 0);
}
