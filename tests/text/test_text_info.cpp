/*
 * Checks the rules that decide which characters a text may hold and how long it may be. rule()
 * builds a dictionary, make() reads it into an owned TextInfo, and the filter, length, validate
 * and check functions are then run with that info. Lengths come in two measures: bytes, where a
 * full-width character counts 2, and characters, where each counts 1. Strings are UTF-16, so the
 * tests keep returning to surrogate pairs, which must be judged, counted and cut as one character.
 * Summary labels and the dump to the log close the set.
 */
#include "text/text_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cf/cf.h"
#include "sys/system.h"

namespace {

// An empty list leaves its key out, so a rule without lists is read the same way as a dictionary
// that never had them.
cf::Ref<cf::Dictionary> rule(std::string_view type, std::vector<cf::Ref<cf::Object>> permitted = {},
                             std::vector<cf::Ref<cf::Object>> forbidden = {}) {
  auto d = cf::MutableDictionary::create();
  d->set("TextType", cf::str(type));
  if (!permitted.empty()) d->set("Permitted", cf::Array::create(permitted));
  if (!forbidden.empty()) d->set("Forbidden", cf::Array::create(forbidden));
  return d;
}

// Callers pass the pointer of a temporary dictionary, so the TextInfo must hold its own values and
// must not point into the dictionary.
zt::TextInfoPtr make(const cf::Dictionary* d) { return zt::TextInfoPtr(CreateTextInfoWithDictionary(d)); }

// Returns the base type so that numbers can stand beside strings and booleans in one list.
cf::Ref<cf::Object> num(int64_t v) { return cf::Number::create(v); }

TEST(TextInfoReader, ReadsEveryFieldAndFallsBack) {
  auto d = cf::MutableDictionary::create();
  d->set("TextType", cf::str("pagenum2"));
  // A number may also be given as text.
  d->set("MinLength", cf::str("3"));
  d->set("MaxLength", num(70000));  // cut to 16 bits
  d->set("MaxPageCount", num(-5));
  d->set("Permitted", cf::Array::create({num(46), cf::str("44"), cf::Ref<cf::Object>(cf::Boolean::trueValue())}));
  d->set("Forbidden", cf::Array::create({num(0x10041)}));
  auto info = make(d.get());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->textType, kTextTypePageNum2);
  EXPECT_EQ(info->minLength, 3);
  // Keeping the low 16 bits of 70000 leaves 70000 - 65536 = 4464.
  EXPECT_EQ(info->maxLength, static_cast<int16_t>(70000));
  EXPECT_EQ(info->maxPageCount, -5);
  ASSERT_EQ(info->permittedCount, 3u);
  EXPECT_EQ(info->permittedArray[0], 46);
  EXPECT_EQ(info->permittedArray[1], 44);
  EXPECT_EQ(info->permittedArray[2], 0);  // a kind that is no number or string
  ASSERT_EQ(info->forbiddenCount, 1u);
  // List entries are cut to 16 bits as well: 0x10041 becomes 0x41.
  EXPECT_EQ(info->forbiddenArray[0], 0x41);

  // Type names must match exactly: a capital letter or a trailing blank already makes the name
  // unknown, and that falls back to the default type.
  for (const char* bad : {"Digit", "digit ", "nonsense", ""}) {
    auto other = make(rule(bad).get());
    EXPECT_EQ(other->textType, kTextTypeDefault) << bad;
  }
  auto empty = make(cf::Dictionary::create().get());
  EXPECT_EQ(empty->textType, 0);
  EXPECT_EQ(empty->permittedArray, nullptr);
}

TEST(TextInfoReader, CopyOwnsItsArrays) {
  auto src = make(rule("digit", {num(46)}, {num(49)}).get());
  TextInfo copy;
  // This struct has no TextInfoPtr to look after it, so it is prepared by InitTextInfo and its
  // lists are given back by ClearTextInfo below.
  InitTextInfo(&copy);
  CopyTextInfo(src.get(), &copy);
  // Shared pointers here would dangle once the source is gone.
  ASSERT_NE(copy.permittedArray, src->permittedArray);
  src.reset();  // the copy's lists outlive the source
  EXPECT_EQ(copy.textType, kTextTypeDigit);
  EXPECT_EQ(copy.permittedArray[0], 46);
  EXPECT_EQ(copy.forbiddenArray[0], 49);
  ClearTextInfo(&copy);
  EXPECT_EQ(copy.permittedArray, nullptr);
  EXPECT_EQ(copy.permittedCount, 0u);
}

