// Page-number text from outside input (typed or pasted into a field, or read back from a
// ticket): the parse, both text forms and the typing filter. A parsed list must be sorted, free
// of overlapping and touching ranges, within the page limits, and read back the same from its
// packaged form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/core_strings.h"
#include "base/session.h"
#include "cf/cf.h"
#include "cf/copy.h"
#include "text/page_list.h"

// The "Core" formats, so that every message is built; the harness has no bundle.
cf::Ref<cf::String> ZTCopyCoreString(ZTSession*, const char* key) {
  if (!key) return nullptr;
  std::string_view k = key;
  if (k == "PageNumRangeAlert") return cf::str("from %d to %d");
  if (k == "PageNumEmptyAlert") return cf::str("empty");
  if (k == "PageNumMaxItemAlert") return cf::str("at most %d");
  if (k == "PageNumDuplicateAlert") return cf::str("twice: %@");
  return nullptr;
}

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void checkList(const cf::Array* list, const TextInfo* info, ZTSession* session) {
  int32_t previousLast = -1;
  int64_t pages = 0;
  for (int64_t i = 0; i < PageNumListGetCount(list); ++i) {
    const cf::Array* item = PageNumListGetItemAtIndex(list, i);
    int32_t first = PageNumItemGetFirstPage(item), last = PageNumItemGetLastPage(item);
    check(first >= kPageNumLowest && first <= last && last <= kPageNumHighest);
    check(first > previousLast + 1);
    previousLast = last;
    pages += last - first + 1;
  }
  check(PageNumListGetCount(list) > 0);
  if (info && info->textType == kTextTypeChapter && info->maxPageCount > 0) check(pages <= info->maxPageCount);

  cf::Ref<cf::String> packaged = PageNumListCreatePackagedString(list);
  check(packaged != nullptr);
  int32_t code = 1;
  cf::Ref<cf::MutableArray> again = PageNumListCreate(packaged.get(), info, session, &code, nullptr);
  check(code == 0 && again && cf::equal(again.get(), list));

  cf::Ref<cf::Array> strings;
  int16_t count = 0;
  cf::Ref<cf::String> extended = PageNumListCreateExtendedString(list, &strings, &count);
  check(extended && strings && strings->count() == pages && count == pages);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Input: one byte choosing the rule (low nibble: text type, 0 for none; high nibble: the
  // maximum page count), then the text.
  if (size == 0) return 0;
  auto settings = cf::MutableDictionary::create();
  const int type = data[0] & 0x0F;
  settings->set("TextType", cf::str(kTextTypeTable[type < 14 ? type : 0].name));
  settings->set("MaxPageCount", cf::Number::create(static_cast<int32_t>(data[0] >> 4)));
  zt::TextInfoPtr info(type ? CreateTextInfoWithDictionary(settings.get()) : nullptr);
  cf::Ref<cf::String> text =
      cf::str(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  ZTSession session{};

  int32_t code = 1;
  cf::Ref<cf::String> message;
  cf::Ref<cf::MutableArray> list = PageNumListCreate(text.get(), info.get(), &session, &code, &message);
  check((list != nullptr) == (code == 0));
  check(code >= kPageNumDuplicateErr && code <= kPageNumNoErr);
  check((message != nullptr) == (code != 0));
  if (list) checkList(list.get(), info.get(), &session);

  // The typing filter at every position of the text, with each of the characters it holds.
  std::u16string units = text->utf16();
  for (size_t at = 0; at <= units.size() && at < 64; ++at)
    for (size_t k = 0; k < units.size() && k < 8; ++k) (void)PageNumKeyFilterEx(units[k], info.get(), text.get(), static_cast<int64_t>(at));
  return 0;
}
