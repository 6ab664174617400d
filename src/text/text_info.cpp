/*
 * Builds text rules from settings and applies them to UTF-16 text. A rule holds a type, length
 * limits and two character lists that it owns, so one made by a Create function goes back through
 * DeleteTextInfo. UnicodeKeyFilter decides on a single character; the MyCheck functions walk a
 * text and stop at the first one refused, while the MyValidate functions remove refused ones and
 * cut to a width. All these walks step with UCFindComposedCharAtIndex, so a surrogate pair is
 * judged, measured and removed as one character. Widths come from a sorted table of ranges that
 * count double.
 */
#include "text/text_info.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "cf/string.h"
#include "sys/system.h"

// Pairs the names used in settings with type values. The lookup goes by name, so the order matters
// less here than in the dump names below, which are indexed by value.
const TextTypeName kTextTypeTable[14] = {
    {"default", kTextTypeDefault}, {"default2", kTextTypeDefault2}, {"digit", kTextTypeDigit},
    {"xdigit", kTextTypeXdigit},   {"alpha", kTextTypeAlpha},       {"alnum", kTextTypeAlnum},
    {"csym", kTextTypeCsym},       {"graph", kTextTypeGraph},       {"print", kTextTypePrint},
    {"ascii", kTextTypeAscii},     {"umgraph", kTextTypeUmGraph},   {"chapter", kTextTypeChapter},
    {"pagenum", kTextTypePageNum}, {"pagenum2", kTextTypePageNum2},
};

namespace {

// Names the dump prints, by type value.
const char* const kDumpNames[14] = {"Default", "Default2", "Digit", "Xdigit", "Alpha",
                                    "Alnum",   "Csym",     "Graph", "Print",  "Ascii",
                                    "kTextTypeUmGraph", "Chapter", "PageNum", "PageNum2"};

struct CodeRange {
  UTF32Char first, last;  // inclusive
};

// Characters from U+0100 on that count two bytes (East Asian Width ambiguous, wide or full-width
// in Unicode 5.0), sorted and disjoint so a binary search finds the range.
constexpr CodeRange kFullWidth[] = {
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

// Runs at compile time. Ranges may adjoin but not share a code: {5, 7} followed by {7, 9} fails,
// because a search could then settle on the wrong one.
constexpr bool sortedAndDisjoint() {
  for (size_t i = 0; i < std::size(kFullWidth); ++i) {
    if (kFullWidth[i].first > kFullWidth[i].last) return false;
    if (i > 0 && kFullWidth[i - 1].last >= kFullWidth[i].first) return false;
  }
  return true;
}
static_assert(sortedAndDisjoint(), "the full-width table must stay sorted for its binary search");

bool inList(UTF32Char c, uint64_t count, const UniChar* list) {
  // The lists hold 16-bit units, so a larger code cannot be in them. Without this test the cast
  // below would turn U+1002C into 0x2C and match a comma.
  if (!list || c > 0xFFFF) return false;
  return std::find(list, list + count, static_cast<UniChar>(c)) != list + count;
}

// A decimal integer as the settings write it ("12", " -3"); 0 when none, clamped to 32 bits.
int32_t decimalValue(const cf::String& s) {
  // strtoll skips leading blanks and stops at the first character that is no digit, so "12pt"
  // gives 12 and a text without a number gives 0.
  const char* p = s.c_str();
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise be taken for this call's.
  errno = 0;
  long long v = std::strtoll(p, nullptr, 10);
  if (errno == ERANGE || v > std::numeric_limits<int32_t>::max()) return v < 0 ? INT32_MIN : INT32_MAX;
  if (v < std::numeric_limits<int32_t>::min()) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A number or decimal string as a 32-bit integer; other kinds give 0.
int32_t int32Setting(const cf::Object* o) {
  if (auto* n = cf::dyn<cf::Number>(o)) return n->int32Value();
  if (auto* s = cf::dyn<cf::String>(o)) return decimalValue(*s);
  return 0;
}

// Reads a "Permitted"/"Forbidden" array; on allocation failure the list stays absent.
void readCodeList(const cf::Object* o, uint64_t& count, UniChar*& list) {
  auto* array = cf::dyn<cf::Array>(o);
  if (!array || array->count() == 0) return;
  auto* units = new (std::nothrow) UniChar[static_cast<size_t>(array->count())];
  if (!units) return;
  // An entry is a character code, 65 or "65" for 'A', of which the low 16 bits are kept. An entry
  // of another kind becomes 0, so the positions still match the array.
  for (int64_t i = 0; i < array->count(); ++i)
    units[i] = static_cast<UniChar>(static_cast<uint32_t>(int32Setting(array->at(i))));
  list = units;
  count = static_cast<uint64_t>(array->count());
}

// Null stands for both an empty list and a failed allocation; CopyTextInfo then sets the count to
// 0 in either case.
UniChar* copyList(const UniChar* list, uint64_t count) {
  if (!list || count == 0) return nullptr;
  auto* out = new (std::nothrow) UniChar[count];
  if (out) std::copy(list, list + count, out);
  return out;
}

void appendUnits(std::u16string& out, UTF32Char c) {
  // Codes above 0xFFFF become a surrogate pair. U+1F600 less 0x10000 is 0xF600, whose upper bits
  // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00. Codes past 0x10FFFF become
  // U+FFFD, the replacement character.
  if (c >= 0x10000 && c <= 0x10FFFF) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c <= 0xFFFF ? c : 0xFFFD));
  }
}

}  // namespace