struct FilterCase {
  const char* type;
  UTF32Char c;
  bool accepted;
};

TEST(TextFilter, TypeClasses) {
  // Edges worth keeping: "ascii" takes the control character 0x00 but not 0x7F; 0xA5 passes
  // "graph", "print" and "ascii" where 0xA1 does not; "umgraph" takes 0xA1 to 0xFF and neither
  // neighbour, 0xA0 or 0x100.
  const FilterCase cases[] = {
      {"csym", '_', true},     {"csym", 'a', true},      {"csym", '5', false},    {"digit", '7', true},
      {"digit", 'a', false},   {"xdigit", 'F', true},    {"xdigit", 'g', false},  {"alpha", 'Z', true},
      {"alpha", '1', false},   {"alnum", '1', true},     {"alnum", '_', false},   {"graph", ' ', false},
      {"graph", '~', true},    {"graph", 0xA5, true},    {"print", ' ', true},    {"print", 0x7F, false},
      {"print", 0xA5, true},   {"ascii", 0x00, true},    {"ascii", 0x7F, false},  {"ascii", 0xA5, true},
      {"graph", 0xA1, false},  {"print", 0xA1, false},   {"ascii", 0xA1, false},  {"umgraph", 0xA1, true},
      {"umgraph", 0xFF, true}, {"umgraph", 0xA0, false}, {"umgraph", 0xA5, true}, {"umgraph", 0x100, false},
      {"chapter", ',', true},  {"pagenum", '-', true},   {"pagenum2", ' ', false}, {"default", 0x4E00, true},
      {"default2", 0x20000, true},
  };
  for (const auto& c : cases) {
    auto info = make(rule(c.type).get());
    EXPECT_EQ(UnicodeKeyFilterWithTextInfo(c.c, info.get()), c.accepted) << c.type << " U+" << std::hex << c.c;
  }
  // A type beyond the table accepts everything.
  EXPECT_TRUE(UnicodeKeyFilter('x', 14, 0, nullptr, 0, nullptr));
  // The control range ends at 0x1F, with 0x7F added; the blank at 0x20 is the first character
  // outside.
  EXPECT_TRUE(UnicodeIsControl(0x1F));
  EXPECT_TRUE(UnicodeIsControl(0x7F));
  EXPECT_FALSE(UnicodeIsControl(0x20));
}

TEST(TextFilter, PermittedAndForbiddenLists) {
  auto digitWithStop = make(rule("digit", {num(46)}).get());
  // The permitted list adds to the type's own characters: a full stop is no digit, yet it passes.
  EXPECT_TRUE(UnicodeKeyFilterWithTextInfo('.', digitWithStop.get()));
  auto both = make(rule("default", {num('x')}, {num('x'), num('y')}).get());
  EXPECT_TRUE(UnicodeKeyFilterWithTextInfo('x', both.get()));   // permitted wins
  EXPECT_FALSE(UnicodeKeyFilterWithTextInfo('y', both.get()));
  // Lists hold 16-bit units: a supplementary character never matches one.
  const UniChar low = 0x0000;
  // Cut to 16 bits, 0x10000 would become 0x0000 and match the forbidden entry, so the comparison
  // must use the full code.
  EXPECT_TRUE(UnicodeKeyFilter(0x10000, kTextTypeDefault, 0, nullptr, 1, &low));
}

