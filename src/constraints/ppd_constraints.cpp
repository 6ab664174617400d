// The PPD's constraint list and its index, pane lists, and the value check for panes.
#include "constraints/ppd_constraints.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/key_table.h"
#include "constraints/constraint_actions.h"
#include "constraints/ppd_constraint_index.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_option.h"
#include "ppd/ppd_writers.h"
#include "printcore/cups_ppd.h"
#include "store/ticket.h"

// The code below casts between the two types and steps through arrays of them, so a size
// difference would shift every row after the first.
static_assert(sizeof(ppd_const_t) == sizeof(PPDCstRow), "a pane row has the PPD record's layout");

namespace {

// Takes at most 40 characters so that the 41st byte can hold the NUL; a null source gives an empty
// field.
void copyField(char (&to)[41], const char* from) {
  size_t n = from ? ::strnlen(from, sizeof to - 1) : 0;
  if (n) std::memcpy(to, from, n);
  to[n] = '\0';
}

void copyRow(PPDCstRow& to, const ppd_const_t& from) {
  copyField(to[kPPDCstOption1], from.option1);
  copyField(to[kPPDCstChoice1], from.choice1);
  copyField(to[kPPDCstOption2], from.option2);
  copyField(to[kPPDCstChoice2], from.choice2);
}

const PPDCstRow* asRows(const ppd_const_t* c) { return reinterpret_cast<const PPDCstRow*>(c); }

}  // namespace

// The list is filled only once both the copy and the index exist, so a failed allocation leaves it
// empty and not half set. Pane lists handed out earlier are untouched, as they own their rows.
int32_t UIConstraintsPPDInitializeArgument(ppd_file_t* ppd, UIConstraintsList* list) {
  if (!ppd || !list) return -50;
  // Initialising again replaces the copy; the old one would be lost otherwise.
  (void)UIConstraintsPPDFinalize(list);
  if (ppd->num_consts <= 0 || !ppd->consts) return 0;
  auto* copy = new (std::nothrow) ppd_const_t[static_cast<size_t>(ppd->num_consts)];
  if (!copy) return 0;
  for (int i = 0; i < ppd->num_consts; ++i) {
    // Clears the bytes behind each NUL too, which copyRow leaves alone.
    std::memset(&copy[i], 0, sizeof copy[i]);
    copyRow(*reinterpret_cast<PPDCstRow*>(&copy[i]), ppd->consts[i]);
  }
  try {
    list->index = PPDConstraintIndex::build(asRows(copy), ppd->num_consts).release();
  } catch (const std::bad_alloc&) {
    delete[] copy;
    return 0;
  }
  list->ppdConstT = copy;
  list->iNumOfUIConstraints = ppd->num_consts;
  return 0;
}

int32_t UIConstraintsPPDFinalize(UIConstraintsList* list) {
  if (!list) return -50;
  delete[] list->ppdConstT;
  delete list->index;
  list->ppdConstT = nullptr;
  list->index = nullptr;
  list->iNumOfUIConstraints = 0;
  return 0;
}

// Collects row numbers through the index, then copies those rows into a node appended to the list.
// The copies keep the pane's rows independent of the PPD copy, which can be finalised or replaced
// meanwhile. Without an index nothing is collected and the result is null.
PPDCstRow* CreateUIConstrainstPPDListForEveryUserPaneArgument(const KEYTABLE_UICST_PPD* keyTable, int32_t* count,
                                                              UIConstraintsList* list) {
  if (count) *count = 0;
  if (!keyTable || !count || !list || !list->ppdConstT) return nullptr;
  std::vector<int32_t> concerned;
  try {
    if (list->index) {
      // Every constraint naming a key of the pane, through the index, in PPD order.
      for (const KEYTABLE_UICST_PPD* k = keyTable; k->key[0] != '\0'; ++k) {
        int32_t option = list->index->findOption(std::string_view(k->key, strnlen(k->key, sizeof k->key)));
        if (option < 0) continue;
        for (int32_t c : list->index->constraintsOf(option)) concerned.push_back(list->index->constraints()[c].row);
      }
      // A row that names two keys of the pane is collected twice, and keys come in table order.
      // Rows 2 and 7 for one key and 7 for the next give 2, 7, 7, then 2, 7.
      std::sort(concerned.begin(), concerned.end());
      concerned.erase(std::unique(concerned.begin(), concerned.end()), concerned.end());
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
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
  node->count = static_cast<int32_t>(concerned.size());
  try {
    node->index = PPDConstraintIndex::build(rows, node->count).release();
  } catch (const std::bad_alloc&) {
    node->index = nullptr;  // the pass indexes the rows itself
  }
  // The tail points at the link to fill, so the head itself is written when there is no node yet.
  UIConstraintsListLocalCtrl** tail = &list->pTopOfLocalCtrl;
  UIConstraintsListLocalCtrl* prev = nullptr;
  while (*tail) {
    prev = *tail;
    tail = &(*tail)->next;
  }
  node->prev = prev;
  *tail = node;
  ++list->iNumOfLocalAlloc;
  *count = node->count;
  return rows;
}

// Every row pointer returned for a pane dangles after this, so panes must have stopped using
// theirs.
void ReleaseUIConstrainstPPDListForEveryUserPaneArgument(UIConstraintsList* list) {
  if (!list) return;
  for (UIConstraintsListLocalCtrl* node = list->pTopOfLocalCtrl; node;) {
    UIConstraintsListLocalCtrl* next = node->next;
    delete[] node->rows;
    delete node->index;
    delete node;
    node = next;
  }
  list->pTopOfLocalCtrl = nullptr;
  list->iNumOfLocalAlloc = 0;
}

// Scans the full copy, not the index, and matches key1 only as a row's first option; rows with
// key2 first do not count. Choices are compared as exact text.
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
      // The first matching row decides: "True" becomes "False" and any other value becomes "True".
      if (v2 != c.choice2) continue;
      (void)PDECustomSetJobTicketPPDDict(session, key2, cf::str(v2 != "True" ? "True" : "False").get());
      if (changed) *changed = true;
      return 0;
    }
    // Gathers every choice barred by key1's value, not just the current one, so that the
    // replacement is not barred by another row. With choices A, B, C, rows barring A and B, and A
    // current, the search below lands on C, index 2.
    constrained.emplace_back(c.choice2);
    if (v2 == c.choice2) hit = true;
  }
  if (toggle || !hit) return 0;
  ppd_file_t* ppd = nullptr;
  if (GetPPDReference(session, &ppd) != 0 || !ppd) return 0;
  zt::PPDUIOptionPtr option(CreatePPDUIOptionWithCFKey(ppd, key2, session));
  if (!option || option->numChoices <= 0) return 0;
  // Stays 0, the first choice, when each one is constrained; a choice without a key counts as
  // unconstrained.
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
