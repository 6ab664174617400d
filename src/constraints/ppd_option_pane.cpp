/*
 * Builds a pane of pop-up menus out of a PPD's options and runs the constraint update over a pane
 * until it settles. Pane creation gives the option at position i the control ID i + 1, a menu and
 * a key-table row in the same order, and the later look-ups by keyword or ID lean on that
 * numbering. A caller creates the pane, may pick choices, then hands its borrowed references to
 * the update. The update shares one ticket cache among its passes and repeats them as long as the
 * PPD pass moves controls, up to a fixed bound.
 */
#include "constraints/ppd_option_pane.h"

#include <algorithm>
#include <cstring>

#include "constraints/constraint_actions.h"
#include "constraints/constraint_explain.h"
#include "constraints/cst_condition.h"
#include "controls/control_enable.h"
#include "controls/control_helpers.h"
#include "controls/control_values.h"
#include "core/core_context.h"
#include "ppd/ppd_writers.h"
#include "printcore/cups_ppd.h"
#include "ui/popup_button.h"
#include "ui/view.h"

namespace {

constexpr int32_t kRepeatsMax = 5;  // six passes in all

// An option without choices is left out, since its menu would be empty. The group's own options
// come before those of its subgroups, which are walked recursively.
void addOptions(ppd_group_t* group, std::vector<std::string>& out) {
  for (int i = 0; i < group->num_options; ++i)
    // PageRegion follows PageSize; no dialog shows it.
    if (group->options[i].num_choices > 0 && std::strcmp(group->options[i].keyword, "PageRegion") != 0)
      out.emplace_back(group->options[i].keyword);
  for (int s = 0; s < group->num_subgroups; ++s) addOptions(&group->subgroups[s], out);
}

}  // namespace

int32_t CstRunFullUpdate(const ConstraintPaneRefs& pane, ZTSession* session, bool cst) {
  int32_t result = 0;
  _ticketCacheNode* cache = nullptr;
  int32_t cacheCount = 0;
  CstReadScope reads(session);
  cst_detail::restartExplanations(pane.table);
  for (int32_t repeat = 0;; ++repeat) {
    // Every repeat starts from enabled controls because the PPD pass only greys things out.
    // Without the reset, an item disabled for a choice that has since moved would stay grey.
    UIConstraintsPPDEnableAllControlsArgument(pane.table, pane.keyTable, pane.keyCount, session, pane.resetHint,
                                              pane.help);
    if (pane.solid)
      (void)UpdateUIConstraintsSOLIDArgument(pane.solid, pane.keyTable, pane.keyCount, pane.table, session, pane.help);
    // Only a non-zero result is stored, so a later pass that succeeds does not hide an earlier
    // failure.
    if (cst)
      if (int32_t r = UpdateUIConstraintsPLISTArgument(pane.keyTable, pane.keyCount, pane.table, session, &cache,
                                                       &cacheCount, pane.help, true))
        result = r;
    if (int32_t r = UpdateUIConstraintsPLISTArgument(pane.keyTable, pane.keyCount, pane.table, session, &cache,
                                                     &cacheCount, pane.help, false))
      result = r;
    if (!pane.rows) break;
    (void)UpdateUIConstraintsReloadTicketCache(&cache, &cacheCount, session);
    // The PPD pass looks in the cache before it asks the ticket, so the cache is reloaded just
    // before it.
    bool changed = false;
    (void)UpdateUIConstraintsPPDArgument(pane.rows, pane.rowCount, pane.keyTable, pane.keyCount, pane.table, session,
                                         &cache, &cacheCount, &changed);
    // The flag reports moved controls; a value moved only in the ticket does not cause a repeat.
    // The bound stops rows that keep pushing controls back and forth.
    if (!changed || repeat >= kRepeatsMax) break;
    (void)UpdateUIConstraintsReloadTicketCache(&cache, &cacheCount, session);
  }
  (void)UpdateUIConstraintsFreeTicketCache(&cache, &cacheCount);
  return result;
}