TEST(FullWidthTable, EveryListedBoundary) {
  // Both ends belong to the range.
  struct Range {
    UTF32Char first, last;
  };
  // The ranges as listed; each edge is inside, each neighbour outside unless it starts the next.
  const Range listed[] = {
      {0x0101, 0x0101}, {0x0111, 0x0111}, {0x0113, 0x0113}, {0x011B, 0x011B}, {0x0126, 0x0127},
      {0x012B, 0x012B}, {0x0131, 0x0133}, {0x0138, 0x0138}, {0x013F, 0x0142}, {0x0144, 0x0144},
      {0x0148, 0x014B}, {0x014D, 0x014D}, {0x0152, 0x0153}, {0x0166, 0x0167}, {0x016B, 0x016B},
      {0x01CE, 0x01CE}, {0x01D0, 0x01D0}, {0x01D2, 0x01D2}, {0x01D4, 0x01D4}, {0x01D6, 0x01D6},
      {0x01D8, 0x01D8}, {0x01DA, 0x01DA}, {0x01DC, 0x01DC}, {0x0251, 0x0251}, {0x0261, 0x0261},
      {0x02C4, 0x02C4}, {0x02C7, 0x02C7}, {0x02C9, 0x02CB}, {0x02CD, 0x02CD}, {0x02D0, 0x02D0},
      {0x02D8, 0x02DB}, {0x02DD, 0x02DD}, {0x02DF, 0x02DF}, {0x0300, 0x036F}, {0x0391, 0x03A1},
      {0x03A3, 0x03A9}, {0x03B1, 0x03C1}, {0x03C3, 0x03C9}, {0x0401, 0x0401}, {0x0410, 0x044F},
      {0x0451, 0x0451}, {0x1100, 0x1159}, {0x115F, 0x115F}, {0x2010, 0x2010}, {0x2013, 0x2016},
      {0x2018, 0x2019}, {0x201C, 0x201D}, {0x2020, 0x2022}, {0x2024, 0x2027}, {0x2030, 0x2030},
      {0x2032, 0x2033}, {0x2035, 0x2035}, {0x203B, 0x203B}, {0x203E, 0x203E}, {0x2074, 0x2074},
      {0x207F, 0x207F}, {0x2081, 0x2084}, {0x2103, 0x2103}, {0x2105, 0x2105}, {0x2109, 0x2109},
      {0x2113, 0x2113}, {0x2116, 0x2116}, {0x2121, 0x2122}, {0x2126, 0x2126}, {0x212B, 0x212B},
      {0x2153, 0x2154}, {0x215B, 0x215E}, {0x2160, 0x216B}, {0x2170, 0x2179}, {0x2190, 0x2199},
      {0x21B8, 0x21B9}, {0x21D2, 0x21D2}, {0x21D4, 0x21D4}, {0x21E7, 0x21E7}, {0x2200, 0x2200},
      {0x2202, 0x2203}, {0x2207, 0x2208}, {0x220B, 0x220B}, {0x220F, 0x220F}, {0x2211, 0x2211},
      {0x2215, 0x2215}, {0x221A, 0x221A}, {0x221D, 0x2220}, {0x2223, 0x2223}, {0x2225, 0x2225},
      {0x2227, 0x222C}, {0x222E, 0x222E}, {0x2234, 0x2237}, {0x223C, 0x223D}, {0x2248, 0x2248},
      {0x224C, 0x224C}, {0x2252, 0x2252}, {0x2260, 0x2261}, {0x2264, 0x2267}, {0x226A, 0x226B},
      {0x226E, 0x226F}, {0x2282, 0x2283}, {0x2286, 0x2287}, {0x2295, 0x2295}, {0x2299, 0x2299},
      {0x22A5, 0x22A5}, {0x22BF, 0x22BF}, {0x2312, 0x2312}, {0x2329, 0x232A}, {0x2460, 0x24E9},
      {0x24EB, 0x254B}, {0x2550, 0x2573}, {0x2580, 0x258F}, {0x2592, 0x2595}, {0x25A0, 0x25A1},
      {0x25A3, 0x25A9}, {0x25B2, 0x25B3}, {0x25B6, 0x25B7}, {0x25BC, 0x25BD}, {0x25C0, 0x25C1},
      {0x25C6, 0x25C8}, {0x25CB, 0x25CB}, {0x25CE, 0x25D1}, {0x25E2, 0x25E5}, {0x25EF, 0x25EF},
      {0x2605, 0x2606}, {0x2609, 0x2609}, {0x260E, 0x260F}, {0x2614, 0x2615}, {0x261C, 0x261C},
      {0x261E, 0x261E}, {0x2640, 0x2640}, {0x2642, 0x2642}, {0x2660, 0x2661}, {0x2663, 0x2665},
      {0x2667, 0x266A}, {0x266C, 0x266D}, {0x266F, 0x266F}, {0x273D, 0x273D}, {0x2776, 0x277F},
      {0x2E80, 0x2E99}, {0x2E9B, 0x2EF3}, {0x2F00, 0x2FD5}, {0x2FF0, 0x2FFB}, {0x3000, 0x303E},
      {0x3041, 0x3096}, {0x3099, 0x30FF}, {0x3105, 0x312C}, {0x3131, 0x318E}, {0x3190, 0x31B7},
      {0x31C0, 0x31CF}, {0x31F0, 0x321E}, {0x3220, 0x3243}, {0x3250, 0x32FE}, {0x3300, 0x4DB5},
      {0x4E00, 0x9FBB}, {0xA000, 0xA48C}, {0xA490, 0xA4C6}, {0xAC00, 0xD7A3}, {0xE000, 0xFA2D},
      {0xFA30, 0xFA6A}, {0xFA70, 0xFAD9}, {0xFE00, 0xFE19}, {0xFE30, 0xFE52}, {0xFE54, 0xFE66},
      {0xFE68, 0xFE6B}, {0xFF01, 0xFF60}, {0xFFE0, 0xFFE6}, {0xFFFD, 0xFFFD}, {0x20000, 0x2FFFD},
      {0x30000, 0x3FFFD}, {0xE0100, 0xE01EF}, {0xF0000, 0xFFFFD}, {0x100000, 0x10FFFD},
  };
  // A plain search through the table serves as the reference for the function under test, so the
  // table is the single place that states what is wide.
  auto member = [&](UTF32Char c) {
    for (const auto& r : listed)
      if (c >= r.first && c <= r.last) return true;
    return false;
  };
  for (const auto& r : listed) {
    // Four points per range find a bound that is off by one without walking through the large
    // blocks. Comparing with member() and not with a fixed false allows for ranges that touch.
    for (UTF32Char c : {r.first - 1, r.first, r.last, r.last + 1}) {
      EXPECT_EQ(IsFullWidthUnicodeChar(c), member(c)) << "U+" << std::hex << c;
      EXPECT_EQ(MyGetUniCharByteSize(c), member(c) ? 2 : 1) << "U+" << std::hex << c;
    }
  }
  // No code below 0x100 is wide, accented Latin letters included; the first listed one is 0x101.
  for (UTF32Char c = 0; c < 0x100; ++c) EXPECT_FALSE(IsFullWidthUnicodeChar(c)) << c;
  // One past 0x10FFFF, the last Unicode code point.
  EXPECT_FALSE(IsFullWidthUnicodeChar(0x110000));
}

