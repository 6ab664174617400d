// The PPD's own constraints on real toolkit controls bound to the sample PPD through the
// simulated host; libcups itself tells whether the marks left in the PPD conflict.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/key_table.h"
#include "constraints/constraint_actions.h"
#include "constraints/cst_condition.h"
#include "constraints/ppd_constraints.h"
#include "control_pane.h"
#include "controls/control_helpers.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "ppd/ppd_lookup.h"
#include "ppd/ppd_writers.h"
#include "printcore/cups_ppd.h"
#include "store/ticket.h"
#include "ui/button.h"
#include "ui/popup_button.h"
#include "ui/text_field.h"

namespace {

// The row comes in by reference so that sizeof covers the whole array; an array parameter would
// decay to a pointer and most of it would stay unset. The zeroing also matters for strncpy, which
// writes no terminator when a name fills all 40 bytes.
void setRow(PPDCstRow& row, const char* o1, const char* c1, const char* o2, const char* c2) {
  std::memset(row, 0, sizeof row);
  std::strncpy(row[kPPDCstOption1], o1, 40);
  std::strncpy(row[kPPDCstChoice1], c1, 40);
  std::strncpy(row[kPPDCstOption2], o2, 40);
  std::strncpy(row[kPPDCstChoice2], c2, 40);
}

using zttest::keyRow;

// Owns the constraint list that the tests fill, so rows handed out for a pane stay valid until the
// list is released, in the test body or in TearDown.
class PPDConstraints : public zttest::ControlPaneTest {
 protected:
  // Runs after each test, including those that never fill the list and the one that has already
  // finalized it, so both calls must accept an empty list. The pane rows go first, then the PPD
  // copy, and the host that the base class set up goes last.
  void TearDown() override {
    ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&list_);
    (void)UIConstraintsPPDFinalize(&list_);
    ControlPaneTest::TearDown();
  }
  // The return code is dropped here, so a write that failed shows up only in the expectations that
  // follow. Writing a value also marks the choice in the PPD, which is what lets ppdConflicts
  // judge the result.
  void setTicket(const char* key, const char* value) {
    (void)PDECustomSetJobTicketPPDDict(session(), cf::str(key).get(), cf::str(value).get());
  }

  // Value-initialized because TearDown passes it on even when the test never called the
  // initializer; stray counts or pointers would then be freed.
  UIConstraintsList list_{};
};

