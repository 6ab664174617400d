/*
 * Answers lookups on a PPDUIOption record and on the libcups PPD behind it. The record functions
 * combine two helpers: lastIndex finds a choice, and choiceAt turns an index into a choice or
 * null, so a miss (-1) ends as a null answer without further tests. Plain string pointers are
 * borrowed from the record and must not outlive its hold on them, while the functions returning a
 * cf::Ref hand the caller a reference of its own.
 */
#include "ppd/ppd_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "ppd/ppd_private.h"
#include "printcore/cups_ppd.h"

namespace {

using zt::detail::equalsIgnoringCase;

// Checks the index against both the stated count and the vector, as the two are separate: with
// numChoices 5 but 3 stored choices, index 3 gives null.
const PPDUIChoice* choiceAt(const PPDUIOption* r, int32_t index) {
  if (!r || index < 0 || index >= r->numChoices || static_cast<size_t>(index) >= r->choices.size()) return nullptr;
  return &r->choices[static_cast<size_t>(index)];
}

// Last choice (searching from the end) for which the predicate holds, or -1.
template <class Pred>
int32_t lastIndex(const PPDUIOption* r, Pred pred) {
  // Searching from the end makes the last duplicate win: among A, B, A, a search for A gives 2.
  if (!r) return -1;
  int32_t n = std::min<int32_t>(r->numChoices, static_cast<int32_t>(r->choices.size()));
  for (int32_t i = n - 1; i >= 0; --i)
    if (pred(r->choices[static_cast<size_t>(i)])) return i;
  return -1;
}

}  // namespace

cf::String* PPDUIOptionGetSelfKey(const PPDUIOption* r) { return r ? r->keyword.get() : nullptr; }
cf::String* PPDUIOptionGetSelfAlias(const PPDUIOption* r) { return r ? r->alias.get() : nullptr; }
int16_t PPDUIOptionGetItemCount(const PPDUIOption* r) { return r ? r->numChoices : 0; }
// The 0 for a null record looks the same as a default at the first choice.
int16_t PPDUIOptionGetDefaultIndex(const PPDUIOption* r) { return r ? r->defIndex : 0; }

cf::String* PPDUIOptionGetDefaultKey(const PPDUIOption* r) {
  const PPDUIChoice* c = r ? choiceAt(r, r->defIndex) : nullptr;
  return c ? c->key.get() : nullptr;
}

cf::String* PPDUIOptionGetDefaultAlias(const PPDUIOption* r) {
  const PPDUIChoice* c = r ? choiceAt(r, r->defIndex) : nullptr;
  return c ? c->alias.get() : nullptr;
}

cf::String* PPDUIOptionIndexToKey(const PPDUIOption* r, int32_t index) {
  const PPDUIChoice* c = choiceAt(r, index);
  return c ? c->key.get() : nullptr;
}

cf::String* PPDUIOptionIndexToAlias(const PPDUIOption* r, int32_t index) {
  const PPDUIChoice* c = choiceAt(r, index);
  return c ? c->alias.get() : nullptr;
}

int32_t PPDUIOptionKeyToIndex(const PPDUIOption* r, const cf::String* key) {
  if (!key) return -1;
  // Hidden choices are skipped here but not in PPDUIOptionKeyToAlias. With "A4" at 1 and a hidden
  // "A4" at 3, this gives 1, while the other answers with the alias of 3.
  return lastIndex(r, [&](const PPDUIChoice& c) { return !c.hidden && equalsIgnoringCase(c.key.get(), key); });
}

cf::String* PPDUIOptionKeyToAlias(const PPDUIOption* r, const cf::String* key) {
  if (!key) return nullptr;
  const PPDUIChoice* c = choiceAt(r, lastIndex(r, [&](const PPDUIChoice& c) { return equalsIgnoringCase(c.key.get(), key); }));
  return c ? c->alias.get() : nullptr;
}