TEST(ByteSize, Texts) {
  struct Case {
    // The case with a zero inside gives its length of 5 explicitly, since a string built from the
    // bare literal would already end at the zero.
    std::u16string text;
    // The same letter can differ in size: the single code U+00E9 counts 1, but "e" followed by
    // U+0301 counts 1 + 2, since combining marks are in the wide table. A surrogate pair is looked
    // up as one code, so U+20000 counts 2 and not 4.
    int64_t bytes;
  };
  const Case cases[] = {
      {u"", 0},
      {u"ab", 2},
      {u"\u4E00\u4E8C\u4E09", 6},
      {u"\u00E9", 1},
      {u"e\u0301", 3},
      {u"\U00020000", 2},
      {u"a\u3042", 3},
      {std::u16string(u"ab\0cd", 5), 2},  // stops at the first U+0000
  };
  for (const auto& c : cases)
    EXPECT_EQ(MyGetCFStringTextByteSize(cf::String::createUTF16(c.text).get()), c.bytes) << cf::toUTF8(c.text);
  EXPECT_EQ(MyGetCFStringTextByteSize(nullptr), 0);
}

TEST(ByteSize, LengthARuleCounts) {
  // The type chooses the measure: "default" counts bytes and "default2" counts characters.
  auto bytes = make(rule("default").get());
  auto characters = make(rule("default2").get());
  struct Case {
    std::u16string text;
    // For U+20000 followed by "a" the bytes are 2 + 1 = 3 and the characters 1 + 1 = 2.
    int64_t bytes, characters;
  };
  const Case cases[] = {
      {u"", 0, 0},
      {u"ab", 2, 2},
      {u"\u4E00\u4E8C\u4E09", 6, 3},
      {u"e\u0301", 3, 2},
      {u"\U00020000a", 3, 2},  // a pair is one character
  };
  for (const auto& c : cases) {
    auto s = cf::String::createUTF16(c.text);
    EXPECT_EQ(MyGetCFStringTextLength(s.get(), bytes.get()), c.bytes) << cf::toUTF8(c.text);
    // Without a rule the length is in bytes.
    EXPECT_EQ(MyGetCFStringTextLength(s.get(), nullptr), c.bytes) << cf::toUTF8(c.text);
    EXPECT_EQ(MyGetCFStringTextLength(s.get(), characters.get()), c.characters) << cf::toUTF8(c.text);
  }
}

