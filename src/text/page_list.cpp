/*
 * Turns typed page-number text into a list of ranges and back into text. PageNumListCreate drives
 * a parse: readItems cuts the text at commas and hyphens and checks the numbers, then mergeItems
 * sorts and joins the ranges. Both share one PageNumParseState, in which PageNumSetError keeps the
 * first error and builds its message, so a failing step only has to return false. The two string
 * creators walk a finished list, while PageNumKeyFilterEx judges a single keystroke without
 * parsing.
 */
#include "text/page_list.h"

#include <algorithm>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/core_strings.h"
#include "cf/number.h"
#include "text/message_format.h"

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Empty parts are kept, at the ends too: "1,,3" gives three parts and "" gives one empty part.
// readItems relies on this to notice stray separators.
std::vector<std::u16string> split(const std::u16string& s, char16_t sep) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::u16string::npos ? std::u16string::npos : at - start));
    if (at == std::u16string::npos) return parts;
    start = at + 1;
  }
}

// The pages' numbers in numeric order, the sixth (when there is one) shown as "...".
cf::Ref<cf::String> joinDuplicates(const std::set<int32_t>& pages) {
  std::string out;
  int n = 0;
  for (int32_t p : pages) {
    if (n) out += ",";
    out += ++n > 5 ? std::string("...") : std::to_string(p);
    if (n > 5) break;
  }
  return cf::str(out);
}

int32_t pageAt(const cf::Array* item, int64_t index) {
  auto* n = item ? cf::dyn<cf::Number>(item->at(index)) : nullptr;
  return n ? n->int32Value() : -1;
}

}  // namespace

int32_t PageNumItemGetFirstPage(const cf::Array* item) { return pageAt(item, 0); }
int32_t PageNumItemGetLastPage(const cf::Array* item) { return pageAt(item, 1); }

cf::Ref<cf::Array> PageNumCreateItemWithIntValue(PageNumParseState*, int32_t a, int32_t b) {
  // A reversed range such as "8-3" is stored as 3 and 8; merging and printing count on that order.
  return cf::Array::create({cf::Number::create(std::min(a, b)), cf::Number::create(std::max(a, b))});
}

int32_t PageNumCompareListItem(const cf::Array* a, const cf::Array* b) {
  int32_t a1 = PageNumItemGetFirstPage(a), b1 = PageNumItemGetFirstPage(b);
  if (a1 != b1) return a1 < b1 ? -1 : 1;
  int32_t a2 = PageNumItemGetLastPage(a), b2 = PageNumItemGetLastPage(b);
  return a2 == b2 ? 0 : (a2 < b2 ? -1 : 1);
}

int64_t PageNumListGetCount(const cf::Array* list) { return list ? list->count() : 0; }

cf::Array* PageNumListGetItemAtIndex(const cf::Array* list, int64_t index) {
  return list ? cf::dyn<cf::Array>(list->at(index)) : nullptr;
}

void PageNumListRelease(cf::Ref<cf::MutableArray>& list) { list.reset(); }

void PageNumSetError(PageNumParseState* state, int32_t code, const cf::String* duplicates) {
  // A zero code is ignored, so PageNumParseGetIntValue can pass its result on without testing it
  // first.
  if (!state || state->errorCode != kPageNumNoErr || code == kPageNumNoErr) return;
  state->errorCode = code;
  state->message = nullptr;
  const char* key = "PageNumRangeAlert";
  // The range message with both limits is the default; codes without a branch of their own below
  // end up with it.
  std::vector<ZTMessageArgument> args{{nullptr, kPageNumLowest}, {nullptr, kPageNumHighest}};
  if (code == kPageNumEmptyErr) {
    key = "PageNumEmptyAlert";
    args.clear();
  } else if (code == kPageNumMaxPageErr) {
    key = "PageNumMaxItemAlert";
    args = {{nullptr, state->maxPageCount}};
  } else if (code == kPageNumDuplicateErr) {
    key = "PageNumDuplicateAlert";
    // A missing page list becomes an empty string, because a null text would turn the argument
    // into a number and "%@" would not match. The argument only borrows the string, so pages has
    // to outlive the formatting call.
    cf::Ref<cf::String> pages = duplicates ? cf::Ref<cf::String>(const_cast<cf::String*>(duplicates)) : cf::str("");
    cf::Ref<cf::String> format = ZTCopyCoreString(state->session, key);
    ZTMessageArgument arg{pages.get(), 0};
    if (format) state->message = ZTCreateMessageWithFormat(format.get(), &arg, 1);
    return;
  }
  cf::Ref<cf::String> format = ZTCopyCoreString(state->session, key);
  if (format) state->message = ZTCreateMessageWithFormat(format.get(), args.data(), static_cast<int32_t>(args.size()));
}

