// The PPD's constraint list, pane lists, constraining one control and the value check for panes.
#include "constraints/ppd_constraints.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/key_table.h"
#include "constraints/constraint_actions.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_option.h"
#include "ppd/ppd_writers.h"
#include "printcore/cups_ppd.h"
#include "store/ticket.h"

static_assert(sizeof(ppd_const_t) == sizeof(PPDCstRow), "a pane row has the PPD record's layout");

namespace {

void copyField(char (&to)[41], const char* from) {
  std::strncpy(to, from, sizeof to - 1);
  to[sizeof to - 1] = '\0';
}

void copyRow(PPDCstRow& to, const ppd_const_t& from) {
  copyField(to[kPPDCstOption1], from.option1);
  copyField(to[kPPDCstChoice1], from.choice1);
  copyField(to[kPPDCstOption2], from.option2);
  copyField(to[kPPDCstChoice2], from.choice2);
}

bool namesKey(const KEYTABLE_UICST_PPD* keyTable, const char* option) {
  for (const KEYTABLE_UICST_PPD* k = keyTable; k->key[0] != '\0'; ++k)
    if (std::strncmp(k->key, option, sizeof k->key) == 0) return true;
  return false;
}

bool isChoiceControl(uint32_t kind) {
  return kind == kCtlKindPopupButton || kind == kCtlKindRadioGroup || kind == kCtlKindDataBrowser;
}

// A choice keyword as the constraint rows name it: through the convert dictionary when the key
// has converted values.
std::string converted(ZTSession* session, const cf::String* key, const cf::String* keyword, bool keyConverted) {
  if (!keyword) return {};
  if (keyConverted)
    if (cf::String* c = MyTicketGetConvertedSetting(session, key, keyword, kConvertModeCSTValue)) return c->utf8();
  return keyword->utf8();
}

// Selects the first enabled item; with none, item 1 and the control disabled.
void selectFirstEnabledItem(PDEControlData* control) {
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

}  // namespace

int32_t UIConstraintsPPDInitializeArgument(ppd_file_t* ppd, UIConstraintsList* list) {
  if (!ppd || !list) return -50;
  list->iNumOfUIConstraints = 0;
  list->ppdConstT = nullptr;
  if (ppd->num_consts <= 0 || !ppd->consts) return 0;
  auto* copy = new (std::nothrow) ppd_const_t[static_cast<size_t>(ppd->num_consts)];
  if (!copy) return 0;
  for (int i = 0; i < ppd->num_consts; ++i) {
    std::memset(&copy[i], 0, sizeof copy[i]);
    copyRow(*reinterpret_cast<PPDCstRow*>(&copy[i]), ppd->consts[i]);
  }
  list->ppdConstT = copy;
  list->iNumOfUIConstraints = ppd->num_consts;
  return 0;
}

int32_t UIConstraintsPPDFinalize(UIConstraintsList* list) {
  if (!list) return -50;
  delete[] list->ppdConstT;
  list->ppdConstT = nullptr;
  list->iNumOfUIConstraints = 0;
  return 0;
}

PPDCstRow* CreateUIConstrainstPPDListForEveryUserPaneArgument(const KEYTABLE_UICST_PPD* keyTable, int32_t* count,
                                                              UIConstraintsList* list) {
  if (count) *count = 0;
  if (!keyTable || !count || !list || !list->ppdConstT) return nullptr;
  int32_t scan = list->iNumOfUIConstraints < kPPDCstPaneScanMax ? list->iNumOfUIConstraints : kPPDCstPaneScanMax;
  std::vector<int32_t> concerned;
  for (int32_t i = 0; i < scan; ++i) {
    const ppd_const_t& c = list->ppdConstT[i];
    if (namesKey(keyTable, c.option1) || namesKey(keyTable, c.option2)) concerned.push_back(i);
  }
  if (concerned.empty()) return nullptr;
  auto* rows = new (std::nothrow) PPDCstRow[concerned.size()];
  auto* node = new (std::nothrow) UIConstraintsListLocalCtrl{};
  if (!rows || !node) {
    delete[] rows;
    delete node;
    return nullptr;
  }
  for (size_t i = 0; i < concerned.size(); ++i) copyRow(rows[i], list->ppdConstT[concerned[i]]);
  node->self = node;
  node->rows = rows;
  UIConstraintsListLocalCtrl** tail = &list->pTopOfLocalCtrl;
  UIConstraintsListLocalCtrl* prev = nullptr;
  while (*tail) {
    prev = *tail;
    tail = &(*tail)->next;
  }
  node->prev = prev;
  *tail = node;
  ++list->iNumOfLocalAlloc;
  *count = static_cast<int32_t>(concerned.size());
  return rows;
}

void ReleaseUIConstrainstPPDListForEveryUserPaneArgument(UIConstraintsList* list) {
  if (!list) return;
  for (UIConstraintsListLocalCtrl* node = list->pTopOfLocalCtrl; node;) {
    UIConstraintsListLocalCtrl* next = node->next;
    delete[] node->rows;
    delete node;
    node = next;
  }
  list->pTopOfLocalCtrl = nullptr;
  list->iNumOfLocalAlloc = 0;
}

void UIConstraintsPPDDisableSingleControlOrItemArgument(PDEControlData* control, ppd_file_t* ppd,
                                                        const PPDCstRow* row, ZTSession* session, bool* changed) {
  if (!control || !row) return;
  uint32_t kind = PDEControlDataKind(control);
  if (kind == kCtlKindIcon) return;
  const char* choice2 = (*row)[kPPDCstChoice2];
  bool checkBox = kind == kCtlKindCheckBox;
  if ((!checkBox && !isChoiceControl(kind)) || choice2[0] == '\0') {
    PDEControlDataSetEnabled(control, false);
    return;
  }
  cf::String* key = PDEControlDataKey(control);
  if (key && ppd) {
    std::string keyword = key->utf8().substr(0, 40);
    zt::PPDUIOptionPtr option(CreatePPDUIOption(ppd, keyword.c_str(), session));
    bool keyConverted = MyTicketIsConvertedKey(session, key);
    for (int32_t i = 0; option && i < option->numChoices; ++i) {
      if (converted(session, key, option->choices[i].key.get(), keyConverted) != choice2) continue;
      PDEControlDataItemSetEnabled(control, i + 1, false);
      cf::Ref<cf::Object> current = PDEControlDataGetPPDValueString(control, false);
      auto* currentString = cf::dyn<cf::String>(current.get());
      if (!currentString) break;
      if (converted(session, key, currentString, keyConverted) != choice2) {
        if (!checkBox) vDisableBody(control);
      } else {
        if (checkBox)
          PDEControlDataSetIntValue(control, i == 0 ? 1 : 0, false);
        else
          selectFirstEnabledItem(control);
        PDECustomSetJobTicketWithArgument(control, session);
        if (changed) *changed = true;
        if (!checkBox) vDisableBody(control);
      }
      if (!keyConverted) break;
    }
  }
  if (checkBox) PDEControlDataSetEnabled(control, false);
}

int32_t UpdateConstraintsPPDArgument(UIConstraintsList* list, ZTSession* session, const cf::String* key1,
                                     const cf::String* key2, bool toggle, bool* changed) {
  if (!list || !key1 || !key2) return 0;
  cf::String* value1 = nullptr;
  cf::String* value2 = nullptr;
  if (PDECustomGetJobTicketPPDDict(session, key1, &value1) != 0 || !value1) return 0;
  if (PDECustomGetJobTicketPPDDict(session, key2, &value2) != 0 || !value2) return 0;
  // Own copies: writing the ticket below releases the borrowed values.
  std::string v1 = value1->utf8(), v2 = value2->utf8();
  if (changed) *changed = false;
  std::vector<std::string> constrained;
  bool hit = false;
  for (int32_t i = 0; list->ppdConstT && i < list->iNumOfUIConstraints; ++i) {
    const ppd_const_t& c = list->ppdConstT[i];
    if (!key1->equals(c.option1) || v1 != c.choice1 || !key2->equals(c.option2)) continue;
    if (toggle) {
      if (v2 != c.choice2) continue;
      (void)PDECustomSetJobTicketPPDDict(session, key2, cf::str(v2 != "True" ? "True" : "False").get());
      if (changed) *changed = true;
      return 0;
    }
    constrained.emplace_back(c.choice2);
    if (v2 == c.choice2) hit = true;
  }
  if (toggle || !hit) return 0;
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0 || !ppd) return 0;
  zt::PPDUIOptionPtr option(CreatePPDUIOptionWithCFKey(ppd, key2, session));
  if (!option || option->numChoices <= 0) return 0;
  int32_t replacement = 0;
  for (int32_t i = 0; i < option->numChoices; ++i) {
    const cf::String* k = option->choices[i].key.get();
    bool isConstrained = false;
    for (const auto& c : constrained) isConstrained = isConstrained || (k && k->equals(c));
    if (!isConstrained) {
      replacement = i;
      break;
    }
  }
  UpdateTicketWithPPDOption(session, option.get(), replacement);
  if (changed) *changed = true;
  return 0;
}
