/*
 * Builds option records out of libcups data. setup() finds the option, lets keptChoices pick the
 * positions to keep, then turns each into a choice with key, alias and hidden flag while it works
 * out the default and current indexes; a PageSize record gets its paper dimensions last.
 * SetupPPDUIOption wraps it and turns a failed allocation inside it into a cleared record and
 * false. The tiny variant shares keptChoices and the marked-choice matching but copies raw bytes
 * into fixed fields. In both kinds numChoices has to follow the size of the choice vector, and
 * stored indexes are positions in the record.
 */
#include "ppd/ppd_option.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/core_strings.h"
#include "ppd/ppd_encoding.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_private.h"
#include "printcore/cups_ppd.h"
#include "sys/system.h"

namespace {

using zt::detail::convertedSetting;
using zt::detail::equalsIgnoringCase;
using zt::detail::startsWith;

bool endsWith(const char* s, const char* suffix) {
  size_t n = std::strlen(s), m = std::strlen(suffix);
  return n >= m && std::memcmp(s + n - m, suffix, m) == 0;
}

// Bounded copy into a fixed, zero-terminated field.
template <size_t N>
void copyField(char (&field)[N], const char* text, size_t maxChars) {
  // The shorter of maxChars and N - 1 wins, which leaves room for the terminator: a 50-byte text
  // with maxChars 41 and N = 42 is cut to 41 bytes. Null text gives an empty field.
  size_t n = text ? std::min(std::strlen(text), std::min(maxChars, N - 1)) : 0;
  if (n) std::memcpy(field, text, n);
  field[n] = '\0';
}

// libcups keeps choice counts as int; the record counts in 16 bits.
constexpr int kMaxRecordChoices = 32767;

// Positions of the option's choices a record keeps, in PPD order: all of them, or, for an option
// with more than a record can count, the first ones and the default and marked choices wherever
// they are (said in the log), so that the record's default and current choice stay right.
std::vector<int> keptChoices(const ppd_option_t* o, const ppd_choice_t* marked, bool skipCustomProfile) {
  std::vector<int> all;
  const int total = std::max(o->num_choices, 0);
  all.reserve(static_cast<size_t>(std::min(total, kMaxRecordChoices + 2)));
  int def = -1, mark = -1, counted = 0;
  for (int i = 0; i < total; ++i) {
    const ppd_choice_t& c = o->choices[i];
    // Skipped before it is counted or compared, so a default or mark on this choice leaves def or
    // mark at -1, which the test for late positions below can't pass.
    if (skipCustomProfile && !std::strcmp(c.choice, kPPDCustomProfileChoice)) continue;
    if (!std::strcmp(c.choice, o->defchoice)) def = i;
    if (marked && !std::strcmp(c.choice, marked->choice)) mark = i;
    // Counting goes on past the limit, because the default or marked choice may still follow and
    // the log needs the full number.
    if (++counted <= kMaxRecordChoices) all.push_back(i);
  }
  if (counted <= kMaxRecordChoices) return all;
  sys::log("PPD option %.40s has %d choices; only %d are kept", o->keyword, counted, kMaxRecordChoices);
  all.resize(static_cast<size_t>(kMaxRecordChoices));
  std::vector<int> late;
  for (int p : {def, mark})
    if (p > all.back() && std::find(late.begin(), late.end(), p) == late.end()) late.push_back(p);
  std::sort(late.begin(), late.end());
  // Room is made at the end of the leading run so that the total stays 32767. With 40000 choices,
  // the default at 35000 and the mark at 39000, positions 0 to 32764 stay and the two late ones
  // follow; being sorted and larger, they keep the list in PPD order.
  all.resize(all.size() - late.size());
  all.insert(all.end(), late.begin(), late.end());
  return all;
}

// How the PPD's display texts are read.
struct TextForm {
  zt::TextEncoding encoding;
  // Borrowed from the open PPD record, so a TextForm must not outlive it.
  const char* language;
  cf::Ref<cf::String> decode(const char* text) const { return zt::decodePPDText(text, encoding, language); }
};

cf::Ref<cf::String> choiceAlias(ZTSession* session, const cf::String* optionKey, const cf::String* choiceKey,
                                const ppd_choice_t& c, const TextForm& form) {
  // The device's own name for the choice wins over the PPD's display text, which is decoded only
  // when the convert dictionary has no entry.
  cf::String* device = convertedSetting(session, optionKey, choiceKey, 2);
  if (!device) return form.decode(c.text);
  if (!endsWith(c.choice, "_2nd")) return cf::Ref<cf::String>(device);
  // A "_2nd" choice gets the device name plus a suffix text from the core strings, which tells it
  // from its first variant; without that text the alias is null.
  cf::Ref<cf::String> suffix = ZTCopyCoreString(session, "2ndValueName");
  if (!suffix) return nullptr;
  return cf::String::create(device->utf8() + suffix->utf8());
}

// Asks the dictionary only for keywords that begin with "CustomMedia" (case matters). A missing
// entry counts as set up, so the choice stays visible.
bool isHiddenMedia(ZTSession* session, const cf::String* optionKey, const cf::String* choiceKey, const char* choice) {
  if (!startsWith(choice, "CustomMedia")) return false;
  cf::String* cst = convertedSetting(session, optionKey, choiceKey, 1);
  static const cf::Ref<cf::String> noSetting = cf::str("NoSetting");
  return equalsIgnoringCase(cst, noSetting.get());
}

bool setup(PPDUIOption* record, ppd_file_t* ppd, const char* keyword, ZTSession* session) {
  ppd_option_t* o = ppdFindOption(ppd, keyword);
  if (!o || o->num_choices < 1) return false;
  TextForm enc{};
  GetCFStringEncodingFromPPD(ppd, &enc.encoding);
  enc.language = ppd->lang_version;
  ClearPPDUIOption(record);
  const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, o->keyword);
  // From here on there are two numberings: i is a position in the PPD, index one in the record.
  // With "__Custom_Profile__", "A", "B" and default "B", i is 2 but defIndex becomes 1.
  const std::vector<int> kept = keptChoices(o, marked, true);
  record->choices.reserve(kept.size());
  record->keyword = cf::String::create(o->keyword);
  record->alias = enc.decode(o->text);
  record->conflicted = 0;
  int def = -1;
  zt::detail::MarkedChoiceIndex cur(marked ? marked->choice : nullptr);
  for (int i : kept) {
    const ppd_choice_t& c = o->choices[i];
    int index = static_cast<int>(record->choices.size());
    PPDUIChoice& rec = record->choices.emplace_back();
    rec.key = cf::String::create(c.choice);
    rec.owner = record;
    rec.alias = choiceAlias(session, record->keyword.get(), rec.key.get(), c, enc);
    rec.hidden = isHiddenMedia(session, record->keyword.get(), rec.key.get(), c.choice);
    if (!std::strcmp(c.choice, o->defchoice)) def = index;
    cur.offer(c.choice, index);
  }
  // The 16-bit casts can't overflow, since keptChoices returns at most 32767 positions.
  record->numChoices = static_cast<int16_t>(record->choices.size());
  // A default that is not among the kept choices, such as the skipped custom profile, falls back
  // to index 0; curIndex falls back to this default in turn.
  record->defIndex = static_cast<int16_t>(def < 0 ? 0 : def);
  record->curIndex = static_cast<int16_t>(cur.result(record->defIndex));
  // The result is ignored on purpose of the return value: a record whose sizes could not be paired
  // still counts as set up, only without paper data.
  if (!std::strcmp(keyword, "PageSize")) SetupPPDPageSize(record, ppd);
  return true;
}

}  // namespace

