// What matching rules do: value changes, grey-outs, hints and error alerts.
#include <cstring>
#include <string>

#include "base/key_table.h"
#include "constraints/constraint_actions.h"
#include "constraints/cst_condition.h"
#include "constraints/cst_table.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "core/alerts.h"
#include "core/core_context.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_option.h"
#include "ppd/ppd_writers.h"
#include "store/ticket.h"

namespace {

void disableRelated(CTbl* table, const KEYTABLE_UICST_PPD* row) {
  if (!row || !row->relatedIDs) return;
  for (int32_t i = 0; i < kRelatedIDMax; ++i) {
    int32_t id = row->relatedIDs->ids[i];
    if (id == 0) continue;
    if (PDEControlData* related = PDEControlDataGetByID(table, id)) PDEControlDataSetEnabled(related, false);
  }
}


// The first key-table row for the key whose control is in the table, and that control.
PDEControlData* controlOfRule(CTbl* controls, const char* key, const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                              const KEYTABLE_UICST_PPD** rowOut = nullptr) {
  if (!keyTable || key[0] == '\0') return nullptr;
  for (int32_t i = 0; i < keyCount && keyTable[i].key[0] != '\0'; ++i) {
    if (std::strncmp(keyTable[i].key, key, sizeof keyTable[i].key) != 0) continue;
    if (PDEControlData* c = PDEControlDataGetByID(controls, keyTable[i].controlID)) {
      if (rowOut) *rowOut = &keyTable[i];
      return c;
    }
  }
  return nullptr;
}

std::string field(const char (&text)[kCstFieldBytes]) { return std::string(text, strnlen(text, sizeof text)); }

cf::Ref<cf::String> ticketValue(ZTSession* session, const std::string& key) {
  cf::String* value = nullptr;
  if (PDECustomGetJobTicketPPDDict(session, cf::str(key).get(), &value) != 0 || !value) return nullptr;
  return cf::Ref<cf::String>(value);
}

int32_t enabledItems(PDEControlData* control, int32_t upTo) {
  int32_t items = PDEControlDataItemGetCount(control), enabled = 0;
  for (int32_t i = 1; i <= items && enabled < upTo; ++i)
    if (PDEControlDataItemIsEnabled(control, i)) ++enabled;
  return enabled;
}

// The first enabled item, or item 1 with the control disabled when none is enabled.
void selectFirstEnabled(PDEControlData* control) {
  int32_t items = PDEControlDataItemGetCount(control);
  for (int32_t i = 1; i <= items; ++i) {
    if (PDEControlDataItemIsEnabled(control, i)) {
      PDEControlDataSetIntValue(control, i, false);
      return;
    }
  }
  PDEControlDataSetIntValue(control, 1, false);
  PDEControlDataSetEnabled(control, false);
}

int32_t alertHint(ZTSession* session, int32_t id) {
  cf::Ref<cf::String> text = CopyConstraintHintString(session, id);
  if (!text) return 0;
  (void)MyShowSimpleAlertArgument(kZTAlertTypeCritical, text.get(), nullptr, session);
  return -1;
}

// What a matching rule does; the results of its VRCHG and HINT options.
int32_t dispatch(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                 ZTSession* session, HelpControlInfo* help) {
  switch (rule->instruction) {
    case M_OPE_VRCHG:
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

int32_t UpdateUIConstraintsSOLIDArgument(const _cstRecord* table, const KEYTABLE_UICST_PPD* keyTable,
                                         int32_t keyCount, CTbl* controls, ZTSession* session, HelpControlInfo* help) {
  if (!table) return 0;
  for (int32_t i = 0; const _cstRecord* rule = CstSolidWalkRule(table, i); ++i)
    if (bMatchConditionArgument(controls, rule, keyTable, keyCount, session))
      (void)dispatch(controls, rule, keyTable, keyCount, session, help);
  return 0;
}

int32_t UpdateUIConstraintsPLISTArgument(const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount, CTbl* controls,
                                         ZTSession* session, _ticketCacheNode** cacheHead, int32_t* cacheCount,
                                         HelpControlInfo* help, bool isUI) {
  const _cstTable* table = PDECoreGetCSTHelpTablePtrArgument(session, isUI);
  if (!table) return 0;
  int32_t result = 0;
  for (int32_t i = 0; const _cstRecord* rule = CstTableWalkRule(table, i); ++i) {
    if (!bMatchConditionWithPlistArgument(controls, rule, keyTable, keyCount, cacheHead, cacheCount, session, isUI))
      continue;
    if (int32_t r = dispatch(controls, rule, keyTable, keyCount, session, help)) result = r;
  }
  return result;
}

void vValueChangeWithNumberAndIdentEventArgument(PDEControlData* control, int32_t item, ZTSession* session) {
  PDEControlDataSetIntValue(control, item, false);
  PDECustomSetJobTicketWithArgument(control, session);
}

void vValueChangeWithNumberAndIdentCopyArgument(PDEControlData* control, const _cstRecord* rule, ZTSession* session) {
  uint32_t kind = PDEControlDataKind(control);
  if (kind != kCtlKindPopupButton && kind != kCtlKindRadioGroup && kind != kCtlKindCheckBox) return;
  cf::Ref<cf::String> value = ticketValue(session, field(rule->Object.FeatureItem));
  ppd_file_t* ppd = nullptr;
  if (value && GetPPDReference(session, &ppd) == 0 && ppd) {
    zt::PPDUIOptionPtr option(CreatePPDUIOption(ppd, field(rule->Object.FeatureName).c_str(), session));
    int32_t index = option ? PPDUIOptionKeyToIndex(option.get(), value.get()) : -1;
    if (index >= 0) {
      if (kind == kCtlKindCheckBox)
        PDEControlDataSetIntValue(control, index == 0 ? 0 : 1, false);
      else
        PDEControlDataSetIntValue(control, index, true);
    }
  }
  PDECustomSetJobTicketWithArgument(control, session);
}

void vValueChangeWithStringAndIncludeInThisPDE(CTbl* controls, const _cstRecord* rule, ZTSession* session) {
  std::string item = field(rule->Object.FeatureItem), name = field(rule->Object.FeatureName);
  if (item.empty()) return;
  cf::Ref<cf::String> value;
  if (rule->Object.wNextOp == IDENT_EVENT)
    value = cf::str(item);
  else if (rule->Object.wNextOp == IDENT_COPY)
    value = ticketValue(session, item);
  if (!value || name.empty()) return;
  int16_t count = PDEControlDataTblGetCount(controls);
  for (int16_t i = 0; i < count; ++i) {
    PDEControlData* r = PDEControlDataGetByIndex(controls, i);
    if (cf::String* k = PDEControlDataKey(r); k && k->equals(name)) {
      PDEControlDataSetPPDValueString(r, value.get());
      break;
    }
  }
  (void)PDECustomSetJobTicketPPDDict(session, cf::str(name).get(), value.get());
}

void vValueChangeArgument(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                          int32_t keyCount, ZTSession* session) {
  if (!rule) return;
  const _cstCondition& object = rule->Object;
  if (object.FeatureValue >= 0) {
    if (!keyTable) return;
    for (int32_t i = 0; i < keyCount && keyTable[i].key[0] != '\0'; ++i) {
      if (std::strncmp(keyTable[i].key, object.FeatureName, sizeof keyTable[i].key) != 0) continue;
      PDEControlData* control = PDEControlDataGetByID(controls, keyTable[i].controlID);
      if (!control) continue;
      if (object.wNextOp == IDENT_EVENT)
        vValueChangeWithNumberAndIdentEventArgument(control, object.FeatureValue, session);
      else if (object.wNextOp == IDENT_COPY)
        vValueChangeWithNumberAndIdentCopyArgument(control, rule, session);
    }
  } else if (object.FeatureValue == -1) {
    vValueChangeWithStringAndIncludeInThisPDE(controls, rule, session);
  }
}

int32_t vActOptionWithVRCHG(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                            int32_t keyCount, ZTSession* session) {
  int32_t result = 0;
  for (int32_t i = 0; rule && rule->lpOpt && i < rule->NumOpt; ++i) {
    const _cstOption& option = rule->lpOpt[i];
    if (option.instruction == O_OPE_ERMSG) {
      if (alertHint(session, option.id)) result = -1;
      continue;
    }
    const KEYTABLE_UICST_PPD* row = nullptr;
    PDEControlData* control = controlOfRule(controls, rule->Object.FeatureName, keyTable, keyCount, &row);
    if (!control || option.instruction != O_OPE_GOUT) continue;
    PDEControlDataSetEnabled(control, false);
    disableRelated(controls, row);
  }
  return result;
}

void vActOptionWithDPICOArgument(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                                 int32_t keyCount, ZTSession* session) {
  for (int32_t i = 0; rule && rule->lpOpt && i < rule->NumOpt; ++i) {
    PDEControlData* control = controlOfRule(controls, rule->Object.FeatureName, keyTable, keyCount);
    if (control && rule->lpOpt[i].instruction == O_OPE_GOUT)
      vActOptionWithDPICOdetailWithGrayoutArgument(controls, control, rule, keyTable, keyCount, session);
  }
}

void vActOptionWithDPICOdetailWithGrayoutArgument(CTbl* controls, PDEControlData* control, const _cstRecord* rule,
                                                  const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount,
                                                  ZTSession* session) {
  uint32_t kind = PDEControlDataKind(control);
  if (kind == kCtlKindPushButton) {
    PDEControlDataSetEnabled(control, false);
    return;
  }
  if (kind != kCtlKindPopupButton && kind != kCtlKindRadioGroup) return;
  int32_t item = rule->Change.FeatureValue;
  if (item < 0) {
    vDPICOdetailForPPDtypeArgument(controls, control, rule, keyTable, keyCount, session);
    return;
  }
  PDEControlDataItemSetEnabled(control, item, false);
  vDisableBody(control);
  if (PDEControlDataGetIntValue(control, false) == item) {
    selectFirstEnabled(control);
    PDECustomSetJobTicketWithArgument(control, session);
  }
}

void vDPICOdetailForPPDtypeArgument(CTbl* controls, PDEControlData* control, const _cstRecord* rule,
                                    const KEYTABLE_UICST_PPD* keyTable, int32_t keyCount, ZTSession* session) {
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0 || !ppd) return;
  std::string name = field(rule->Object.FeatureName), target = field(rule->Change.FeatureItem);
  zt::PPDUIOptionPtr option(CreatePPDUIOption(ppd, name.c_str(), session));
  if (!option) return;
  cf::Ref<cf::String> key = cf::str(name);
  bool keyConverted = MyTicketIsConvertedKey(session, key.get());
  for (int32_t i = 0; i < option->numChoices; ++i) {
    cf::String* keyword = option->choices[i].key.get();
    if (keyword && keyConverted)
      if (cf::String* c = MyTicketGetConvertedSetting(session, key.get(), keyword, kConvertModeCSTValue)) keyword = c;
    if (!keyword || !keyword->equals(target)) continue;
    PDEControlDataItemSetEnabled(control, i + 1, false);
    cf::Ref<cf::String> current = ticketValue(session, field(rule->Change.FeatureName));
    if (!current) return;
    if (current->equals(target)) {
      selectFirstEnabled(control);
      PDECustomSetJobTicketWithArgument(control, session);
    }
    int32_t enabled = enabledItems(control, 2);
    if (enabled == 1) {
      PDEControlDataSetEnabled(control, false);
      UIConstraintsPPDDisableRelatedControl(controls, control, keyTable, keyCount);
    } else if (enabled == 0) {
      PDEControlDataSetEnabled(control, false);
      PDEControlDataSetIntValue(control, 1, false);
    }
    if (!keyConverted) return;
  }
}

int32_t vActOptionWithHINTArgument(CTbl* controls, const _cstRecord* rule, const KEYTABLE_UICST_PPD* keyTable,
                                   int32_t keyCount, ZTSession* session, HelpControlInfo* help) {
  if (!help || !rule) return 0;
  std::string group = field(rule->Object.FeatureItem);
  if (group.empty()) group = "Main";
  bool applies = help->groupKey && help->groupKey->equals(group) && keyTable && keyCount > 0 &&
                 keyTable[0].key[0] != '\0' && PDEControlDataGetByID(controls, keyTable[0].controlID);
  if (!applies) return 0;
  int32_t result = 0;
  for (int32_t i = 0; rule->lpOpt && i < rule->NumOpt; ++i) {
    const _cstOption& option = rule->lpOpt[i];
    if (option.instruction == O_OPE_HINT) {
      if (cf::Ref<cf::String> text = CopyConstraintHintString(session, option.id))
        PDECoreCSTHelpDisplayArgument(text.get(), session, help);
    } else if (option.instruction == O_OPE_ERMSG) {
      if (alertHint(session, option.id)) result = -1;
    }
  }
  return result;
}
