// What matching rules do: value changes, grey-outs, hints and error alerts.
#include <cstring>
#include <string>

#include "base/key_table.h"
#include "constraints/constraint_actions.h"
#include "constraints/cst_condition.h"
#include "constraints/cst_table.h"
#include "constraints/constraint_explain.h"
#include "constraints/constraint_helpers.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "core/alerts.h"
#include "core/core_context.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_option.h"
#include "ppd/ppd_writers.h"
#include "store/ticket.h"

namespace {

using cst_detail::ticketValue;



// The first key-table row for the key whose control is in the table, and that control.
PDEControlData* controlOfRule(CTbl* controls, const char* key, const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                              const KEYTABLE_UICST_PPD** rowOut = nullptr) {
  // An empty key finds no row. The table ends at keyCount or at the first row with an empty key,
  // whichever comes first.
  if (!keyTable || key[0] == '\0') return nullptr;
  for (int32_t i = 0; i < keyCount && keyTable[i].key[0] != '\0'; ++i) {
    // The compare covers the whole key field, so a key that fills it without a terminator still
    // matches.
    if (std::strncmp(keyTable[i].key, key, sizeof keyTable[i].key) != 0) continue;
    // Several rows may carry one key. A row whose control is not in this table is passed over, and
    // rowOut is written only together with a control that was found.
    if (PDEControlData* c = PDEControlDataGetByID(controls, keyTable[i].controlID)) {
      if (rowOut) *rowOut = &keyTable[i];
      return c;
    }
  }
  return nullptr;
}

// A rule's text field may use all its bytes with no terminator, so the length is bounded by the
// field size and never taken with strlen.
std::string field(const char (&text)[kCstFieldBytes]) { return std::string(text, strnlen(text, sizeof text)); }

// Gives -1 once the alert has been asked for and 0 when the id has no text. How the alert itself
// ended does not change the result.
int32_t alertHint(ZTSession* session, int32_t id) {
  cf::Ref<cf::String> text = CopyConstraintHintString(session, id);
  if (!text) return 0;
  (void)MyShowSimpleAlertArgument(kZTAlertTypeCritical, text.get(), nullptr, session);
  return -1;
}

// The option's item-th choice (one-based) into the ticket; nothing when the PPD has no such choice.
void setTicketChoiceByItem(CTbl* controls, const std::string& key, int32_t item, ZTSession* session) {
  ppd_file_t* ppd = nullptr;
  if (key.empty() || GetPPDReference(session, &ppd) != 0 || !ppd) return;
  zt::PPDUIOptionPtr option(CreatePPDUIOption(ppd, key.c_str(), session));
  // Items count from 1 and choices from 0: with three choices, items 1 to 3 pass and item 3 reads
  // choices[2]. Item 0 or 4 leaves the ticket as it was.
  if (!option || item < 1 || item > option->numChoices) return;
  const cf::String* choice = option->choices[static_cast<size_t>(item - 1)].key.get();
  if (!choice) return;
  (void)PDECustomSetJobTicketPPDDict(session, cf::str(key).get(), choice);
  // No control carries this change, so it is reported by key and choice text instead of through
  // noteChanged.
  cst_detail::noteTicketChanged(controls, key, choice->utf8());
}

// Why a rule acts: where it comes from, and the first hint text among its options.
ConstraintReason ruleReason(ZTSession* session, const _cstRecord* rule, ConstraintReason::Source source,
                            std::string file, int32_t number) {
  ConstraintReason reason;
  reason.source = source;
  reason.file = std::move(file);
  reason.rule = number;
  // Stops at the first option that yields a non-empty text. When there is none the hint stays
  // empty, and the reason still names its source and rule number.
  for (int32_t i = 0; rule->lpOpt && i < rule->NumOpt && reason.hint.empty(); ++i) {
    // HINT_000 is the pane's own hint, not this rule's.
    if (rule->lpOpt[i].id == 0) continue;
    if (cf::Ref<cf::String> text = CopyConstraintHintString(session, rule->lpOpt[i].id)) reason.hint = text->utf8();
  }
  return reason;
}

// What a matching rule does; the results of its VRCHG and HINT options.
int32_t dispatch(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                 ZTSession* session, HelpControlInfo* help) {
  switch (rule->instruction) {
    case M_OPE_VRCHG:
      // The value change comes before the options, so the grey-outs below act on a control that
      // already shows the new value. A rule with no item text in Change skips this step but still
      // runs its options.
      if (rule->Change.FeatureItem[0] != '\0') vValueChangeArgument(controls, rule, keyTable, keyCount, session);
      return vActOptionWithVRCHG(controls, rule, keyTable, keyCount, session);
    case M_OPE_DPICO:
      vActOptionWithDPICOArgument(controls, rule, keyTable, keyCount, session);
      return 0;
    case M_OPE_HINT:
      return vActOptionWithHINTArgument(controls, rule, keyTable, keyCount, session, help);
    default:
      return 0;
  }
}

}  // namespace