namespace {

bool isKeywordOf(const PPDUIChoice* c, std::initializer_list<const char*> words) {
  if (!c || !c->key) return false;
  for (const char* w : words)
    if (strcasecmp(c->key->utf8().c_str(), w) == 0) return true;
  return false;
}
constexpr std::initializer_list<const char*> kOnKeywords = {"True", "On", "Yes"};
constexpr std::initializer_list<const char*> kOffKeywords = {"False", "Off", "No"};

}  // namespace

int32_t PPDUIOptionCheckBoxStateToIndex(const PPDUIOption* r, int32_t state) {
  const auto& words = state ? kOnKeywords : kOffKeywords;
  // Keywords go before position, since a PPD may list them in either order. For "True", "False"
  // the on state gives 0; for "None", "Staple", which match neither list, it falls back to 1.
  int32_t index = lastIndex(r, [&](const PPDUIChoice& c) { return isKeywordOf(&c, words); });
  return index >= 0 ? index : (state ? 1 : 0);
}

int32_t PPDUIOptionIndexToCheckBoxState(const PPDUIOption* r, int32_t index) {
  const PPDUIChoice* c = choiceAt(r, index);
  if (isKeywordOf(c, kOnKeywords)) return 1;
  if (isKeywordOf(c, kOffKeywords)) return 0;
  // Without a known keyword, each index above 0 counts as on. With "None", "Staple", "Punch",
  // index 2 gives state 1, which PPDUIOptionCheckBoxStateToIndex turns back into 1, not 2.
  return index > 0 ? 1 : 0;
}

cf::String* PPDUIOptionAliasToKey(const PPDUIOption* r, const cf::String* alias) {
  if (!alias) return nullptr;
  // Hidden choices count here too, and of two choices with the same alias the last one gives the
  // key.
  const PPDUIChoice* c =
      choiceAt(r, lastIndex(r, [&](const PPDUIChoice& c) { return equalsIgnoringCase(c.alias.get(), alias); }));
  return c ? c->key.get() : nullptr;
}

bool PPDPaperSizeFindAdjustedPMRect(const PPDUIOption* r, const pc::PMRect* rect, uint16_t /*orientation*/,
                                    cf::String** outKey) {
  static const cf::Ref<cf::String> pageSize = cf::str("PageSize");
  if (!r || !rect || !equalsIgnoringCase(r->keyword.get(), pageSize.get())) return false;
  // The absolute value accepts a rectangle with swapped edges: top 792 and bottom 0 give 792. The
  // comparison below is exact and ignores orientation, so 792 x 612 does not match a 612 x 792
  // paper.
  const float width = static_cast<float>(std::fabs(rect->right - rect->left));
  const float height = static_cast<float>(std::fabs(rect->bottom - rect->top));
  int32_t n = std::min<int32_t>(r->numChoices, static_cast<int32_t>(r->choices.size()));
  for (int32_t i = 0; i < n; ++i) {
    const PPDUIChoice& c = r->choices[static_cast<size_t>(i)];
    if (c.paperInfo && c.paperInfo->width == width && c.paperInfo->length == height) {
      // The first match wins here, unlike in lastIndex. The key is borrowed from the record, and
      // outKey stays untouched when nothing matches.
      if (outKey) *outKey = c.key.get();
      return true;
    }
  }
  return false;
}

void GetCFStringEncodingFromPPD(ppd_file_t* ppd, zt::TextEncoding* out) {
  if (!out) return;
  *out = zt::TextEncoding::MacRoman;
  if (!ppd) return;
  // libcups hands out every text as UTF-8: it names the encoding "UTF-8" after converting, and
  // leaves the entry empty for a file without one, whose texts it converted from ISO Latin-1.
  *out = ppd->lang_encoding ? zt::textEncodingFromPPDName(ppd->lang_encoding) : zt::TextEncoding::UTF8;
}

