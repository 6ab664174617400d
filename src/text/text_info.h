// Text rules: which characters a text field accepts, how long its text may be, and how text is
// measured (a full-width character counts two bytes, any other one).
//
// Text is handled as UTF-16 code units; a surrogate pair is one character.
#pragma once

#include <cstdint>
#include <memory>

#include "cf/forward.h"
#include "cf/object.h"

using UniChar = uint16_t;
using UTF32Char = uint32_t;

// Text types, the values of `textType`.
enum : int16_t {
  kTextTypeDefault = 0,
  kTextTypeDefault2 = 1,  // lengths count characters instead of bytes
  kTextTypeDigit = 2,
  kTextTypeXdigit = 3,
  kTextTypeAlpha = 4,
  kTextTypeAlnum = 5,
  kTextTypeCsym = 6,
  kTextTypeGraph = 7,
  kTextTypePrint = 8,
  kTextTypeAscii = 9,
  kTextTypeUmGraph = 10,
  kTextTypeChapter = 11,
  kTextTypePageNum = 12,
  kTextTypePageNum2 = 13,
  kTextTypeMax = 13,  // above this every character is accepted
};

struct TextTypeName {
  const char* name;  // the name in a control's settings
  int16_t value;
};
// Every text type by its settings name, in value order.
extern const TextTypeName kTextTypeTable[14];

// A text rule. Both arrays are owned by the record (ClearTextInfo / DeleteTextInfo free them).
struct TextInfo {
  int16_t textType;
  int16_t minLength;     // 0 or less: none
  int16_t maxLength;     // 0 or less: none
  int16_t maxPageCount;  // entries of a page-number list
  uint64_t permittedCount;
  UniChar* permittedArray;  // always accepted
  uint64_t forbiddenCount;
  UniChar* forbiddenArray;  // always rejected, unless also permitted
};

// Record lifetime. Create answers null when memory is short.
TextInfo* CreateTextInfo();
void InitTextInfo(TextInfo* info);  // zeroes every field without freeing
int32_t InitTextInfoWithDictionary(TextInfo* info, const cf::Dictionary* settings);
TextInfo* CreateTextInfoWithDictionary(const cf::Dictionary* settings);
// The destination's own arrays are not freed: give it a new, initialised or cleared record.
void CopyTextInfo(const TextInfo* source, TextInfo* destination);
// Frees both arrays and resets their counts; the record is zero afterwards.
void ClearTextInfo(TextInfo* info);
void DeleteTextInfo(TextInfo* info);
// Writes the rule to the system log, one line per field and array entry.
void DumpTextInfo(const TextInfo* info);

namespace zt {
struct TextInfoDeleter {
  void operator()(TextInfo* info) const { DeleteTextInfo(info); }
};
// The sole owner of a rule (a control record's, a test's).
using TextInfoPtr = std::unique_ptr<TextInfo, TextInfoDeleter>;
}  // namespace zt

// Whether a character is accepted: permitted list, then forbidden list, then the type's class.
bool UnicodeKeyFilter(UTF32Char c, int16_t textType, uint64_t permittedCount, const UniChar* permitted,
                      uint64_t forbiddenCount, const UniChar* forbidden);
// A missing rule accepts everything.
bool UnicodeKeyFilterWithTextInfo(UTF32Char c, const TextInfo* info);

// Character classes of the text types.
bool UnicodeIsDigit(UTF32Char c);
bool UnicodeIsXdigit(UTF32Char c);
bool UnicodeIsAlpha(UTF32Char c);
bool UnicodeIsAlnum(UTF32Char c);
bool UnicodeIsCsym(UTF32Char c);
bool UnicodeIsGraph(UTF32Char c);
bool UnicodeIsPrint(UTF32Char c);
bool UnicodeIsAscii(UTF32Char c);
bool UnicodeIsControl(UTF32Char c);
bool UnicodeIsUmGraph(UTF32Char c);

bool IsFullWidthUnicodeChar(UTF32Char c);
int32_t MyGetUniCharByteSize(UTF32Char c);  // 2 when full-width, else 1
// The byte size of a text, up to its first U+0000; 0 for a missing or empty text.
int64_t MyGetCFStringTextByteSize(const cf::String* text);
// The length a rule's limits are compared with: characters (a surrogate pair is one) for
// "default2", the byte size for every other type and for a missing rule.
int64_t MyGetCFStringTextLength(const cf::String* text, const TextInfo* info);

// The character at `index` and, in *nextIndex, the index after it. Out of range: 0, index.
UTF32Char UCFindComposedCharAtIndex(const UniChar* units, int64_t unitCount, int64_t index, int64_t* nextIndex);
// A string of the one character; empty for 0.
cf::Ref<cf::String> UCCreateCFStringFrom32BitCode(UTF32Char c);

// Drops rejected characters and cuts the text at the byte budget (0 empties it, a negative
// budget never cuts). The text is replaced in place (*unitCount shrinks); true when it changed.
bool MyValidateUniCharString(UniChar* units, int64_t* unitCount, const TextInfo* info, int32_t byteBudget);
// The same on a string: when it changed, `text` is replaced by the kept text.
bool MyValidateCFString(cf::Ref<cf::String>& text, const TextInfo* info, int32_t byteBudget);

// Whether every character is accepted; *badChar gets the first rejected one (0 when all pass).
// An empty text is false.
bool MyCheckUniCharString(const UniChar* units, int64_t unitCount, const TextInfo* info, UTF32Char* badChar);
bool MyCheckCFString(const cf::String* text, const TextInfo* info, UTF32Char* badChar);

// Summary labels: `indent` spaces, the text, and a colon when asked; null for an empty text.
cf::Ref<cf::String> MyCopyCFStringWithIndent(const cf::String* text, int32_t indent, bool colon);
// Appends the text itself when indent is 0, else its indented copy.
void MakeSummaryLabelWithIndent(cf::MutableArray* labels, const cf::String* text, int32_t indent, bool colon);
