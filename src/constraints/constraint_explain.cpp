#include "constraints/constraint_explain.h"

#include <unordered_map>

#include "controls/control_table.h"

namespace {

struct Record {
  std::vector<ConstraintExplanation> entries;
  std::unordered_map<uint64_t, size_t> positions;  // (what, control, item) -> entry
};

std::unordered_map<const CTbl*, Record>& registry() {
  static std::unordered_map<const CTbl*, Record> r;
  return r;
}

const ConstraintReason* gCurrent = nullptr;
const CTbl* gTable = nullptr;

uint64_t slot(ConstraintExplanation::What what, int32_t id, int32_t item) {
  return (static_cast<uint64_t>(what) << 56) ^ (static_cast<uint64_t>(static_cast<uint32_t>(id)) << 24) ^
         static_cast<uint32_t>(item);
}

void add(const CTbl* table, ConstraintExplanation::What what, int32_t id, int32_t item, std::string key,
         std::string choice) {
  if (!table) table = gTable;
  if (!table || !gCurrent) return;
  Record& r = registry()[table];
  uint64_t s = slot(what, id, item);
  if (id == 0) s ^= std::hash<std::string>{}(key);
  if (r.positions.count(s)) return;
  r.positions.emplace(s, r.entries.size());
  ConstraintExplanation e;
  e.what = what;
  e.controlID = id;
  e.item = item;
  e.key = std::move(key);
  e.choice = std::move(choice);
  e.reason = *gCurrent;
  r.entries.push_back(std::move(e));
}

std::string keyOf(const PDEControlData* control) {
  cf::String* k = PDEControlDataKey(control);
  return k ? k->utf8() : std::string();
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
  auto it = registry().find(table);
  return it == registry().end() ? std::vector<ConstraintExplanation>{} : it->second.entries;
}

ConstraintReason CstExplainControl(const CTbl* table, int32_t controlID, int32_t item) {
  auto it = registry().find(table);
  if (it == registry().end()) return {};
  const Record& r = it->second;
  using What = ConstraintExplanation::What;
  // An item disabled for its own reason, else for the whole control's; the control itself: why
  // it is disabled, else why it changed.
  for (auto [what, at] : {std::pair{What::Disabled, item}, std::pair{What::Disabled, 0}, std::pair{What::Changed, 0}}) {
    if (item > 0 && what == What::Changed) break;
    auto p = r.positions.find(slot(what, controlID, at));
    if (p != r.positions.end()) return r.entries[p->second].reason;
  }
  return {};
}

cf::Ref<cf::String> CopyConstraintExplanationString(const CTbl* table, int32_t controlID, int32_t item) {
  ConstraintReason reason = CstExplainControl(table, controlID, item);
  if (reason.source == ConstraintReason::Source::None) return nullptr;
  return cf::str(reason.text());
}

void CstExplanationsClear(const CTbl* table) { registry().erase(table); }

namespace cst_detail {

const ConstraintReason* currentReason() { return gCurrent; }

ReasonScope::ReasonScope(const ConstraintReason* reason, const CTbl* table) : saved_(gCurrent), savedTable_(gTable) {
  gCurrent = reason;
  if (table) gTable = table;
}
ReasonScope::~ReasonScope() {
  gCurrent = saved_;
  gTable = savedTable_;
}

void noteDisabled(const CTbl* table, const PDEControlData* control, int32_t item, std::string choice) {
  if (!gCurrent || !control) return;
  add(table, ConstraintExplanation::What::Disabled, PDEControlDataID(control), item, keyOf(control), std::move(choice));
}

void noteChanged(const CTbl* table, const PDEControlData* control) {
  if (!gCurrent || !control) return;
  add(table, ConstraintExplanation::What::Changed, PDEControlDataID(control), 0, keyOf(control), {});
}

void noteTicketChanged(const CTbl* table, const std::string& key, const std::string& value) {
  if (!gCurrent) return;
  add(table, ConstraintExplanation::What::Changed, 0, 0, key, value);
}

void noteAnnotated(const CTbl* table, const std::string& text) {
  if (!gCurrent) return;
  add(table, ConstraintExplanation::What::Annotated, 0, 0, "hint", text);
}

void resetDisabled(const CTbl* table) {
  auto it = registry().find(table);
  if (it == registry().end()) return;
  Record kept;
  for (ConstraintExplanation& e : it->second.entries) {
    if (e.what != ConstraintExplanation::What::Changed) continue;
    uint64_t s = slot(e.what, e.controlID, e.item);
    if (e.controlID == 0) s ^= std::hash<std::string>{}(e.key);
    kept.positions.emplace(s, kept.entries.size());
    kept.entries.push_back(std::move(e));
  }
  it->second = std::move(kept);
}

}  // namespace cst_detail