// Null arguments leave the record as it was; a failure after that check leaves it cleared, never
// half filled.
bool SetupPPDUIOption(PPDUIOption* record, ppd_file_t* ppd, const char* keyword, ZTSession* session) {
  if (!record || !ppd || !keyword) return false;
  try {
    if (setup(record, ppd, keyword, session)) return true;
  } catch (const std::bad_alloc&) {
  }
  ClearPPDUIOption(record);
  return false;
}

bool SetupPPDUIOptionWithCFKey(PPDUIOption* record, ppd_file_t* ppd, const cf::String* keyword,
                               ZTSession* session) {
  std::string key;
  // An overlong or null keyword returns before the record is touched, so its former contents
  // remain.
  if (!zt::detail::keywordToC(keyword, 40, key)) return false;
  return SetupPPDUIOption(record, ppd, key.c_str(), session);
}

PPDUIOption* CreatePPDUIOption(ppd_file_t* ppd, const char* keyword, ZTSession* session) {
  if (!ppd || !keyword) return nullptr;
  // Checked before the allocation so that an absent or empty option costs none; setup() looks the
  // option up again.
  ppd_option_t* o = ppdFindOption(ppd, keyword);
  if (!o || o->num_choices < 1) return nullptr;
  auto* record = new (std::nothrow) PPDUIOption;
  if (!record) return nullptr;
  if (!SetupPPDUIOption(record, ppd, keyword, session)) {
    delete record;
    return nullptr;
  }
  return record;
}

PPDUIOption* CreatePPDUIOptionWithCFKey(ppd_file_t* ppd, const cf::String* keyword, ZTSession* session) {
  std::string key;
  if (!zt::detail::keywordToC(keyword, 40, key)) return nullptr;
  return CreatePPDUIOption(ppd, key.c_str(), session);
}

// Only the texts, the choices and the count are reset. defIndex and curIndex keep their last
// values and mean nothing while numChoices is 0.
void ClearPPDUIOption(PPDUIOption* record) {
  if (!record) return;
  record->keyword.reset();
  record->alias.reset();
  record->choices.clear();
  record->choices.shrink_to_fit();
  record->numChoices = 0;
}

void DeletePPDUIOption(PPDUIOption* record) {
  if (!record) return;
  ClearPPDUIOption(record);
  delete record;
}