// Applies the compiled rules in table order. Each rule is tested only after the earlier ones have
// acted, so a control changed by one rule can make a later one match or fail. The results of the
// rules are dropped and the function returns 0; the plist variant hands them on.
int32_t UpdateUIConstraintsSOLIDArgument(const _cstRecord* table, const KEYTABLE_UICST_PPD* keyTable,
                                         int32_t keyCount, CTbl* controls, ZTSession* session, HelpControlInfo* help) {
  if (!table) return 0;
  for (int32_t i = 0; const _cstRecord* rule = CstSolidWalkRule(table, i); ++i) {
    if (!bMatchConditionArgument(controls, rule, keyTable, keyCount, session)) continue;
    ConstraintReason reason = ruleReason(session, rule, ConstraintReason::Source::CompiledRule, {}, i);
    // The scope is given a pointer to reason. It is declared after reason and so destroyed before
    // it, which keeps that pointer valid for the whole dispatch.
    cst_detail::ReasonScope scope(&reason, controls);
    (void)dispatch(controls, rule, keyTable, keyCount, session, help);
  }
  return 0;
}

// Works like the compiled walk, but with rules from the table that isUI picks, conditions that go
// through the caller's ticket cache, and a result that reports alerts.
int32_t UpdateUIConstraintsPLISTArgument(const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount, CTbl* controls,
                                         ZTSession* session, _ticketCacheNode** cacheHead, int32_t* cacheCount,
                                         HelpControlInfo* help, bool isUI) {
  const _cstTable* table = PDECoreGetCSTHelpTablePtrArgument(session, isUI);
  if (!table) return 0;
  int32_t result = 0;
  std::string file;
  for (int32_t i = 0; const _cstRecord* rule = CstTableWalkRule(table, i); ++i) {
    if (!bMatchConditionWithPlistArgument(controls, rule, keyTable, keyCount, cacheHead, cacheCount, session, isUI))
      continue;
    // The path is looked up at the first match, so a pass in which no rule matches does not ask
    // for it. Later matches reuse the text.
    if (file.empty()) {
      cf::Ref<cf::String> path = isUI ? PDECoreCopyUICSTPlistPathString() : PDECoreCopyCSTPlistPathString();
      file = path ? path->utf8() : std::string("the rule file");
    }
    // RecordSource is indexed by the same i as the walk, so the number reported belongs to the
    // rule that matched.
    ConstraintReason reason = ruleReason(session, rule, ConstraintReason::Source::Rule, file, table->RecordSource[i]);
    cst_detail::ReasonScope scope(&reason, controls);
    // The last non-zero result wins. A later rule that returns 0 does not wipe out an earlier -1.
    if (int32_t r = dispatch(controls, rule, keyTable, keyCount, session, help)) result = r;
  }
  return result;
}

void vValueChangeWithNumberAndIdentEventArgument(PDEControlData* control, int32_t item, ZTSession* session) {
  uint32_t kind = PDEControlDataKind(control);
  // An item the menu does not have would deselect it while the ticket keeps the old value.
  if ((kind == kCtlKindPopupButton || kind == kCtlKindRadioGroup) &&
      (item < 1 || item > PDEControlDataItemGetCount(control)))
    return;
  // The ticket call below receives the control and no item number, so the control has to hold the
  // new value first.
  PDEControlDataSetIntValue(control, item, false);
  cst_detail::noteChanged(nullptr, control);
  PDECustomSetJobTicketWithArgument(control, session);
}