// Returns null when memory runs out. The caller owns the rule and releases it with DeleteTextInfo.
TextInfo* CreateTextInfo() {
  auto* info = new (std::nothrow) TextInfo;
  if (info) InitTextInfo(info);
  return info;
}

// Resets the fields without freeing the lists, so it suits a new rule or one already cleared. For
// a rule that holds lists use ClearTextInfo, or they leak.
void InitTextInfo(TextInfo* info) {
  if (info) *info = TextInfo{};
}

int32_t InitTextInfoWithDictionary(TextInfo* info, const cf::Dictionary* settings) {
  if (!info) return 0;
  // Comes before the null check on settings, so a rule without settings still ends up with the
  // defaults. It also empties the list pointers that readCodeList overwrites below.
  InitTextInfo(info);
  if (!settings) return 0;
  // A missing or unknown name leaves the default type in place; the comparison is with the names
  // in kTextTypeTable.
  if (auto* type = settings->getAs<cf::String>("TextType")) {
    for (const auto& t : kTextTypeTable)
      if (type->equals(t.name)) info->textType = t.value;
  }
  // The numbers are narrowed to 16 bits and keep their low bits: 70000 becomes 4464.
  info->minLength = static_cast<int16_t>(int32Setting(settings->get("MinLength")));
  info->maxLength = static_cast<int16_t>(int32Setting(settings->get("MaxLength")));
  info->maxPageCount = static_cast<int16_t>(int32Setting(settings->get("MaxPageCount")));
  readCodeList(settings->get("Permitted"), info->permittedCount, info->permittedArray);
  readCodeList(settings->get("Forbidden"), info->forbiddenCount, info->forbiddenArray);
  return 0;
}

TextInfo* CreateTextInfoWithDictionary(const cf::Dictionary* settings) {
  TextInfo* info = CreateTextInfo();
  // Needs no check for a failed allocation, since a null rule is accepted and ignored.
  InitTextInfoWithDictionary(info, settings);
  return info;
}

// The lists are duplicated, so both rules can be deleted independently. The destination's own
// lists are overwritten without being freed, so clear it first if it has some.
void CopyTextInfo(const TextInfo* source, TextInfo* destination) {
  // Copying a rule onto itself must stop here, or its lists would be replaced by copies and the
  // originals lost.
  if (!source || !destination || source == destination) return;
  destination->textType = source->textType;
  destination->minLength = source->minLength;
  destination->maxLength = source->maxLength;
  destination->maxPageCount = source->maxPageCount;
  destination->permittedCount = source->permittedCount;
  destination->forbiddenCount = source->forbiddenCount;
  destination->permittedArray = copyList(source->permittedArray, source->permittedCount);
  destination->forbiddenArray = copyList(source->forbiddenArray, source->forbiddenCount);
  // A list that could not be copied is absent, and so is its count.
  if (!destination->permittedArray) destination->permittedCount = 0;
  if (!destination->forbiddenArray) destination->forbiddenCount = 0;
}

