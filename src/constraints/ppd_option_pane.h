// A pane of one pop-up menu per option of the PPD, bound to the PPD and the ticket like a
// bundle's pane, with the constraint update a pane runs. It lets a driver developer check any
// PPD's constraints without a bundle (`ztpde rules explain --ppd`, `ztpde ppd options --ppd`).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "constraints/help_control_info.h"
#include "base/key_table.h"
#include "constraints/ppd_constraints.h"
#include "controls/control_table.h"

namespace ui {
class View;
class PopUpButton;
}  // namespace ui

struct _cstRecord;

// What a constraint update works on: the pane's controls, key table, PPD rows and hint area.
struct ConstraintPaneRefs {
  CTbl* table = nullptr;
  const KEYTABLE_UICST_PPD* keyTable = nullptr;
  int32_t keyCount = 0;
  const PPDCstRow* rows = nullptr;
  int32_t rowCount = 0;
  const _cstRecord* solid = nullptr;  // compiled-in rules, if any
  HelpControlInfo* help = nullptr;
  bool resetHint = true;
};

// One full constraint update, as a pane runs it: the reset, the compiled-in rules, the rule
// files' rules (the UICST file's with cst), the PPD pass, all again while the PPD pass moves a
// control (at most five more times). What it did is kept for CstExplanationsCopy. The result of
// the rule passes: 0, or -1 when an error alert was shown.
int32_t CstRunFullUpdate(const ConstraintPaneRefs& pane, ZTSession* session, bool cst);

class PPDOptionPane {
 public:
  // Every option of the session's PPD (installable options too, PageRegion not), in PPD order. The session's
  // constraint list is initialised when it is not yet. Null without a PPD.
  // With only, just those options (in PPD order), as a bundle's pane shows a few.
  static std::unique_ptr<PPDOptionPane> create(ZTSession* session, const std::vector<std::string>* only = nullptr);
  ~PPDOptionPane();

  ConstraintPaneRefs refs();
  CTbl* table() const { return table_.get(); }
  int32_t controlID(const std::string& keyword) const;  // 0 when no pop-up shows it
  // Picks the choice in the option's menu and writes it to the ticket, as the user's choice
  // does. False when the pane has no such option or choice.
  bool choose(const std::string& keyword, const std::string& choice);
  // The choice keyword of an item (one-based) of the option's menu; "" outside.
  std::string itemChoice(int32_t id, int32_t item) const;
  const std::vector<std::string>& keywords() const { return keywords_; }

 private:
  PPDOptionPane() = default;
  ZTSession* session_ = nullptr;
  ppd_file_t* ppd_ = nullptr;
  cf::Ref<ui::View> view_;
  std::vector<cf::Ref<ui::PopUpButton>> popups_;
  std::vector<std::string> keywords_;
  std::vector<KEYTABLE_UICST_PPD> keyTable_;
  zt::CTblPtr table_;
  PPDCstRow* rows_ = nullptr;
  int32_t rowCount_ = 0;
  bool ownsList_ = false;
};