// Takes the value of the ticket setting named in Object.FeatureItem, finds it among the choices of
// the PPD option Object.FeatureName, and selects that choice in the control. Control kinds other
// than pop-up, radio group and check box return early, with no ticket write.
void vValueChangeWithNumberAndIdentCopyArgument(PDEControlData* control, const _cstRecord* rule, ZTSession* session) {
  uint32_t kind = PDEControlDataKind(control);
  if (kind != kCtlKindPopupButton && kind != kCtlKindRadioGroup && kind != kCtlKindCheckBox) return;
  cf::Ref<cf::String> value = ticketValue(session, field(rule->Object.FeatureItem));
  ppd_file_t* ppd = nullptr;
  if (value && GetPPDReference(session, &ppd) == 0 && ppd) {
    zt::PPDUIOptionPtr option(CreatePPDUIOption(ppd, field(rule->Object.FeatureName).c_str(), session));
    // -1 stands both for an option that could not be made and for a value that is not one of its
    // choices; in both cases the control keeps its value.
    int32_t index = option ? PPDUIOptionKeyToIndex(option.get(), value.get()) : -1;
    if (index >= 0) {
      // A check box has states rather than a list, so the choice index is translated first. A menu
      // or radio group takes the index itself, with the last argument true where one-based item
      // numbers are set with false.
      if (kind == kCtlKindCheckBox)
        PDEControlDataSetIntValue(control, PPDUIOptionIndexToCheckBoxState(option.get(), index), false);
      else
        PDEControlDataSetIntValue(control, index, true);
      cst_detail::noteChanged(nullptr, control);
    }
  }
  // This runs even when no choice was found; the ticket is then written from the control with the
  // value it already had.
  PDECustomSetJobTicketWithArgument(control, session);
}

void vValueChangeWithStringAndIncludeInThisPDE(CTbl* controls, const _cstRecord* rule, ZTSession* session) {
  std::string item = field(rule->Object.FeatureItem), name = field(rule->Object.FeatureName);
  if (item.empty()) return;
  cf::Ref<cf::String> value;
  // With IDENT_EVENT the item text is itself the new value. With IDENT_COPY it names another
  // ticket setting whose value is taken. Any other operation leaves value null, and the function
  // ends below without a change.
  if (rule->Object.wNextOp == IDENT_EVENT)
    value = cf::str(item);
  else if (rule->Object.wNextOp == IDENT_COPY)
    value = ticketValue(session, item);
  if (!value || name.empty()) return;
  bool shown = false;
  int16_t count = PDEControlDataTblGetCount(controls);
  for (int16_t i = 0; i < count; ++i) {
    PDEControlData* r = PDEControlDataGetByIndex(controls, i);
    // Only the first control with this key is updated. The ticket is written afterwards whether or
    // not a control was found.
    if (cf::String* k = PDEControlDataKey(r); k && k->equals(name)) {
      PDEControlDataSetPPDValueString(r, value.get());
      cst_detail::noteChanged(controls, r);
      shown = true;
      break;
    }
  }
  (void)PDECustomSetJobTicketPPDDict(session, cf::str(name).get(), value.get());
  // When a control was updated, noteChanged has already reported the change; this covers the case
  // with no control, so that each change is noted once.
  if (!shown) cst_detail::noteTicketChanged(controls, name, value->utf8());
}