int32_t PageNumParseGetIntValue(PageNumParseState* state, const cf::String* number, int32_t* value) {
  std::u16string s = number ? number->utf16() : std::u16string();
  int32_t code = kPageNumNoErr;
  int32_t v = 0;
  // Length is tested before any digit is read, which also keeps v from overflowing. Blanks count:
  // " 1234" has five units and gives -4.
  if (static_cast<int64_t>(s.size()) > kPageNumMaxDigits) {
    code = kPageNumTooLongErr;
  } else {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    for (; i < s.size() && isDigit(s[i]); ++i) v = v * 10 + (s[i] - u'0');
    // Text without a leading digit, such as "abc" or only blanks, leaves v at 0 and so ends here
    // with -5.
    if (v < kPageNumLowest || v > kPageNumHighest) code = kPageNumRangeErr;
  }
  if (value) *value = code == kPageNumNoErr ? v : 0;
  PageNumSetError(state, code, nullptr);
  return code;
}

namespace {

// Steps 1 and 2 of a parse: the items in text order, or false with the error recorded.
bool readItems(const std::u16string& text, PageNumParseState& st, std::vector<cf::Ref<cf::Array>>& items) {
  // Counted before merging, so "1-3,2-4" adds up to 6 against the maximum although it names four
  // different pages.
  int64_t total = 0;
  for (const std::u16string& piece : split(text, u',')) {
    std::vector<std::u16string> parts = split(piece, u'-');
    // "1-2-3" splits into three parts and "-5" into an empty one and "5"; neither fits the two
    // accepted shapes.
    bool single = parts.size() == 1 && !parts[0].empty();
    bool range = parts.size() == 2 && !parts[0].empty() && !parts[1].empty();
    if (!single && !range) {
      PageNumSetError(&st, kPageNumSyntaxErr, nullptr);
      return false;
    }
    int32_t a = 0, b = 0;
    if (PageNumParseGetIntValue(&st, cf::String::createUTF16(parts[0]).get(), &a) != kPageNumNoErr) return false;
    b = a;
    if (range && PageNumParseGetIntValue(&st, cf::String::createUTF16(parts[1]).get(), &b) != kPageNumNoErr)
      return false;
    items.push_back(PageNumCreateItemWithIntValue(&st, a, b));
    total += std::max(a, b) - std::min(a, b) + 1;
    if (st.maxPageCount > 0 && total > st.maxPageCount) {
      PageNumSetError(&st, kPageNumMaxPageErr, nullptr);
      return false;
    }
  }
  return true;
}

// Steps 3 and 4: sorted, then overlapping and touching items merged; false (error -7) when a
// page occurs more than once.
bool mergeItems(PageNumParseState& st, std::vector<cf::Ref<cf::Array>>& items) {
  // The order lets one pass do the merge: each next item starts at or after the start of the range
  // being grown.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& x, const auto& y) { return PageNumCompareListItem(x.get(), y.get()) < 0; });
  if (items.size() < 2) return true;
  std::set<int32_t> duplicates;  // at most 6: five shown and the ellipsis
  std::vector<cf::Ref<cf::Array>> merged;
  // The range a to b grows until an item leaves a gap after it.
  int32_t a = PageNumItemGetFirstPage(items[0].get()), b = PageNumItemGetLastPage(items[0].get());
  for (size_t i = 1; i < items.size(); ++i) {
    int32_t c = PageNumItemGetFirstPage(items[i].get()), d = PageNumItemGetLastPage(items[i].get());
    if (c <= b) {
      // The shared pages run from c to the smaller end: "1-5,3-8" records 3, 4 and 5.
      for (int32_t p = c; p <= std::min(b, d) && duplicates.size() < 6; ++p) duplicates.insert(p);
      // The larger end wins, since an item may lie wholly inside the range: 2-3 after 1-9 leaves b
      // at 9.
      b = std::max(b, d);
    } else if (c == b + 1) {
      b = std::max(b, d);
    } else {
      merged.push_back(PageNumCreateItemWithIntValue(&st, a, b));
      a = c;
      b = d;
    }
  }
  // The last range is still open when the loop ends.
  merged.push_back(PageNumCreateItemWithIntValue(&st, a, b));
  // Tested only after the full pass, so the message can name pages from several overlaps. A list
  // that succeeds has therefore had only touching ranges joined.
  if (!duplicates.empty()) {
    PageNumSetError(&st, kPageNumDuplicateErr, joinDuplicates(duplicates).get());
    return false;
  }
  items = std::move(merged);
  return true;
}

}  // namespace

