#include "constraints/constraint_explain.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "base/core_strings.h"
#include "controls/control_table.h"
#include "ppd/ppd_encoding.h"
#include "ppd/ppd_lookup.h"
#include "printcore/cups_ppd.h"
#include "text/message_format.h"

namespace {

using What = ConstraintExplanation::What;

// An entry keeps its reason by position: a rule or constraint that acts on many items stores its
// reason once.
struct Stored {
  What what;
  int32_t controlID;
  int32_t item;
  std::string key;  // ticket entries only; a control's key is read when copied out
  std::string choice;
  uint32_t reason;
};

// A reason as stored: a PPD constraint's row inline, anything else shared.
struct StoredReason {
  char row[4][41];
  std::shared_ptr<const ConstraintReason> other;

  explicit StoredReason(const ConstraintReason& r) {
    if (r.source != ConstraintReason::Source::PPDConstraint) {
      other = std::make_shared<const ConstraintReason>(r);
      return;
    }
    for (int i = 0; i < 4; ++i) {
      size_t n = std::min(r.pair[i].size(), sizeof row[i] - 1);
      std::memcpy(row[i], r.pair[i].data(), n);
      row[i][n] = '\0';
    }
  }
  ConstraintReason get() const {
    if (other) return *other;
    ConstraintReason r;
    r.source = ConstraintReason::Source::PPDConstraint;
    for (int i = 0; i < 4; ++i) r.pair[i] = row[i];
    return r;
  }
};

struct Record {
  const void* records = nullptr;  // the table's records when recorded: a new table at the same address has others
  std::vector<Stored> entries;
  std::vector<StoredReason> reasons;
  uint64_t reasonVersion = 0;  // of reasons.back()
  std::unordered_map<uint64_t, size_t> positions;  // (what, control, item) -> entry
};

std::unordered_map<const CTbl*, Record>& registry() {
  static std::unordered_map<const CTbl*, Record> r;
  return r;
}

// The table's record; what was kept for an earlier table at the same address is dropped.
Record* find(const CTbl* table) {
  auto it = registry().find(table);
  if (it == registry().end()) return nullptr;
  if (it->second.records != table->records.get()) {
    registry().erase(it);
    return nullptr;
  }
  return &it->second;
}

Record& get(const CTbl* table) {
  if (Record* r = find(table)) return *r;
  Record& r = registry()[table];
  r.records = table->records.get();
  return r;
}

const ConstraintReason* gCurrent = nullptr;
const CTbl* gTable = nullptr;
uint64_t gVersion = 0;  // changes with every scope, so a reused reason object counts as new

uint64_t slot(What what, int32_t id, int32_t item, const std::string& key) {
  uint64_t s = (static_cast<uint64_t>(what) << 56) ^ (static_cast<uint64_t>(static_cast<uint32_t>(id)) << 24) ^
               static_cast<uint32_t>(item);
  return id == 0 ? s ^ std::hash<std::string>{}(key) : s;
}

void add(const CTbl* table, What what, int32_t id, int32_t item, std::string key, std::string choice) {
  if (!table) table = gTable;
  if (!table || !gCurrent) return;
  Record& r = get(table);
  uint64_t s = slot(what, id, item, key);
  if (r.positions.count(s)) return;
  if (r.reasons.empty() || r.reasonVersion != gVersion) {
    r.reasons.emplace_back(*gCurrent);
    r.reasonVersion = gVersion;
  }
  r.positions.emplace(s, r.entries.size());
  r.entries.push_back(Stored{what, id, item, std::move(key), std::move(choice),
                             static_cast<uint32_t>(r.reasons.size() - 1)});
}

}  // namespace

std::string ConstraintReason::text() const {
  switch (source) {
    case Source::PPDConstraint: {
      std::string t = "PPD constraint";
      for (int i = 0; i < 4; i += 2) {
        t += " *" + pair[i];
        if (!pair[i + 1].empty()) t += " " + pair[i + 1];
      }
      return t;
    }
    case Source::Rule:
    case Source::CompiledRule: {
      std::string t = "rule " + std::to_string(rule);
      t += source == Source::Rule ? " of " + file : std::string(" of the pane's compiled-in table");
      if (!hint.empty()) t += " \"" + hint + "\"";
      return t;
    }
    case Source::None: break;
  }
  return {};
}

std::string ConstraintExplanation::line() const {
  std::string t = what == What::Disabled ? "disabled " : what == What::Changed ? "changed " : "annotated ";
  t += key.empty() ? "control " + std::to_string(controlID) : key;
  if (what == What::Disabled && item > 0) t += "/" + (choice.empty() ? "item " + std::to_string(item) : choice);
  if (what == What::Changed && !choice.empty() && controlID == 0) t += "=" + choice;
  if (what == What::Annotated && !choice.empty()) t += " \"" + choice + "\"";
  return t + ": " + reason.text();
}