// FeatureValue picks the path: 0 or more is an item number for controls found through the key
// table, -1 means the item text counts, and anything lower does nothing.
void vValueChangeArgument(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                          int32_t keyCount, ZTSession* session) {
  if (!rule) return;
  const _cstCondition& object = rule->Object;
  if (object.FeatureValue >= 0) {
    bool shown = false;
    // Unlike controlOfRule, this does not stop at the first hit: every row with the key whose
    // control is in the table gets the change.
    for (int32_t i = 0; keyTable && i < keyCount && keyTable[i].key[0] != '\0'; ++i) {
      if (std::strncmp(keyTable[i].key, object.FeatureName, sizeof keyTable[i].key) != 0) continue;
      PDEControlData* control = PDEControlDataGetByID(controls, keyTable[i].controlID);
      if (!control) continue;
      // Set as soon as a control exists, even if the change itself is refused for being out of
      // range, so the direct ticket write below does not step in with the refused number.
      shown = true;
      if (object.wNextOp == IDENT_EVENT)
        vValueChangeWithNumberAndIdentEventArgument(control, object.FeatureValue, session);
      else if (object.wNextOp == IDENT_COPY)
        vValueChangeWithNumberAndIdentCopyArgument(control, rule, session);
    }
    // No control of this pane shows the key: the item number names the PPD choice, which goes
    // to the ticket directly, so the setting still reaches the job.
    if (!shown && object.wNextOp == IDENT_EVENT) setTicketChoiceByItem(controls, field(object.FeatureName), object.FeatureValue, session);
  } else if (object.FeatureValue == -1) {
    vValueChangeWithStringAndIncludeInThisPDE(controls, rule, session);
  }
}

// Runs the rule's options in order. An error message option shows its alert, a grey-out option
// disables the control, and other options are skipped. The result is -1 if at least one alert had
// a text, whatever the options after it do.
int32_t vActOptionWithVRCHG(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                            int32_t keyCount, ZTSession* session) {
  int32_t result = 0;
  for (int32_t i = 0; rule && rule->lpOpt && i < rule->NumOpt; ++i) {
    const _cstOption& option = rule->lpOpt[i];
    if (option.instruction == O_OPE_ERMSG) {
      if (alertHint(session, option.id)) result = -1;
      continue;
    }
    // The row is needed as well as the control, because disableRelated works from the key-table
    // row.
    const KEYTABLE_UICST_PPD* row = nullptr;
    PDEControlData* control = controlOfRule(controls, rule->Object.FeatureName, keyTable, keyCount, &row);
    if (!control || option.instruction != O_OPE_GOUT) continue;
    cst_detail::disableControl(controls, control);
    cst_detail::disableRelated(controls, row);
  }
  return result;
}

// Each grey-out option triggers the detail step once. The item to grey comes from the rule's
// Change part, not from the option.
void vActOptionWithDPICOArgument(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                                 int32_t keyCount, ZTSession* session) {
  for (int32_t i = 0; rule && rule->lpOpt && i < rule->NumOpt; ++i) {
    PDEControlData* control = controlOfRule(controls, rule->Object.FeatureName, keyTable, keyCount);
    if (control && rule->lpOpt[i].instruction == O_OPE_GOUT)
      vActOptionWithDPICOdetailWithGrayoutArgument(controls, control, rule, keyTable, keyCount, session);
  }
}

// A push button is disabled as a whole. A pop-up or radio group loses one item, given by number in
// Change.FeatureValue or, when that is negative, by the text in Change.FeatureItem. Other kinds
// are left alone.
void vActOptionWithDPICOdetailWithGrayoutArgument(CTbl* controls, PDEControlData* control, const _cstRecord* rule,
                                                  const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                                                  ZTSession* session) {
  uint32_t kind = PDEControlDataKind(control);
  if (kind == kCtlKindPushButton) {
    cst_detail::disableControl(controls, control);
    return;
  }
  if (kind != kCtlKindPopupButton && kind != kCtlKindRadioGroup) return;
  int32_t item = rule->Change.FeatureValue;
  if (item < 0) {
    vDPICOdetailForPPDtypeArgument(controls, control, rule, keyTable, keyCount, session);
    return;
  }
  cst_detail::disableItem(controls, control, item);
  vDisableBody(control);
  // A greyed item must not stay selected. If item 3 is greyed while 3 is the current value, the
  // selection moves to an enabled item and the ticket is rewritten to agree. If 2 is current,
  // neither changes.
  if (PDEControlDataGetIntValue(control, false) == item) {
    (void)cst_detail::selectFirstEnabled(controls, control);
    PDECustomSetJobTicketWithArgument(control, session);
  }
}

