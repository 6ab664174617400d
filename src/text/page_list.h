// Page-number lists: the text of a page-number field ("1-3,5,8-10") filtered while it is typed,
// parsed into sorted, merged page ranges, and printed back in two forms.
//
// A list is an array of items; an item is an array of two numbers, first and last page
// (first <= last). A parsed list is sorted and holds no overlapping or touching items.
//
// Parse codes and the "Core" message each sets (format arguments in brackets):
//   0  no error
//  -1  an empty item, a stray or second hyphen           "PageNumRangeAlert"     [1, 9999]
//  -2  empty text                                        "PageNumEmptyAlert"
//  -3  reserved, reported like -1                        "PageNumRangeAlert"     [1, 9999]
//  -4  a number of more than 4 characters                "PageNumRangeAlert"     [1, 9999]
//  -5  a number below 1 or above 9999                    "PageNumRangeAlert"     [1, 9999]
//  -6  more pages in total than a "chapter" rule allows  "PageNumMaxItemAlert"   [maximum]
//  -7  pages given more than once                        "PageNumDuplicateAlert" [the pages]
// A missing translation gives no message; the code stands.
#pragma once

#include <cstdint>

#include "cf/array.h"
#include "cf/string.h"
#include "text/text_info.h"

struct ZTSession;

enum : int32_t {
  kPageNumNoErr = 0,
  kPageNumSyntaxErr = -1,
  kPageNumEmptyErr = -2,
  kPageNumReservedErr = -3,
  kPageNumTooLongErr = -4,
  kPageNumRangeErr = -5,
  kPageNumMaxPageErr = -6,
  kPageNumDuplicateErr = -7,
};

inline constexpr int32_t kPageNumLowest = 1;
inline constexpr int32_t kPageNumHighest = 9999;
inline constexpr int32_t kPageNumMaxDigits = 4;

// What a parse works with and what it has found so far.
struct PageNumParseState {
  ZTSession* session;       // for the messages; may be null (no message then)
  int32_t maxPageCount;     // 0: no maximum
  int32_t errorCode;        // the first error recorded
  cf::Ref<cf::String> message;
};

// A new list, or null on error (and with error code 0 when memory ran out). *errorCode gets the
// code; *message a new message or null. Either result may be null.
cf::Ref<cf::MutableArray> PageNumListCreate(const cf::String* text, const TextInfo* info, ZTSession* session,
                                            int32_t* errorCode, cf::Ref<cf::String>* message);
// "1-3,5,8-10"; null for a missing or empty list.
cf::Ref<cf::String> PageNumListCreatePackagedString(const cf::Array* list);
// "1,2,3,5"; *pageStrings gets the single pages and *pageCount their number. Null for a missing
// or empty list. Either result may be null.
cf::Ref<cf::String> PageNumListCreateExtendedString(const cf::Array* list, cf::Ref<cf::Array>* pageStrings,
                                                    int16_t* pageCount);
int64_t PageNumListGetCount(const cf::Array* list);
// Borrowed; null out of range.
cf::Array* PageNumListGetItemAtIndex(const cf::Array* list, int64_t index);
// Drops the caller's reference.
void PageNumListRelease(cf::Ref<cf::MutableArray>& list);

// The page, or -1 for a missing or malformed item.
int32_t PageNumItemGetFirstPage(const cf::Array* item);
int32_t PageNumItemGetLastPage(const cf::Array* item);
// The item (min(a, b), max(a, b)). The state is unused (kept for the published signature).
cf::Ref<cf::Array> PageNumCreateItemWithIntValue(PageNumParseState* state, int32_t a, int32_t b);
// By first page, then by last page: -1, 0 or 1.
int32_t PageNumCompareListItem(const cf::Array* a, const cf::Array* b);

// Reads one number of an item into *value: leading blanks are skipped and reading stops at the
// first non-digit. Records and answers -4 or -5 when the number breaks the limits, else 0.
int32_t PageNumParseGetIntValue(PageNumParseState* state, const cf::String* number, int32_t* value);
// Records the error and its message (duplicates: the joined page list of -7). Only the first
// error of a parse is kept.
void PageNumSetError(PageNumParseState* state, int32_t code, const cf::String* duplicates);

// Whether the character may be typed at the index (UTF-16 units) of the current text.
bool PageNumKeyFilterEx(UTF32Char c, const TextInfo* info, const cf::String* text, int64_t index);