cf::Ref<cf::Array> CreatePPDConstraintsArray(ppd_file_t* ppd) {
  using zt::detail::asciiString;
  // Null means the PPD has no constraints; if each one is left out below, the result is an empty
  // array instead.
  if (!ppd || ppd->num_consts <= 0 || !ppd->consts) return nullptr;
  auto out = cf::MutableArray::create();
  for (int i = 0; i < ppd->num_consts; ++i) {
    const ppd_const_t& c = ppd->consts[i];
    cf::Ref<cf::String> o1 = asciiString(c.option1), c1 = asciiString(c.choice1), o2 = asciiString(c.option2),
                        c2 = asciiString(c.choice2);
    // A constraint naming a keyword that is not plain ASCII cannot match any control: left out.
    if (!o1 || !c1 || !o2 || !c2) continue;
    auto d = cf::MutableDictionary::create();
    d->set("option1", o1);
    d->set("choice1", c1);
    d->set("option2", o2);
    d->set("choice2", c2);
    out->append(d);
  }
  return out;
}

cf::Ref<cf::Dictionary> CreatePPDInstallableOptionDict(ppd_file_t* ppd) {
  using zt::detail::asciiString;
  if (!ppd || !ppd->groups) return nullptr;
  for (int g = 0; g < ppd->num_groups; ++g) {
    const ppd_group_t& group = ppd->groups[g];
    // The name must match exactly, and the first group that has it decides the result.
    if (std::strcmp(group.name, "InstallableOptions") != 0) continue;
    if (group.num_options <= 0 || !group.options) return nullptr;
    auto out = cf::MutableDictionary::create();
    for (int i = 0; i < group.num_options; ++i) {
      const ppd_option_t& o = group.options[i];
      ppd_choice_t* marked = ppdFindMarkedChoice(ppd, o.keyword);
      cf::Ref<cf::String> key = asciiString(o.keyword);
      // The choice currently marked in the PPD goes before the file's default: with "True" marked
      // and "False" as default, the entry is "True". The result therefore depends on the marks set
      // before the call.
      cf::Ref<cf::String> value = asciiString(marked ? marked->choice : o.defchoice);
      if (key && value) out->set(key.get(), value);
    }
    return out;
  }
  return nullptr;
}

cf::Ref<cf::String> PDECustomGetPPDDefaultItemByCStringKey(ppd_file_t* ppd, const char* keyword) {
  if (!ppd || !keyword) return nullptr;
  ppd_option_t* o = ppdFindOption(ppd, keyword);
  // Reads the default stored in the option, whatever choice is marked at the moment.
  return o ? zt::detail::asciiString(o->defchoice) : nullptr;
}

cf::Ref<cf::String> PDECustomGetPPDDefaultItem(ppd_file_t* ppd, const cf::String* keyword) {
  std::string key;
  if (!zt::detail::keywordToC(keyword, 41, key)) return nullptr;
  return PDECustomGetPPDDefaultItemByCStringKey(ppd, key.c_str());
}

cf::Ref<cf::String> CopyPPDDefaultItem(ZTSession* session, const cf::String* keyword) {
  return PDECustomGetPPDDefaultItem(zt::detail::sessionPPD(session), keyword);
}

cf::Ref<cf::String> PDECustomGetPPDAliasItem(const cf::String* keyword, const cf::String* choiceKey,
                                             ppd_file_t* ppd, ZTSession* session) {
  std::string key;
  if (!choiceKey || !zt::detail::keywordToC(keyword, 41, key)) return nullptr;
  // The record is a local built for this one lookup, so the alias is returned as a newly created
  // string, not as a borrowed pointer like the record functions give.
  PPDUIOption record;
  if (!SetupPPDUIOption(&record, ppd, key.c_str(), session)) return nullptr;
  for (int32_t i = 0; i < record.numChoices; ++i) {
    const PPDUIChoice& c = record.choices[static_cast<size_t>(i)];
    // The first match ends the search, even when it has no alias and the answer is null;
    // PPDUIOptionKeyToAlias takes the last match instead.
    if (equalsIgnoringCase(c.key.get(), choiceKey))
      return c.alias ? cf::String::create(c.alias->utf8()) : nullptr;
  }
  return nullptr;
}