std::vector<ConstraintExplanation> CstExplanationsCopy(const CTbl* table) {
  std::vector<ConstraintExplanation> out;
  const Record* rec = table ? find(table) : nullptr;
  if (!rec) return out;
  for (const Stored& s : rec->entries) {
    ConstraintExplanation e;
    e.what = s.what;
    e.controlID = s.controlID;
    e.item = s.item;
    e.key = s.key;
    if (s.controlID != 0)
      if (const cf::String* k = PDEControlDataKey(PDEControlDataGetByID(table, s.controlID))) e.key = k->utf8();
    e.choice = s.choice;
    e.reason = rec->reasons[s.reason].get();
    out.push_back(std::move(e));
  }
  return out;
}

ConstraintReason CstExplainControl(const CTbl* table, int32_t controlID, int32_t item) {
  const Record* rec = table ? find(table) : nullptr;
  if (!rec) return {};
  const Record& r = *rec;
  // An item disabled for its own reason, else for the whole control's; the control itself: why
  // it is disabled, else why it changed.
  for (auto [what, at] : {std::pair{What::Disabled, item}, std::pair{What::Disabled, 0}, std::pair{What::Changed, 0}}) {
    if (item > 0 && what == What::Changed) break;
    auto p = r.positions.find(slot(what, controlID, at, {}));
    if (p != r.positions.end()) return r.reasons[r.entries[p->second].reason].get();
  }
  return {};
}

cf::Ref<cf::String> CopyConstraintExplanationString(const CTbl* table, int32_t controlID, int32_t item) {
  ConstraintReason reason = CstExplainControl(table, controlID, item);
  if (reason.source == ConstraintReason::Source::None) return nullptr;
  return cf::str(reason.text());
}

namespace {

// A "Core" sentence; the English one when the bundle's table lacks the key (an older translation).
cf::Ref<cf::String> coreFormat(ZTSession* session, const char* key, const char* english) {
  cf::Ref<cf::String> format = ZTCopyCoreString(session, key);
  return format ? format : cf::str(english);
}

// The names the dialog shows for an option and one of its choices: a pane record's, as its menu
// shows them, else the PPD's translation texts, else the keywords.
std::pair<cf::Ref<cf::String>, cf::Ref<cf::String>> displayNames(const CTbl* table, ppd_file_t* ppd,
                                                                   const std::string& option,
                                                                   const std::string& choice) {
  cf::Ref<cf::String> optionText, choiceText;
  for (int32_t i = 0; i < PDEControlDataTblGetCount(table) && !(optionText && choiceText); ++i) {
    const PPDUIOption* o = PDEControlDataPPDInfo(PDEControlDataGetByIndex(table, i));
    if (!o || !o->keyword || o->keyword->utf8() != option) continue;
    if (!optionText && o->alias && o->alias->length() > 0) optionText = o->alias;
    for (const PPDUIChoice& c : o->choices)
      if (!choiceText && c.key && c.key->utf8() == choice && c.alias && c.alias->length() > 0) choiceText = c.alias;
  }
  if (ppd && !(optionText && choiceText))
    if (ppd_option_t* o = ppdFindOption(ppd, option.c_str())) {
      zt::TextEncoding encoding{};
      GetCFStringEncodingFromPPD(ppd, &encoding);
      auto decode = [&](const char* text) -> cf::Ref<cf::String> {
        if (!text || !*text) return nullptr;
        cf::Ref<cf::String> t = zt::decodePPDText(text, encoding, ppd->lang_version);
        return t && t->length() > 0 ? t : nullptr;
      };
      if (!optionText) optionText = decode(o->text);
      if (!choiceText && !choice.empty())
        if (ppd_choice_t* c = ppdFindChoice(o, choice.c_str())) choiceText = decode(c->text);
    }
  if (!optionText) optionText = cf::str(option);
  if (!choiceText) choiceText = cf::str(choice);
  return {optionText, choiceText};
}

cf::Ref<cf::String> displaySentence(const CTbl* table, ppd_file_t* ppd, ZTSession* session, int32_t controlID,
                                    const ConstraintReason& reason) {
  using Source = ConstraintReason::Source;
  if (reason.source == Source::None) return nullptr;
  if (reason.source != Source::PPDConstraint) {
    if (!reason.hint.empty()) return cf::str(reason.hint);
    return coreFormat(session, "ConstraintRuleReason", "Not available with the current settings.");
  }
  // The pair that is not the control's own is what keeps the choice from the user.
  const cf::String* key = PDEControlDataKey(PDEControlDataGetByID(table, controlID));
  int other = key && key->utf8() == reason.pair[2] ? 0 : 2;
  auto [optionText, choiceText] = displayNames(table, ppd, reason.pair[other], reason.pair[other + 1]);
  if (reason.pair[other + 1].empty()) {
    // No choice: any setting of the option other than none, off or false.
    ZTMessageArgument arg{optionText.get(), 0};
    return ZTCreateMessageWithFormat(
        coreFormat(session, "ConstraintPPDReasonAnyChoice", "Not available while %@ is in use.").get(), &arg, 1);
  }
  ZTMessageArgument args[2] = {{optionText.get(), 0}, {choiceText.get(), 0}};
  return ZTCreateMessageWithFormat(coreFormat(session, "ConstraintPPDReason", "Not available with %1$@: %2$@.").get(),
                                   args, 2);
}

}  // namespace