// Finds the choice by its text, greys the item at the same position, moves the selection off it
// when needed, and disables the whole control once fewer than two items remain enabled.
void vDPICOdetailForPPDtypeArgument(CTbl* controls, PDEControlData* control, const _cstRecord* rule,
                                    const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount, ZTSession* session) {
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0 || !ppd) return;
  std::string name = field(rule->Object.FeatureName), target = field(rule->Change.FeatureItem);
  // The control's own option record when it is the rule's option; else one made for the rule.
  zt::PPDUIOptionPtr made;
  // option only borrows its record, either from the control or from made. made is declared outside
  // the block so that a record built here lives until the function returns.
  const PPDUIOption* option = control->ppdInfo.get();
  if (!option || !option->keyword || !option->keyword->equals(name)) {
    made.reset(CreatePPDUIOption(ppd, name.c_str(), session));
    option = made.get();
  }
  if (!option) return;
  cf::Ref<cf::String> key = cf::str(name);
  // For a converted key the rule's text is in converted form, so each choice is converted before
  // it is compared. A choice without a conversion is compared as it stands.
  bool keyConverted = MyTicketIsConvertedKey(session, key.get());
  for (int32_t i = 0; i < option->numChoices; ++i) {
    cf::String* keyword = option->choices[i].key.get();
    if (keyword && keyConverted)
      if (cf::String* c = MyTicketGetConvertedSetting(session, key.get(), keyword, kConvertModeCSTValue)) keyword = c;
    if (!keyword || !keyword->equals(target)) continue;
    // Choices count from 0 and items from 1, so the choice at i = 2 greys item 3. The text passed
    // along is the choice's own key, not its converted form.
    cst_detail::disableItem(controls, control, i + 1, option->choices[i].key ? option->choices[i].key->utf8() : "");
    cf::Ref<cf::String> current = ticketValue(session, field(rule->Change.FeatureName));
    // Without a current value the item stays greyed, but the selection and the count of enabled
    // items are not looked at.
    if (!current) return;
    if (current->equals(target)) {
      (void)cst_detail::selectFirstEnabled(controls, control);
      PDECustomSetJobTicketWithArgument(control, session);
    }
    // The code below needs to tell apart only none, one, and more than one enabled item.
    int32_t enabled = cst_detail::enabledItems(control, 2);
    // One enabled item leaves nothing to choose, so the control is disabled and its related
    // controls follow.
    if (enabled == 1) {
      cst_detail::disableControl(controls, control);
      UIConstraintsPPDDisableRelatedControl(controls, control, keyTable, keyCount);
    } else if (enabled == 0) {
      // With no enabled item left the control is disabled and set to item 1, so that it has a
      // defined value.
      cst_detail::disableControl(controls, control);
      PDEControlDataSetIntValue(control, 1, false);
    }
    // Without conversion one choice carries the target text and the work is done. With conversion
    // several choices may map to the same text, so the loop goes on and greys each of them.
    if (!keyConverted) return;
  }
}

int32_t vActOptionWithHINTArgument(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                                   int32_t keyCount, ZTSession* session, HelpControlInfo* help) {
  if (!help || !rule) return 0;
  std::string group = field(rule->Object.FeatureItem);
  // A rule that names no group belongs to the group "Main".
  if (group.empty()) group = "Main";
  // The help pane must show the rule's group, and the control of the first key-table row must be
  // in this table. That one row stands for the whole pane; later rows are not tried.
  bool applies = help->groupKey && help->groupKey->equals(group) && keyTable && keyCount > 0 &&
                 keyTable[0].key[0] != '\0' && PDEControlDataGetByID(controls, keyTable[0].controlID);
  if (!applies) return 0;
  int32_t result = 0;
  for (int32_t i = 0; rule->lpOpt && i < rule->NumOpt; ++i) {
    const _cstOption& option = rule->lpOpt[i];
    if (option.instruction == O_OPE_HINT) {
      // An option without a text is passed over and does not affect the result; only an alert sets
      // it to -1.
      if (cf::Ref<cf::String> text = CopyConstraintHintString(session, option.id)) {
        PDECoreCSTHelpDisplayArgument(text.get(), session, help);
        cst_detail::noteAnnotated(controls, text->utf8());
      }
    } else if (option.instruction == O_OPE_ERMSG) {
      if (alertHint(session, option.id)) result = -1;
    }
  }
  return result;
}