cf::Ref<cf::MutableArray> PageNumListCreate(const cf::String* text, const TextInfo* info, ZTSession* session,
                                            int32_t* errorCode, cf::Ref<cf::String>* message) {
  PageNumParseState st{session, 0, kPageNumNoErr, nullptr};
  // Other text types, or a maximum that is not positive, leave 0 and thereby switch the total
  // check off.
  if (info && info->textType == kTextTypeChapter && info->maxPageCount > 0) st.maxPageCount = info->maxPageCount;
  cf::Ref<cf::MutableArray> list;
  try {
    std::u16string s = text ? text->utf16() : std::u16string();
    std::vector<cf::Ref<cf::Array>> items;
    if (s.empty())
      PageNumSetError(&st, kPageNumEmptyErr, nullptr);
    else if (readItems(s, st, items) && mergeItems(st, items))
      list = cf::MutableArray::create(std::vector<cf::Ref<cf::Object>>(items.begin(), items.end()));
  } catch (const std::bad_alloc&) {
    // No list, and no error to report.
    st.errorCode = kPageNumNoErr;
    st.message = nullptr;
    list = nullptr;
  }
  if (errorCode) *errorCode = st.errorCode;
  if (message) *message = st.message;
  return list;
}

// An item whose ends are equal prints as one number, so "3-1,5-5" parses and comes back as
// "1-3,5".
cf::Ref<cf::String> PageNumListCreatePackagedString(const cf::Array* list) {
  if (PageNumListGetCount(list) == 0) return nullptr;
  std::string out;
  for (int64_t i = 0; i < list->count(); ++i) {
    const cf::Array* item = PageNumListGetItemAtIndex(list, i);
    int32_t first = PageNumItemGetFirstPage(item), last = PageNumItemGetLastPage(item);
    if (i) out += ",";
    out += std::to_string(first);
    if (first != last) out += "-" + std::to_string(last);
  }
  return cf::str(out);
}

cf::Ref<cf::String> PageNumListCreateExtendedString(const cf::Array* list, cf::Ref<cf::Array>* pageStrings,
                                                    int16_t* pageCount) {
  // Both results are cleared first, so the early return for an empty list leaves them defined.
  if (pageStrings) *pageStrings = nullptr;
  if (pageCount) *pageCount = 0;
  if (PageNumListGetCount(list) == 0) return nullptr;
  std::string out;
  auto pages = cf::MutableArray::create();
  for (int64_t i = 0; i < list->count(); ++i) {
    const cf::Array* item = PageNumListGetItemAtIndex(list, i);
    int32_t first = PageNumItemGetFirstPage(item), last = PageNumItemGetLastPage(item);
    // A list made elsewhere may hold anything: never walk more than the page limit allows.
    first = std::max(first, kPageNumLowest);
    // A malformed item reads as -1 for both ends; first is then raised to 1, last stays -1 and the
    // loop adds nothing.
    last = std::min(last, kPageNumHighest);
    for (int32_t p = first; p <= last; ++p) {
      std::string page = std::to_string(p);
      if (!out.empty()) out += ",";
      out += page;
      pages->append(cf::str(page));
    }
  }
  if (pageStrings) *pageStrings = pages;
  // A list that was not parsed here may repeat ranges and pass 32767 pages; the count then stops
  // at that value while the strings hold every page.
  if (pageCount) *pageCount = static_cast<int16_t>(std::min<int64_t>(pages->count(), INT16_MAX));
  return cf::str(out);
}

bool PageNumKeyFilterEx(UTF32Char c, const TextInfo* info, const cf::String* text, int64_t index) {
  if (!UnicodeKeyFilterWithTextInfo(c, info)) return false;
  std::u16string s = text ? text->utf16() : std::u16string();
  const int64_t n = static_cast<int64_t>(s.size());
  // Keeps the lookups and both scans below inside the text, whatever index the caller gives.
  index = std::clamp<int64_t>(index, 0, n);
  const bool separator = c == u',' || c == u'-';
  // A separator or a zero may not begin an item or a number: "0" is refused after "5," but
  // accepted after "1", giving "10".
  if (separator || c == u'0') {
    if (n == 0 || index == 0) return false;
    char16_t before = s[static_cast<size_t>(index - 1)];
    if (before == u',' || before == u'-') return false;
  }
  // A comma can only split a run of digits, never lengthen it, and in an empty text there are no
  // neighbours to count.
  if (c == u',' || n == 0) return true;

  // Counts the digits on both sides of the insertion point up to the nearest separator, which
  // together form the number being edited.
  int64_t left = 0;
  for (int64_t i = index - 1; i >= 0; --i) {
    char16_t u = s[static_cast<size_t>(i)];
    if (u == u',') break;
    if (u == u'-') {
      if (c == u'-') return false;  // one hyphen per item
      break;
    }
    if (isDigit(u)) ++left;
  }
  int64_t right = 0;
  for (int64_t i = index; i < n; ++i) {
    char16_t u = s[static_cast<size_t>(i)];
    if (u == u',' || u == u'-') break;
    if (isDigit(u)) ++right;
  }
  const int64_t typed = c >= u'0' && c <= u'9' ? 1 : 0;
  // Typing "5" into "1234" at index 3 gives 1 + 3 + 1 = 5 digits and is refused.
  if (typed + left + right <= kPageNumMaxDigits) return true;
  // A hyphen cuts the run in two, so an overlong run is accepted when its left part fits: in
  // "12345678" at index 4, left is 4 and the hyphen passes.
  return c == u'-' && left <= kPageNumMaxDigits;
}