bool PPDUIOptionAppendItemsWithStrings(PPDUIOption* record, int32_t count, const cf::String* const* keys,
                                       const cf::String* const* aliases) {
  if (!record || count <= 0 || !keys) return true;
  try {
    for (int32_t i = 0; i < count; ++i) {
      const cf::String* key = keys[i];
      if (!key) continue;
      // Searches the growing record, so repeats within keys are dropped too: a record with "A"
      // given "B", null, "A", "B" gains just one "B". Growing the vector can move the choices, so
      // pointers to them taken earlier must not be used afterwards.
      bool present = std::any_of(record->choices.begin(), record->choices.end(),
                                 [&](const PPDUIChoice& c) { return c.key && c.key->equals(key->utf8()); });
      if (present) continue;
      // numChoices is 16 bits wide. Choices added before the limit was met stay in the record.
      if (record->choices.size() >= 32767) return false;
      PPDUIChoice& c = record->choices.emplace_back();
      c.key = cf::Ref<cf::String>(const_cast<cf::String*>(key));
      const cf::String* alias = aliases ? aliases[i] : nullptr;
      c.alias = alias ? cf::Ref<cf::String>(const_cast<cf::String*>(alias)) : cf::str("");
      c.owner = record;
      record->numChoices = static_cast<int16_t>(record->choices.size());
    }
  } catch (const std::bad_alloc&) {
    // The exception can come after the choice was added, for instance while its empty alias is
    // made, so the count is taken from the vector again.
    record->numChoices = static_cast<int16_t>(record->choices.size());
    return false;
  }
  return true;
}

bool SetupPPDPageSize(PPDUIOption* record, ppd_file_t* ppd) {
  static const cf::Ref<cf::String> pageSize = cf::str("PageSize");
  if (!record || !ppd || !equalsIgnoringCase(record->keyword.get(), pageSize.get())) return false;
  // Equal counts are what makes sizes[i] below a valid index for every choice.
  if (record->numChoices != ppd->num_sizes || static_cast<size_t>(record->numChoices) != record->choices.size())
    return false;
  try {
    for (int i = 0; i < record->numChoices; ++i) {
      PPDUIChoice& c = record->choices[static_cast<size_t>(i)];
      // Choice i goes with size i; should the PPD list its sizes in another order, the size of the
      // same name is taken so that a paper never gets another paper's dimensions.
      const ppd_size_t* size = &ppd->sizes[i];
      // With choices "A4", "Letter" and sizes "Letter", "A4", choice 0 does not match sizes[0] and
      // takes sizes[1].
      if (c.key && !c.key->equals(size->name)) {
        for (int j = 0; j < ppd->num_sizes; ++j)
          if (c.key->equals(ppd->sizes[j].name)) {
            size = &ppd->sizes[j];
            break;
          }
      }
      // An existing paper record is overwritten in place, so the pairing can be run again. The
      // dimensions are libcups values in points.
      if (!c.paperInfo) c.paperInfo = std::make_unique<PPDPaperInfo>();
      *c.paperInfo = {size->width, size->length, size->top, size->left, size->bottom, size->right};
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Unlike the full record this one keeps "__Custom_Profile__", so an index from one kind must not
// be used with the other. Texts stay in the PPD's own encoding, and an option with an empty
// keyword or text is refused.
bool SetupPPDUIOptionTiny(PPDUIOptionTiny* record, ppd_file_t* ppd, const char* keyword) {
  if (!record || !ppd || !keyword) return false;
  ppd_option_t* o = ppdFindOption(ppd, keyword);
  if (!o || o->num_choices < 1 || !o->keyword[0] || !o->text[0]) return false;
  const ppd_choice_t* marked = ppdFindMarkedChoice(ppd, o->keyword);
  std::vector<int> kept;
  // Everything that allocates is done here, before the keyword, text and indexes are written.
  try {
    kept = keptChoices(o, marked, false);
    record->choices.assign(kept.size(), PPDUIChoiceTiny{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  copyField(record->keyword, o->keyword, 41);
  copyField(record->text, o->text, 123);
  record->numChoices = static_cast<int16_t>(kept.size());
  zt::detail::MarkedChoiceIndex cur(marked ? marked->choice : nullptr);
  int def = -1;
  for (int i = 0; i < record->numChoices; ++i) {
    const ppd_choice_t& c = o->choices[kept[static_cast<size_t>(i)]];
    PPDUIChoiceTiny& t = record->choices[static_cast<size_t>(i)];
    copyField(t.key, c.choice, 41);
    copyField(t.text, c.text, 123);
    t.owner = record;
    // Default and mark are compared with the PPD's full keyword, not with the copy in t.key that
    // may have been cut.
    if (!std::strcmp(c.choice, o->defchoice)) def = i;
    cur.offer(c.choice, i);
  }
  record->defIndex = static_cast<int16_t>(def < 0 ? 0 : def);
  record->curIndex = static_cast<int16_t>(cur.result(record->defIndex));
  return true;
}

void ClearPPDUIOptionTiny(PPDUIOptionTiny* record) {
  if (!record) return;
  record->choices.clear();
  record->choices.shrink_to_fit();
  // No count may outlive its choices.
  record->numChoices = 0;
}