std::unique_ptr<PPDOptionPane> PPDOptionPane::create(ZTSession* session, const std::vector<std::string>* only) {
  ppd_file_t* ppd = nullptr;
  if (!session || !session->Context || GetPPDReference(session, &ppd) != 0 || !ppd) return nullptr;
  std::unique_ptr<PPDOptionPane> pane(new PPDOptionPane);
  pane->session_ = session;
  pane->ppd_ = ppd;
  for (int g = 0; g < ppd->num_groups; ++g) addOptions(&ppd->groups[g], pane->keywords_);
  // The filter keeps PPD order whatever the order of the given list, and names the PPD lacks are
  // ignored.
  if (only)
    pane->keywords_.erase(std::remove_if(pane->keywords_.begin(), pane->keywords_.end(),
                                         [&](const std::string& k) {
                                           return std::find(only->begin(), only->end(), k) == only->end();
                                         }),
                          pane->keywords_.end());
  size_t n = pane->keywords_.size();
  // Each menu takes 30 units, with one row to spare: three options give a height of 120, with
  // menus at 10, 40 and 70.
  pane->view_ = cf::make<ui::View>(ui::Rect{0, 0, 400, 30.0 * static_cast<double>(n + 1)});
  std::vector<CTLDefinition> defs;
  for (size_t i = 0; i < n; ++i) {
    cf::Ref<ui::PopUpButton> popup = ZTCreatePopUpButton({10, 10 + 30.0 * static_cast<double>(i), 300, 22});
    pane->view_->addSubview(popup.get());
    // IDs start at 1 because 0 marks the end of a key table and means "not found" in controlID.
    int16_t id = static_cast<int16_t>(i + 1);
    defs.push_back({id, popup.get(), kCtlKindPopupButton, cf::str(pane->keywords_[i])});
    pane->popups_.push_back(popup);
    KEYTABLE_UICST_PPD row{};
    // The row starts zeroed and one byte is held back, so a keyword that is too long is cut but
    // still terminated.
    std::strncpy(row.key, pane->keywords_[i].c_str(), sizeof row.key - 1);
    row.controlID = id;
    pane->keyTable_.push_back(row);
  }
  // The blank row ends the table for readers that get no length, such as the list creation below.
  pane->keyTable_.push_back(KEYTABLE_UICST_PPD{});
  defs.push_back({});
  CTbl* t = nullptr;
  CTblCreate(&t, defs.data(), static_cast<int16_t>(defs.size()), ppd, nullptr, session);
  if (!t) return nullptr;
  pane->table_.reset(t);
  // With no PPD and no key table passed, the check-box test and the related controls are skipped;
  // the menus are still filled.
  CTblUISetByPPD(t, nullptr, nullptr, session);
  // The ticket starts from what the menus show, as after a pane loads its values.
  for (int16_t i = 0; i < PDEControlDataTblGetCount(t); ++i)
    PDECustomSetJobTicketWithArgument(PDEControlDataGetByIndex(t, i), session);

  UIConstraintsList& list = session->Context->CstList;
  // The list belongs to the session and may already be in use, so the pane remembers whether it
  // was the one to initialise it.
  if (!list.ppdConstT) {
    (void)UIConstraintsPPDInitializeArgument(ppd, &list);
    pane->ownsList_ = true;
  }
  pane->rows_ = CreateUIConstrainstPPDListForEveryUserPaneArgument(pane->keyTable_.data(), &pane->rowCount_, &list);
  return pane;
}

PPDOptionPane::~PPDOptionPane() {
  // The explanations are looked up by table, so they are cleared while the table still exists;
  // members are destroyed after this body. The session must outlive the pane.
  CstExplanationsClear(table_.get());
  if (ownsList_ && session_ && session_->Context) {
    ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&session_->Context->CstList);
    (void)UIConstraintsPPDFinalize(&session_->Context->CstList);
  }
}

// The pointers are borrowed and hold only while the pane lives. The compiled-in rules and the hint
// area stay null.
ConstraintPaneRefs PPDOptionPane::refs() {
  ConstraintPaneRefs r;
  r.table = table_.get();
  r.keyTable = keyTable_.data();
  // The closing blank row is not counted: three options make four rows and a count of 3.
  r.keyCount = static_cast<int32_t>(keyTable_.size()) - 1;
  r.rows = rows_;
  r.rowCount = rowCount_;
  return r;
}

int32_t PPDOptionPane::controlID(const std::string& keyword) const {
  for (size_t i = 0; i < keywords_.size(); ++i)
    if (keywords_[i] == keyword) return static_cast<int32_t>(i + 1);
  return 0;
}

std::string PPDOptionPane::itemChoice(int32_t id, int32_t item) const {
  const PDEControlData* r = PDEControlDataGetByID(table_.get(), id);
  if (!r || !r->ppdInfo || item < 1 || item > r->ppdInfo->numChoices) return {};
  const cf::String* k = r->ppdInfo->choices[static_cast<size_t>(item - 1)].key.get();
  return k ? k->utf8() : std::string();
}

bool PPDOptionPane::choose(const std::string& keyword, const std::string& choice) {
  PDEControlData* r = PDEControlDataGetByID(table_.get(), controlID(keyword));
  if (!r || !r->ppdInfo) return false;
  for (int32_t i = 0; i < r->ppdInfo->numChoices; ++i) {
    const cf::String* k = r->ppdInfo->choices[static_cast<size_t>(i)].key.get();
    if (!k || !k->equals(choice)) continue;
    // The menu is set first, because the ticket write is given only the record and takes the
    // choice from it.
    PDEControlDataSetIntValue(r, i + 1, false);
    PDECustomSetJobTicketWithArgument(r, session_);
    return true;
  }
  return false;
}