void ClearTextInfo(TextInfo* info) {
  if (!info) return;
  delete[] info->permittedArray;
  delete[] info->forbiddenArray;
  // Leaves null pointers and zero counts behind, so clearing twice does no harm and the rule can
  // be filled again.
  InitTextInfo(info);
}

// Accepts null, as ClearTextInfo and delete both do.
void DeleteTextInfo(TextInfo* info) {
  ClearTextInfo(info);
  delete info;
}

void DumpTextInfo(const TextInfo* info) {
  if (!info) {
    sys::log(" -- pointer is NULL!\n");
    return;
  }
  // The address is cut to its low 32 bits to match the eight-digit format.
  sys::log("TextInfo: addr = %08X\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(info)));
  // The range test guards the index into the dump names; any other value is printed as a number.
  if (info->textType >= 0 && info->textType <= kTextTypeMax)
    sys::log(" - textType       = %s\n", kDumpNames[info->textType]);
  else
    sys::log(" - textType       = Ohter (%d)\n", info->textType);
  sys::log(" - minLength      = %d\n", info->minLength);
  sys::log(" - maxLength      = %d\n", info->maxLength);
  sys::log(" - maxPageCount   = %d\n", info->maxPageCount);
  sys::log(" - permittedCount = %d\n", static_cast<int>(info->permittedCount));
  // The pointer is tested along with the count, so a rule with a count but no list prints no
  // entries.
  for (uint64_t i = 0; info->permittedArray && i < info->permittedCount; ++i)
    sys::log(" - permittedArray[%d] = %02X\n", static_cast<int>(i), info->permittedArray[i]);
  sys::log(" - forbiddenCount = %d\n", static_cast<int>(info->forbiddenCount));
  for (uint64_t i = 0; info->forbiddenArray && i < info->forbiddenCount; ++i)
    sys::log(" - forbiddenArray[%d] = %02X\n", static_cast<int>(i), info->forbiddenArray[i]);
}

bool UnicodeIsDigit(UTF32Char c) { return c >= '0' && c <= '9'; }
bool UnicodeIsXdigit(UTF32Char c) { return UnicodeIsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool UnicodeIsAlpha(UTF32Char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool UnicodeIsAlnum(UTF32Char c) { return UnicodeIsDigit(c) || UnicodeIsAlpha(c); }
bool UnicodeIsCsym(UTF32Char c) { return c == '_' || UnicodeIsAlpha(c); }
// U+00A5, the yen sign, is accepted here and in the print and ascii classes although it lies
// outside ASCII.
bool UnicodeIsGraph(UTF32Char c) { return (c >= 0x21 && c <= 0x7E) || c == 0xA5; }
bool UnicodeIsPrint(UTF32Char c) { return (c >= 0x20 && c <= 0x7E) || c == 0xA5; }
// Control characters up to 0x1F pass, but 0x7F does not.
bool UnicodeIsAscii(UTF32Char c) { return c <= 0x7E || c == 0xA5; }
bool UnicodeIsControl(UTF32Char c) { return c <= 0x1F || c == 0x7F; }
// Covers the printable Latin-1 characters without the two spaces, 0x20 and 0xA0, and without the
// control codes from 0x7F to 0x9F.
bool UnicodeIsUmGraph(UTF32Char c) { return (c >= 0x21 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF); }

// Tells which characters may occur in a page list, not whether their order makes sense; the field
// asks PageNumKeyFilterEx about that while typing.
static bool isPageListChar(UTF32Char c) { return UnicodeIsDigit(c) || c == ',' || c == '-'; }

bool UnicodeKeyFilter(UTF32Char c, int16_t textType, uint64_t permittedCount, const UniChar* permitted,
                      uint64_t forbiddenCount, const UniChar* forbidden) {
  // The order of the two lists matters: a character in both is accepted. A digit rule with '.' in
  // its permitted list accepts "1.5", and the type's class is asked only about characters in
  // neither list.
  if (inList(c, permittedCount, permitted)) return true;
  if (inList(c, forbiddenCount, forbidden)) return false;
  switch (textType) {
    case kTextTypeDigit: return UnicodeIsDigit(c);
    case kTextTypeXdigit: return UnicodeIsXdigit(c);
    case kTextTypeAlpha: return UnicodeIsAlpha(c);
    case kTextTypeAlnum: return UnicodeIsAlnum(c);
    case kTextTypeCsym: return UnicodeIsCsym(c);
    case kTextTypeGraph: return UnicodeIsGraph(c);
    case kTextTypePrint: return UnicodeIsPrint(c);
    case kTextTypeAscii: return UnicodeIsAscii(c);
    case kTextTypeUmGraph: return UnicodeIsUmGraph(c);
    case kTextTypeChapter:
    case kTextTypePageNum:
    case kTextTypePageNum2: return isPageListChar(c);
    default: return true;  // "default", "default2" and values outside the table
  }
}

// Without a rule every character is accepted.
bool UnicodeKeyFilterWithTextInfo(UTF32Char c, const TextInfo* info) {
  if (!info) return true;
  return UnicodeKeyFilter(c, info->textType, info->permittedCount, info->permittedArray, info->forbiddenCount,
                          info->forbiddenArray);
}

bool IsFullWidthUnicodeChar(UTF32Char c) {
  // A shortcut for the common case, and correct because the table starts at 0x0101.
  if (c < 0x100) return false;
  // Finds the first range that starts after c, so the one before it is the only one that can hold
  // c. For 0x0132 that is 0x0131 to 0x0133, a hit; 0x0135 leads to the same range but lies past
  // its end.
  auto it = std::upper_bound(std::begin(kFullWidth), std::end(kFullWidth), c,
                             [](UTF32Char v, const CodeRange& r) { return v < r.first; });
  return it != std::begin(kFullWidth) && c <= std::prev(it)->last;
}

// A width in columns of text, not an encoded size: U+3042 counts 2, while 'A' and the half-width
// U+FF71 count 1.
int32_t MyGetUniCharByteSize(UTF32Char c) { return IsFullWidthUnicodeChar(c) ? 2 : 1; }

UTF32Char UCFindComposedCharAtIndex(const UniChar* units, int64_t unitCount, int64_t index, int64_t* nextIndex) {
  // Out of range, the next index equals the given one. A loop that steps with this function must
  // therefore test its index against the count itself.
  if (!units || index < 0 || index >= unitCount) {
    if (nextIndex) *nextIndex = index;
    return 0;
  }
  UTF32Char c = units[index];
  int64_t next = index + 1;
  // Joins a high surrogate with the low one after it: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200
  // = U+1F600. A surrogate without its partner comes back as it is and takes one unit.
  if (c >= 0xD800 && c <= 0xDBFF && next < unitCount && units[next] >= 0xDC00 && units[next] <= 0xDFFF) {
    c = 0x10000 + ((c & 0x3FF) << 10) + (units[next] & 0x3FF);
    ++next;
  }
  if (nextIndex) *nextIndex = next;
  return c;
}

int64_t MyGetCFStringTextByteSize(const cf::String* text) {
  if (!text || text->empty()) return 0;
  std::u16string u = text->utf16();
  const auto* units = reinterpret_cast<const UniChar*>(u.data());
  const auto n = static_cast<int64_t>(u.size());
  int64_t bytes = 0;
  for (int64_t i = 0; i < n;) {
    // The same variable can serve as index and next index, because the index is passed by value.
    UTF32Char c = UCFindComposedCharAtIndex(units, n, i, &i);
    // U+0000 ends the text for this measure; what follows it is not counted.
    if (c == 0) break;
    bytes += MyGetUniCharByteSize(c);
  }
  return bytes;
}

// The "default2" type counts characters, the others count widths. The text U+0061 U+3042 is 2 long
// under "default2" and 3 long otherwise, so the same maxLength admits different amounts of text.
int64_t MyGetCFStringTextLength(const cf::String* text, const TextInfo* info) {
  if (!info || info->textType != kTextTypeDefault2) return MyGetCFStringTextByteSize(text);
  if (!text) return 0;
  std::u16string u = text->utf16();
  const auto* units = reinterpret_cast<const UniChar*>(u.data());
  const auto n = static_cast<int64_t>(u.size());
  int64_t characters = 0;
  for (int64_t i = 0; i < n; ++characters) (void)UCFindComposedCharAtIndex(units, n, i, &i);
  return characters;
}

cf::Ref<cf::String> UCCreateCFStringFrom32BitCode(UTF32Char c) {
  std::u16string u;
  // Code 0 gives an empty text, not one holding U+0000.
  if (c != 0) appendUnits(u, c);
  return cf::String::createUTF16(u);
}

// Filters and cuts the units in place and returns true when something was dropped; false means the
// text stands unchanged, or that there was nothing to look at. A negative budget sets no limit on
// width, and zero empties the text.
bool MyValidateUniCharString(UniChar* units, int64_t* unitCount, const TextInfo* info, int32_t byteBudget) {
  if (!units || !unitCount || *unitCount <= 0) return false;
  if (byteBudget == 0) {
    *unitCount = 0;
    return true;
  }
  const int64_t n = *unitCount;
  int64_t kept = 0;  // units written back, always at or before the read position
  int64_t width = 0;
  for (int64_t i = 0; i < n;) {
    const int64_t start = i;
    UTF32Char c = UCFindComposedCharAtIndex(units, n, i, &i);
    // A refused character is skipped before it is measured, so it uses up none of the budget.
    if (!UnicodeKeyFilterWithTextInfo(c, info)) continue;
    int32_t w = MyGetUniCharByteSize(c);
    // Stops at the first character that does not fit, even if a narrower one follows. Under a
    // digit rule with a budget of 3, "1a2345" becomes "123": the 'a' is skipped and the '4' ends
    // the loop.
    if (byteBudget > 0 && width + w > byteBudget) break;
    width += w;
    for (int64_t k = start; k < i; ++k) units[kept++] = units[k];
  }
  *unitCount = kept;
  return kept < n;
}

// Works on a copy of the units and gives the caller's reference a new string only when something
// was dropped; otherwise the reference keeps its old one.
bool MyValidateCFString(cf::Ref<cf::String>& text, const TextInfo* info, int32_t byteBudget) {
  if (!text || text->empty()) return false;
  std::u16string u = text->utf16();
  auto n = static_cast<int64_t>(u.size());
  if (!MyValidateUniCharString(reinterpret_cast<UniChar*>(u.data()), &n, info, byteBudget)) return false;
  u.resize(static_cast<size_t>(n));
  text = cf::String::createUTF16(u);
  return true;
}

// An empty text fails with *badChar at 0, so a caller that allows empty texts must handle them
// first, as ZTTextField::mCheckStringValue does.
bool MyCheckUniCharString(const UniChar* units, int64_t unitCount, const TextInfo* info, UTF32Char* badChar) {
  if (badChar) *badChar = 0;
  if (!units || unitCount <= 0) return false;
  for (int64_t i = 0; i < unitCount;) {
    UTF32Char c = UCFindComposedCharAtIndex(units, unitCount, i, &i);
    if (!UnicodeKeyFilterWithTextInfo(c, info)) {
      if (badChar) *badChar = c;
      return false;
    }
  }
  return true;
}

bool MyCheckCFString(const cf::String* text, const TextInfo* info, UTF32Char* badChar) {
  if (!text) {
    if (badChar) *badChar = 0;
    return false;
  }
  std::u16string u = text->utf16();
  return MyCheckUniCharString(reinterpret_cast<const UniChar*>(u.data()), static_cast<int64_t>(u.size()), info,
                              badChar);
}

cf::Ref<cf::String> MyCopyCFStringWithIndent(const cf::String* text, int32_t indent, bool colon) {
  if (!text || text->empty()) return nullptr;
  // A negative indent counts as none. An indent of 2 with a colon turns "Name" into "  Name:".
  std::string s(indent > 0 ? static_cast<size_t>(indent) : 0, ' ');
  s += text->utf8();
  if (colon) s += ':';
  return cf::String::create(s);
}

void MakeSummaryLabelWithIndent(cf::MutableArray* labels, const cf::String* text, int32_t indent, bool colon) {
  if (!labels) return;
  // Without an indent the text object itself is appended, not a copy, and colon has no effect.
  if (indent == 0)
    labels->append(const_cast<cf::String*>(text));
  else
    labels->append(MyCopyCFStringWithIndent(text, indent, colon));
}