cf::Ref<cf::String> CopyConstraintExplanationDisplayString(const CTbl* table, ppd_file_t* ppd, ZTSession* session,
                                                           int32_t controlID, int32_t item) {
  ConstraintReason reason = CstExplainControl(table, controlID, item);
  if (reason.source == ConstraintReason::Source::None) {
    // A menu greyed out as a whole because its last choices were: the reason of one of them.
    for (const ConstraintExplanation& e : CstExplanationsCopy(table))
      if (e.controlID == controlID && e.what == ConstraintExplanation::What::Disabled && e.item > 0) {
        reason = e.reason;
        break;
      }
  }
  return displaySentence(table, ppd, session, controlID, reason);
}

void CstExplanationsClear(const CTbl* table) { registry().erase(table); }

namespace cst_detail {

const ConstraintReason* currentReason() { return gCurrent; }

ReasonScope::ReasonScope(const ConstraintReason* reason, const CTbl* table) : saved_(gCurrent), savedTable_(gTable) {
  gCurrent = reason;
  ++gVersion;
  if (table) gTable = table;
}
ReasonScope::~ReasonScope() {
  ++gVersion;
  gCurrent = saved_;
  gTable = savedTable_;
}

void noteDisabled(const CTbl* table, const PDEControlData* control, int32_t item, std::string choice) {
  if (!gCurrent || !control) return;
  add(table, What::Disabled, PDEControlDataID(control), item, {}, std::move(choice));
}

void noteChanged(const CTbl* table, const PDEControlData* control) {
  if (!gCurrent || !control) return;
  add(table, What::Changed, PDEControlDataID(control), 0, {}, {});
}

void noteTicketChanged(const CTbl* table, const std::string& key, const std::string& value) {
  if (!gCurrent) return;
  add(table, What::Changed, 0, 0, key, value);
}

void noteAnnotated(const CTbl* table, const std::string& text) {
  if (!gCurrent) return;
  add(table, What::Annotated, 0, 0, "hint", text);
}

void resetDisabled(const CTbl* table) {
  Record* rec = table ? find(table) : nullptr;
  if (!rec) return;
  // In place, so every pass of an update reuses the room the first one made.
  Record& r = *rec;
  std::vector<uint32_t> moved(r.reasons.size(), UINT32_MAX);  // old reason -> kept reason
  size_t entries = 0, reasons = 0;
  r.positions.clear();
  for (Stored& s : r.entries) {
    if (s.what != What::Changed) continue;
    uint32_t& at = moved[s.reason];
    if (at == UINT32_MAX) {
      at = static_cast<uint32_t>(reasons);
      if (reasons != s.reason) r.reasons[reasons] = std::move(r.reasons[s.reason]);
      ++reasons;
    }
    s.reason = at;
    r.positions.emplace(slot(s.what, s.controlID, s.item, s.key), entries);
    if (&r.entries[entries] != &s) r.entries[entries] = std::move(s);
    ++entries;
  }
  r.entries.erase(r.entries.begin() + static_cast<std::ptrdiff_t>(entries), r.entries.end());
  r.reasons.erase(r.reasons.begin() + static_cast<std::ptrdiff_t>(reasons), r.reasons.end());
  r.reasonVersion = 0;
}

void restartExplanations(const CTbl* table) {
  Record* rec = table ? find(table) : nullptr;
  if (!rec) return;
  rec->entries.clear();
  rec->reasons.clear();
  rec->positions.clear();
  rec->reasonVersion = 0;
}

}  // namespace cst_detail