TEST(Surrogates, ComposedCharacters) {
  // A proper pair, a plain letter, then two halves without a partner, the last of them at the very
  // end of the array.
  const UniChar units[] = {0xD840, 0xDC00, 'a', 0xDC00, 0xD800};
  int64_t next = -1;
  // The pair gives 0x10000 + (0xD840 - 0xD800) * 0x400 + (0xDC00 - 0xDC00) = 0x20000, and next
  // moves on by two units.
  EXPECT_EQ(UCFindComposedCharAtIndex(units, 5, 0, &next), 0x20000u);
  EXPECT_EQ(next, 2);
  EXPECT_EQ(UCFindComposedCharAtIndex(units, 5, 2, &next), UTF32Char('a'));
  EXPECT_EQ(next, 3);
  // A half without its partner is returned as it is and takes one unit, so a walk through damaged
  // text still advances.
  EXPECT_EQ(UCFindComposedCharAtIndex(units, 5, 3, &next), 0xDC00u);  // a lone low half
  EXPECT_EQ(next, 4);
  EXPECT_EQ(UCFindComposedCharAtIndex(units, 5, 4, &next), 0xD800u);  // a high half at the end
  EXPECT_EQ(next, 5);
  // At the end the result is 0 and next stays at 5, so it never points past the units.
  EXPECT_EQ(UCFindComposedCharAtIndex(units, 5, 5, &next), 0u);
  EXPECT_EQ(next, 5);

  EXPECT_EQ(UCCreateCFStringFrom32BitCode(0x20000)->utf16(), u"\U00020000");
  EXPECT_EQ(UCCreateCFStringFrom32BitCode('A')->utf8(), "A");
  // Code 0 gives an empty string, not a string holding one zero unit.
  EXPECT_TRUE(UCCreateCFStringFrom32BitCode(0)->empty());
}

TEST(Validate, BudgetsAndRejections) {
  struct Case {
    const char* type;
    std::u16string in;
    // Measured in bytes; a negative budget sets no limit, while 0 removes everything. Three wide
    // characters need 6, so a budget of 5 keeps two of them and leaves one byte unused.
    int32_t budget;
    std::u16string out;
    bool changed;
  };
  const Case cases[] = {
      {"digit", u"12345", 3, u"123", true},
      {"digit", u"12345", 0, u"", true},
      {"digit", u"12345", -1, u"12345", false},
      {"digit", u"12345", 5, u"12345", false},
      {"digit", u"1a2b3", -1, u"123", true},
      {"default", u"\u3042\u3044\u3046", 5, u"\u3042\u3044", true},  // a wide character never half fits
      {"default", u"a\U00020000b", 3, u"a\U00020000", true},         // a pair is kept or dropped whole
      {"alpha", u"x\U00020000y", -1, u"xy", true},
      {"digit", u"", 3, u"", false},
  };
  for (const auto& c : cases) {
    auto info = make(rule(c.type).get());
    std::u16string units = c.in;
    // Goes in as the length and comes back as the new one. The units are moved up in the same
    // buffer, which keeps its size, so the string is shortened to n afterwards.
    auto n = static_cast<int64_t>(units.size());
    EXPECT_EQ(MyValidateUniCharString(reinterpret_cast<UniChar*>(units.data()), &n, info.get(), c.budget), c.changed)
        << cf::toUTF8(c.in) << " budget " << c.budget;
    units.resize(static_cast<size_t>(n));
    EXPECT_EQ(units, c.out) << cf::toUTF8(c.in) << " budget " << c.budget;

    cf::Ref<cf::String> s = cf::String::createUTF16(c.in);
    cf::String* before = s.get();
    // Takes the reference itself, because a changed text is put there as another string.
    EXPECT_EQ(MyValidateCFString(s, info.get(), c.budget), c.changed);
    EXPECT_EQ(s->utf16(), c.out);
    if (!c.changed) {
      // When nothing had to go, the caller keeps the very same object, not an equal copy.
      EXPECT_EQ(s.get(), before);
    }
  }
}