// Follows one list through its life: rejected arguments, copying the PPD's constraints, handing
// rows to three panes, then releasing the rows and the copy.
TEST_F(PPDConstraints, ListCopiesThePPDAndPanesGetTheRowsNamingTheirKeys) {
  EXPECT_EQ(UIConstraintsPPDInitializeArgument(nullptr, &list_), -50);
  EXPECT_EQ(UIConstraintsPPDInitializeArgument(ppd_, nullptr), -50);
  EXPECT_EQ(UIConstraintsPPDFinalize(nullptr), -50);
  ASSERT_EQ(UIConstraintsPPDInitializeArgument(ppd_, &list_), 0);
  ASSERT_EQ(UIConstraintsPPDInitializeArgument(ppd_, &list_), 0);  // again: the first copy is freed
  ASSERT_EQ(list_.iNumOfUIConstraints, ppd_->num_consts);
  // Without at least one constraint the comparison loop below would pass without checking
  // anything.
  ASSERT_GT(list_.iNumOfUIConstraints, 0);
  for (int i = 0; i < ppd_->num_consts; ++i) {
    EXPECT_STREQ(list_.ppdConstT[i].option1, ppd_->consts[i].option1);
    EXPECT_STREQ(list_.ppdConstT[i].choice2, ppd_->consts[i].choice2);
  }

  // A pane that shows only the constrained side still gets the rows.
  KEYTABLE_UICST_PPD keys[] = {keyRow("StapleSet", 1), keyRow("", 0)};
  // Starts at a value that no result can have, so the comparison further down proves that the call
  // wrote the count.
  int32_t count = -1;
  PPDCstRow* rows = CreateUIConstrainstPPDListForEveryUserPaneArgument(keys, &count, &list_);
  std::vector<std::string> expected;
  for (int i = 0; i < ppd_->num_consts; ++i) {
    const ppd_const_t& c = ppd_->consts[i];
    // The expected rows are worked out straight from the PPD, in PPD order. A constraint counts if
    // either half names StapleSet, and it counts once even if both do.
    if (std::string(c.option1) == "StapleSet" || std::string(c.option2) == "StapleSet")
      expected.push_back(std::string(c.option1) + " " + c.choice1 + " " + c.option2 + " " + c.choice2);
  }
  ASSERT_FALSE(expected.empty());
  // Has to be an ASSERT: the loop below indexes both rows and expected up to count.
  ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < count; ++i)
    EXPECT_EQ(std::string(rows[i][0]) + " " + rows[i][1] + " " + rows[i][2] + " " + rows[i][3], expected[i]);

  // Keys after the first empty one do not count; a pane naming nothing gets nothing.
  KEYTABLE_UICST_PPD none[] = {keyRow("", 0), keyRow("StapleSet", 1)};
  EXPECT_EQ(CreateUIConstrainstPPDListForEveryUserPaneArgument(none, &count, &list_), nullptr);
  // The count was positive after the StapleSet call, so 0 shows that it is written even when no
  // rows are returned.
  EXPECT_EQ(count, 0);

  KEYTABLE_UICST_PPD duplex[] = {keyRow("ZTDuplex", 1), keyRow("", 0)};
  ASSERT_TRUE(CreateUIConstrainstPPDListForEveryUserPaneArgument(duplex, &count, &list_));
  // One allocation for StapleSet and one for ZTDuplex; the pane that matched nothing added none.
  EXPECT_EQ(list_.iNumOfLocalAlloc, 2);
  ASSERT_TRUE(list_.pTopOfLocalCtrl && list_.pTopOfLocalCtrl->next);
  // The first allocation stays at the top and later ones are linked behind it, with next and prev
  // agreeing in both directions.
  EXPECT_EQ(list_.pTopOfLocalCtrl->rows, rows);
  EXPECT_EQ(list_.pTopOfLocalCtrl->next->prev, list_.pTopOfLocalCtrl);
  EXPECT_EQ(list_.pTopOfLocalCtrl->self, list_.pTopOfLocalCtrl);

  // This frees every row array handed out so far, so rows must not be read after it.
  ReleaseUIConstrainstPPDListForEveryUserPaneArgument(&list_);
  EXPECT_EQ(list_.iNumOfLocalAlloc, 0);
  EXPECT_EQ(list_.pTopOfLocalCtrl, nullptr);
  EXPECT_EQ(UIConstraintsPPDFinalize(&list_), 0);
  EXPECT_EQ(list_.iNumOfUIConstraints, 0);
  EXPECT_EQ(list_.ppdConstT, nullptr);
}

