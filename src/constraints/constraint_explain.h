// Why a constraint update disabled, changed or annotated a control or one of its items.
//
// Every constraint update of a pane records, for its control table, the reason of each thing it
// did: the rule (its file, its position in the file's "CST" array and its hint text) or the PPD
// constraint (its two option/choice pairs, as the PPD writes them). The reset at the start of a
// pass drops what the previous pass disabled; changes stay until CstExplanationsClear, which a
// full update calls first. Main thread only, like the passes.
//
// For the hint area: when the user points at or picks a disabled item, show
// CopyConstraintExplanationDisplayString(...) with PDECoreCSTHelpDisplayArgument; the reason's
// text() and CopyConstraintExplanationString are the developer's wording, for tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cf/string.h"

struct CTbl;
struct PDEControlData;
struct ZTSession;
struct ppd_file_s;
typedef struct ppd_file_s ppd_file_t;

struct ConstraintReason {
  enum class Source : uint8_t { None, PPDConstraint, Rule, CompiledRule };
  Source source = Source::None;
  // PPD constraint: option1, choice1, option2, choice2 as the PPD gives them.
  std::string pair[4];
  // Rules: the rule file ("" for compiled-in rules), the rule's position and its hint text.
  std::string file;
  int32_t rule = -1;
  std::string hint;

  // "PPD constraint *Staple True *MediaType Transparency", "rule 12 of FILE \"hint\"".
  std::string text() const;
};

struct ConstraintExplanation {
  enum class What : uint8_t { Disabled, Changed, Annotated };
  What what = What::Disabled;
  int32_t controlID = 0;  // 0: a ticket key no control of the pane shows
  int32_t item = 0;       // one-based item; 0: the whole control
  std::string key;        // the control's key, or the ticket key
  std::string choice;     // the item's choice keyword, or the value set
  ConstraintReason reason;

  // "disabled Staple/True: PPD constraint ...", "changed ZTDuplex: rule 12 of ...".
  std::string line() const;
};

// What the last update recorded for the table, in the order it happened.
std::vector<ConstraintExplanation> CstExplanationsCopy(const CTbl* table);
// Why an item is disabled (its own reason, else the whole control's); for item 0 why the control
// is disabled, else why it changed. Source::None when the last update left it alone.
ConstraintReason CstExplainControl(const CTbl* table, int32_t controlID, int32_t item);
// The reason as a text for the hint area; null when there is none.
cf::Ref<cf::String> CopyConstraintExplanationString(const CTbl* table, int32_t controlID, int32_t item);
// The reason as a sentence for the people who print, from the "Core" strings: a PPD constraint
// names the other option and choice by the texts the dialog shows for them (the pane's menus, else
// the PPD's own); a rule gives its hint text, else a general sentence. A control greyed out as a
// whole without a reason of its own gives the reason of its first disabled item. Null when there
// is none.
cf::Ref<cf::String> CopyConstraintExplanationDisplayString(const CTbl* table, ppd_file_t* ppd, ZTSession* session,
                                                           int32_t controlID, int32_t item);
// Forgets everything recorded for the table (before a full update, and when the table goes).
void CstExplanationsClear(const CTbl* table);

namespace cst_detail {

// The reason actions record while it is set; null outside a rule or constraint.
const ConstraintReason* currentReason();
// Sets the reason (and the table notes without a table go to) for the length of a scope.
class ReasonScope {
 public:
  explicit ReasonScope(const ConstraintReason* reason, const CTbl* table = nullptr);
  ~ReasonScope();
  ReasonScope(const ReasonScope&) = delete;
  ReasonScope& operator=(const ReasonScope&) = delete;

 private:
  const ConstraintReason* saved_;
  const CTbl* savedTable_;
};

// Recording, with the current reason; nothing without one. The first reason for a thing stays.
void noteDisabled(const CTbl* table, const PDEControlData* control, int32_t item, std::string choice = {});
void noteChanged(const CTbl* table, const PDEControlData* control);
void noteTicketChanged(const CTbl* table, const std::string& key, const std::string& value);
void noteAnnotated(const CTbl* table, const std::string& text);
// The reset: drops what was disabled or annotated, keeps changes.
void resetDisabled(const CTbl* table);
// The reason as a sentence for the people who print, from the "Core" strings: a PPD constraint
// names the other option and choice by the texts the dialog shows for them (the pane's menus, else
// the PPD's own); a rule gives its hint text, else a general sentence. A control greyed out as a
// whole without a reason of its own gives the reason of its first disabled item. Null when there
// is none.
cf::Ref<cf::String> CopyConstraintExplanationDisplayString(const CTbl* table, ppd_file_t* ppd, ZTSession* session,
                                                           int32_t controlID, int32_t item);
// Forgets everything recorded for the table but keeps the room, for an update that records again
// at once.
void restartExplanations(const CTbl* table);

}  // namespace cst_detail