TEST(Check, FirstRejectedCharacter) {
  auto digit = make(rule("digit").get());
  // Starts with a value no check expects, so the 0 after a passing text must have been written by
  // the call.
  UTF32Char bad = 99;
  EXPECT_TRUE(MyCheckCFString(cf::str("2024").get(), digit.get(), &bad));
  EXPECT_EQ(bad, 0u);
  // The first refused character is reported, x and not y.
  EXPECT_FALSE(MyCheckCFString(cf::str("20x4y").get(), digit.get(), &bad));
  EXPECT_EQ(bad, UTF32Char('x'));
  // A refused pair is reported as its full code, not as its first half 0xD840.
  EXPECT_FALSE(MyCheckCFString(cf::String::createUTF16(u"1\U00020000").get(), digit.get(), &bad));
  EXPECT_EQ(bad, 0x20000u);
  // Empty text fails although no character was refused, so a caller can tell the two failures
  // apart only by the 0.
  EXPECT_FALSE(MyCheckCFString(cf::str("").get(), digit.get(), &bad));
  EXPECT_EQ(bad, 0u);
}

TEST(SummaryLabels, IndentAndColon) {
  EXPECT_EQ(MyCopyCFStringWithIndent(cf::str("Paper").get(), 2, true)->utf8(), "  Paper:");
  // A negative indent counts as none.
  EXPECT_EQ(MyCopyCFStringWithIndent(cf::str("Paper").get(), -3, false)->utf8(), "Paper");
  // Empty text gives null even when a colon is asked for, so no lone colon appears.
  EXPECT_FALSE(MyCopyCFStringWithIndent(cf::str("").get(), 2, true));
  auto labels = cf::MutableArray::create();
  auto text = cf::str("Tray");
  MakeSummaryLabelWithIndent(labels.get(), text.get(), 0, true);
  MakeSummaryLabelWithIndent(labels.get(), text.get(), 1, true);
  MakeSummaryLabelWithIndent(labels.get(), cf::str("").get(), 1, true);  // nothing to add
  ASSERT_EQ(labels->count(), 2);
  // The colon flag has no effect here either: the entry is the caller's own string, and nothing is
  // appended to it.
  EXPECT_EQ(labels->at(0), text.get());  // indent 0 adds the string itself
  EXPECT_EQ(cf::dyn<cf::String>(labels->at(1))->utf8(), " Tray:");
}

TEST(Dump, Lines) {
  std::vector<std::string> lines;
  sys::setLogSink([&](const std::string& l) { lines.push_back(l); });
  // 0x2E shows up in the dump as "2E": list entries are written in hexadecimal without a prefix.
  auto info = make(rule("csym", {num(0x2E)}).get());
  DumpTextInfo(info.get());
  // A type outside the named ones must still be printed, with its number.
  info->textType = 42;
  DumpTextInfo(info.get());
  DumpTextInfo(nullptr);
  // The sink writes to the local vector, so it is taken away before that vector goes.
  sys::setLogSink({});
  // Each info gives 8 lines: address, type, three limits, the permitted count with its one entry,
  // and the forbidden count. Two dumps and the single line for null make 8 + 8 + 1 = 17, so the
  // second dump starts at index 8.
  ASSERT_EQ(lines.size(), 17u);
  // The address differs from run to run, so only the start of the line is compared.
  EXPECT_EQ(lines[0].rfind("TextInfo: addr = ", 0), 0u);
  EXPECT_EQ(lines[1], " - textType       = Csym\n");
  EXPECT_EQ(lines[5], " - permittedCount = 1\n");
  EXPECT_EQ(lines[6], " - permittedArray[0] = 2E\n");
  EXPECT_EQ(lines[7], " - forbiddenCount = 0\n");
  EXPECT_EQ(lines[9], " - textType       = Ohter (42)\n");
  EXPECT_EQ(lines[16], " -- pointer is NULL!\n");
}

}  // namespace