// Item numbers and menu indexes differ by one here: Double is item 2 for the item calls but index
// 1 for the menu. The test never sets PageSize to Env10, yet the item is disabled, because this
// call takes the row's first half as already decided and acts only on the second.
TEST_F(PPDConstraints, ConstrainingAPopUpDisablesTheItemAndMovesOffIt) {
  auto* menu = popup();  // Single, Double, Booklet
  build({{1, menu, kCtlKindPopupButton, cf::str("ZTDuplex")}});
  PPDCstRow row;
  setRow(row, "PageSize", "Env10", "ZTDuplex", "Double");

  // In the third case Double is selected and item 1 is off. Disabling item 2 leaves only Booklet,
  // so the menu moves to index 2 and is itself disabled, as one item leaves nothing to choose. In
  // the fourth case nothing is left, and the menu falls back to index 0 although that item is
  // disabled too.
  struct Case {
    const char* name;
    int64_t selected;         // before
    std::vector<int> disabled;  // items (1-based) disabled before
    int64_t expectSelected;
    bool expectChanged;
    bool expectEnabled;
    const char* expectTicket;
  } cases[] = {
      {"not the current choice", 0, {}, 0, false, true, "<none>"},
      {"current choice moves to the first enabled item", 1, {}, 0, true, true, "Single"},
      {"item 1 disabled: moves to item 3, only item left, menu off", 1, {1}, 2, true, false, "Booklet"},
      {"no item left: item 1, menu off", 1, {1, 3}, 0, true, false, "Single"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZTDictionaryRemoveValue(dialog_->printSettings(), "ZTDuplex");
    PDEControlData* r = record(1);
    PDEControlDataSetEnabled(r, true);
    vRappedEnableAllItems(r);
    for (int item : c.disabled) PDEControlDataItemSetEnabled(r, item, false);
    menu->selectItemAtIndex(c.selected);
    bool changed = false;
    UIConstraintsPPDDisableSingleControlOrItemArgument(r, ppd_, &row, session(), &changed);
    EXPECT_FALSE(PDEControlDataItemIsEnabled(r, 2));
    EXPECT_EQ(menu->indexOfSelectedItem(), c.expectSelected);
    EXPECT_EQ(changed, c.expectChanged);
    EXPECT_EQ(PDEControlDataIsEnabled(r), c.expectEnabled);
    EXPECT_EQ(ticket("ZTDuplex"), c.expectTicket);
  }
}

// Also for a PPD that lists the on choice first: the box flips by keyword, not by position.
TEST_F(PPDConstraints, CheckBoxesFlipAndEndDisabled) {
  for (bool trueFirst : {false, true}) {
    SCOPED_TRACE(trueFirst ? "True listed first" : "False listed first");
    if (trueFirst) {
      // A failed ASSERT inside the helper only leaves the helper; the macro ends the test as well,
      // so no box is checked against a PPD that was not rewritten.
      ASSERT_NO_FATAL_FAILURE(listTrueFirst("StapleSet"));
    }
    auto* box = checkBox();
    build({{1, box, kCtlKindCheckBox, cf::str("StapleSet")}});
    PDEControlData* r = record(1);
    // Confirms the order the loop asked for. Without this check both rounds could run on the same
    // PPD order and still pass.
    ASSERT_EQ(PPDUIOptionIndexToKey(PDEControlDataPPDInfo(r), 0)->utf8(), trueFirst ? "True" : "False");
    PPDCstRow onTrue, onFalse;
    setRow(onTrue, "PageSize", "A6", "StapleSet", "True");
    setRow(onFalse, "Test", "X", "StapleSet", "False");
    // A box with its on state constrained goes from 1 to 0 and reports a change; one already at 0
    // keeps its state and reports none. The False row mirrors this.
    struct Case {
      const PPDCstRow* row;
      int64_t state, expectState;
      bool expectChanged;
    } cases[] = {{&onTrue, 1, 0, true}, {&onTrue, 0, 0, false}, {&onFalse, 0, 1, true}, {&onFalse, 1, 1, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string((*c.row)[kPPDCstChoice2]) + " from " + std::to_string(c.state));
      // The previous case ended with the box disabled, so it must be enabled again for the final
      // check to mean anything.
      PDEControlDataSetEnabled(r, true);
      box->setState(c.state);
      bool changed = false;
      UIConstraintsPPDDisableSingleControlOrItemArgument(r, ppd_, c.row, session(), &changed);
      EXPECT_EQ(box->state(), c.expectState);
      EXPECT_EQ(changed, c.expectChanged);
      EXPECT_FALSE(PDEControlDataIsEnabled(r));
      // Looked at only after a flip, since a case without one may find the value that an earlier
      // case wrote.
      if (c.expectChanged) { EXPECT_EQ(ticket("StapleSet"), c.expectState ? "True" : "False"); }
    }
  }
}

// An empty choice2 stands for the whole option, while "Double" names a single choice. A popup can
// lose single items, but an edit field has none, so even the single-choice row disables the whole
// field.
TEST_F(PPDConstraints, WholeOptionAndOtherKindsAreDisabledIconsLeftAlone) {
  auto* menu = popup();
  auto* field = add(ZTCreateEditText(false, {10, 80, 100, 22}));
  auto* icon = add(cf::make<ui::Button>(ui::Rect{10, 120, 20, 20}, ""));
  build({{1, menu, kCtlKindPopupButton, cf::str("ZTDuplex")},
         {2, field, kCtlKindEditText, cf::str("ZTDuplex")},
         {3, icon, kCtlKindIcon, cf::str("ZTDuplex")}});
  PPDCstRow whole, single;
  setRow(whole, "PageSize", "Env10", "ZTDuplex", "");
  setRow(single, "PageSize", "Env10", "ZTDuplex", "Double");
  bool changed = false;
  // No choice of ZTDuplex is None, Off or False: every item is constrained.
  UIConstraintsPPDDisableSingleControlOrItemArgument(record(1), ppd_, &whole, session(), &changed);
  EXPECT_FALSE(PDEControlDataIsEnabled(record(1)));
  for (int item = 1; item <= 3; ++item) EXPECT_FALSE(PDEControlDataItemIsEnabled(record(1), item));
  // Reset so that the last expectation speaks only for the edit field and the icon; what the popup
  // call did to the flag is not checked.
  changed = false;
  UIConstraintsPPDDisableSingleControlOrItemArgument(record(2), ppd_, &single, session(), &changed);
  EXPECT_FALSE(PDEControlDataIsEnabled(record(2)));
  UIConstraintsPPDDisableSingleControlOrItemArgument(record(3), ppd_, &whole, session(), &changed);
  EXPECT_TRUE(icon->isEnabled());
  EXPECT_FALSE(changed);
}

// The first option passed is the one that holds, the second is the one that gives way, and the
// bool selects toggling or moving to another choice. The ticket is the only thing changed, as no
// controls are built.
TEST_F(PPDConstraints, ValueCheckTogglesOrReplacesTheConstrainedValue) {
  ASSERT_EQ(UIConstraintsPPDInitializeArgument(ppd_, &list_), 0);
  // Starts true because a call that cleared the flag could not otherwise be told from one that
  // left it alone.
  bool changed = true;
  // Missing values: nothing, and the flag is left as it was.
  EXPECT_EQ(UpdateConstraintsPPDArgument(&list_, session(), cf::str("Collate").get(), cf::str("StapleSet").get(),
                                         true, &changed),
            0);
  EXPECT_TRUE(changed);

  setTicket("Collate", "False");
  setTicket("StapleSet", "True");
  EXPECT_EQ(UpdateConstraintsPPDArgument(&list_, session(), cf::str("Collate").get(), cf::str("StapleSet").get(),
                                         true, &changed),
            0);
  EXPECT_TRUE(changed);
  EXPECT_EQ(ticket("StapleSet"), "False");
  // Not constrained any more: nothing changes.
  (void)UpdateConstraintsPPDArgument(&list_, session(), cf::str("Collate").get(), cf::str("StapleSet").get(), true,
                                     &changed);
  // Unlike the call with missing values, a check that finds both values but no conflict clears the
  // flag, which was still true from the toggle.
  EXPECT_FALSE(changed);
  EXPECT_EQ(ticket("StapleSet"), "False");

  // Without toggle the value moves to a choice no row constrains.
  setTicket("PageSize", "Env10");
  setTicket("ZTDuplex", "Double");
  (void)UpdateConstraintsPPDArgument(&list_, session(), cf::str("PageSize").get(), cf::str("ZTDuplex").get(), false,
                                     &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(ticket("ZTDuplex"), "Single");
  // Covers the whole PPD, so it also confirms that Single and the toggled StapleSet break no other
  // constraint.
  EXPECT_EQ(ppdConflicts(ppd_), 0);
}

// The pass over a pane's rows: the host's collate check box, option2 outside the pane, and rows
// sharing their first half.
TEST_F(PPDConstraints, PassFollowsTheHostCollateSetting) {
  auto* box = checkBox();  // StapleSet: False, True
  build({{1, box, kCtlKindCheckBox, cf::str("StapleSet")}});
  KEYTABLE_UICST_PPD keys[] = {keyRow("StapleSet", 1), keyRow("", 0)};
  PPDCstRow rows[1];
  setRow(rows[0], "Collate", "False", "StapleSet", "True");
  // The row holds while Collate is False. In the last case the host says off, which alone would
  // make it hold, but the ticket's True wins and the box stays enabled.
  struct Case {
    const char* name;
    bool hostCollate;
    const char* ticketCollate;  // null: no ticket value
    bool expectEnabled;
  } cases[] = {
      {"host collate off, no ticket value: holds", false, nullptr, false},
      {"host collate on, no ticket value: does not hold", true, nullptr, true},
      {"a ticket value decides over the host", false, "True", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZTDictionaryRemoveValue(dialog_->printSettings(), "Collate");
    if (c.ticketCollate) setTicket("Collate", c.ticketCollate);
    ASSERT_EQ(ticket("Collate"), c.ticketCollate ? c.ticketCollate : "<none>");
    ASSERT_EQ(dialog_->printSettings()->setCollate(c.hostCollate), 0);
    PDEControlDataSetEnabled(record(1), true);
    // With the box off, the constrained choice True is not selected. The pass then only has to
    // disable the box, so the flag must come back false.
    box->setState(0);
    bool changed = true;
    // The key count is 1 although the array has two entries: the empty end row is left out. The
    // two null pointers mean that the pass runs without a cache.
    EXPECT_EQ(UpdateUIConstraintsPPDArgument(rows, 1, keys, 1, table_.get(), session(), nullptr, nullptr, &changed), 0);
    EXPECT_EQ(PDEControlDataIsEnabled(record(1)), c.expectEnabled);
    EXPECT_FALSE(changed);
  }
}

TEST_F(PPDConstraints, PassMovesAnOptionOutsideThePaneToAnAcceptedChoice) {
  auto* box = checkBox();
  build({{1, box, kCtlKindCheckBox, cf::str("StapleSet")}});
  KEYTABLE_UICST_PPD keys[] = {keyRow("StapleSet", 1), keyRow("", 0)};
  PPDCstRow rows[1];
  // ZTDuplex is in the row but not in keys, so no control can be disabled and the pass has to work
  // on the ticket value instead.
  setRow(rows[0], "PageSize", "Env10", "ZTDuplex", "Double");
  setTicket("PageSize", "Env10");
  setTicket("ZTDuplex", "Double");
  ASSERT_TRUE(ppdIsMarked(ppd_, "ZTDuplex", "Double"));
  // Shows that libcups sees a conflict beforehand; otherwise the zero after the pass would prove
  // nothing.
  ASSERT_GT(ppdConflicts(ppd_), 0);

  bool changed = true;
  EXPECT_EQ(UpdateUIConstraintsPPDArgument(rows, 1, keys, 1, table_.get(), session(), nullptr, nullptr, &changed), 0);
  EXPECT_EQ(ticket("ZTDuplex"), "Single");
  EXPECT_TRUE(ppdIsMarked(ppd_, "ZTDuplex", "Single"));
  EXPECT_EQ(ppdConflicts(ppd_), 0);
  EXPECT_FALSE(changed);  // this branch never asks for another pass

  // option2 not on the constrained choice (writing the ticket marks the PPD too): left alone.
  setTicket("ZTDuplex", "Booklet");
  (void)UpdateUIConstraintsPPDArgument(rows, 1, keys, 1, table_.get(), session(), nullptr, nullptr, &changed);
  // PageSize is still Env10, so the row's first half holds; Booklet survives only because the row
  // names Double.
  EXPECT_EQ(ticket("ZTDuplex"), "Booklet");
  EXPECT_TRUE(ppdIsMarked(ppd_, "ZTDuplex", "Booklet"));
}

// The order of the rows matters: neighbours with the same first half are decided together, on the
// value read for the first of them.
TEST_F(PPDConstraints, ConsecutiveRowsShareOneDecision) {
  auto* menu = popup();  // ZTDuplex: Single, Double, Booklet
  auto* box = checkBox();
  setTicket("ZTDuplex", "Double");
  build({{1, menu, kCtlKindPopupButton, cf::str("ZTDuplex")}, {2, box, kCtlKindCheckBox, cf::str("StapleSet")}});
  menu->selectItemAtIndex(1);
  box->setState(0);
  KEYTABLE_UICST_PPD keys[] = {keyRow("ZTDuplex", 1), keyRow("StapleSet", 2), keyRow("", 0)};
  // The first row moves ZTDuplex off Double in the ticket; the second, with the same first half,
  // still holds because the ticket is not read again.
  PPDCstRow rows[2];
  // The option constrains itself, which makes the pass change the very value that the next row
  // depends on.
  setRow(rows[0], "ZTDuplex", "Double", "ZTDuplex", "Double");
  setRow(rows[1], "ZTDuplex", "Double", "StapleSet", "True");
  bool changed = false;
  (void)UpdateUIConstraintsPPDArgument(rows, 2, keys, 2, table_.get(), session(), nullptr, nullptr, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(ticket("ZTDuplex"), "Single");
  // The ticket already says Single by now, so a fresh read for the second row would have left the
  // box enabled.
  EXPECT_FALSE(PDEControlDataIsEnabled(record(2)));

  // With the pass's cache, the value read joins it once.
  _ticketCacheNode* head = nullptr;
  int32_t count = 0;
  setTicket("PageSize", "Env10");
  PPDCstRow paper[2];
  setRow(paper[0], "PageSize", "Env10", "ZTDuplex", "Booklet");
  setRow(paper[1], "PageSize", "Env10", "StapleSet", "True");
  (void)UpdateUIConstraintsPPDArgument(paper, 2, keys, 2, table_.get(), session(), &head, &count, &changed);
  // Two rows name PageSize, but they share one read and so add one node.
  EXPECT_EQ(count, 1);
  ASSERT_TRUE(head);
  EXPECT_TRUE(head->key->equals("PageSize"));
  EXPECT_FALSE(PDEControlDataItemIsEnabled(record(1), 3));
  // The cache belongs to the caller, who passes in head and count and must free the nodes once the
  // pass is over.
  EXPECT_EQ(UpdateUIConstraintsFreeTicketCache(&head, &count), 0);
}

}  // namespace
