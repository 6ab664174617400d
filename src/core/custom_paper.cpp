/*
 * Turns the "CustomPaper" section of the customisation file into a counted array of size limits,
 * and frees it again. The reader walks the "option" names in order and uses each name as a key
 * into the same section, so an entry's index is its place in that list. A missing name or limit
 * does not stop the run but leaves the entry's defaults, so callers must test an entry's name
 * before using it.
 */
#include "core/custom_paper.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <new>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "core/core_context.h"

namespace {

// Limits are written with a "." whatever the user's locale; a text without a leading number
// reads as 0.
void readDouble(const cf::Dictionary* d, const char* key, double* out) {
  auto* s = d->getAs<cf::String>(key);
  if (!s) return;
  const char* p = s->c_str();
  const char* end = p + s->utf8().size();
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  // std::from_chars takes no leading plus sign, so without this skip "+12.5" would read as 0.
  if (p < end && *p == '+') ++p;
  double v = 0;
  *out = std::from_chars(p, end, v).ec == std::errc() ? v : 0;
}

void readPriority(const cf::Dictionary* d, uint16_t* out) {
  auto* s = d->getAs<cf::String>("Priority");
  if (!s) return;
  // Clamped before the narrowing cast, which would otherwise wrap: "70000" gives 65535 and "-3"
  // gives 0.
  long v = std::strtol(s->c_str(), nullptr, 10);
  *out = static_cast<uint16_t>(v < 0 ? 0 : v > UINT16_MAX ? UINT16_MAX : v);
}

}  // namespace

int32_t CreateCustomPaperListArgument(ZTSession* session, CustomPaperList* list) {
  if (!list) return -1;
  cf::Ref<cf::Dictionary> section = MyPListCreateCustomInfoDictionary(nullptr, cf::str("CustomPaper").get(), session);
  // Emptied before the section is tested, so a failed call leaves no entries from an earlier one.
  list->count = 0;
  list->entries.reset();
  if (!section) return -1;
  auto* names = section->getAs<cf::Array>("option");
  int64_t n = names ? names->count() : 0;
  // The count is an int16_t, so names past the 32767th are dropped.
  if (n > std::numeric_limits<int16_t>::max()) n = std::numeric_limits<int16_t>::max();
  if (n > 0) {
    list->entries.reset(new (std::nothrow) CustomPaperEntry[static_cast<size_t>(n)]);
    if (!list->entries) return -1;
  }
  list->count = static_cast<int16_t>(n);
  for (int64_t i = 0; i < n; ++i) {
    CustomPaperEntry& e = list->entries[static_cast<size_t>(i)];
    auto* name = cf::dyn<cf::String>(names->at(i));
    // The empty entry keeps its slot, so later indexes still match "option".
    if (!name) continue;
    e.name = cf::String::create(name->utf8());
    auto* limits = section->getAs<cf::Dictionary>(name->utf8());
    if (!limits) continue;
    readDouble(limits, "MaxWidth", &e.maxWidth);
    readDouble(limits, "MinWidth", &e.minWidth);
    readDouble(limits, "MaxHeight", &e.maxHeight);
    readDouble(limits, "MinHeight", &e.minHeight);
    readPriority(limits, &e.priority);
  }
  return 0;
}

int32_t ClearCustomPaperListArgument(CustomPaperList* list) {
  if (!list) return 0;
  list->entries.reset();
  list->count = 0;
  return 0;
}
