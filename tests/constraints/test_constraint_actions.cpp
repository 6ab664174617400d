// Rule actions and the reset before a pass, on real toolkit controls bound to the sample PPD
// through the simulated host. Rules come as compiled-in tables whose one condition ("a key
// found nowhere is empty") holds, or ("equals X") fails.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/key_table.h"
#include "constraints/constraint_actions.h"
#include "constraints/cst_table.h"
#include "constraints/help_control_info.h"
#include "control_pane.h"
#include "controls/control_helpers.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "ppd/ppd_writers.h"
#include "printcore/cups_ppd.h"
#include "store/ticket.h"
#include "ui/button.h"
#include "ui/popup_button.h"
#include "ui/render.h"
#include "ui/text_field.h"

namespace {

// Zeroes the whole field and copies at most one character less than its size, so an overlong name
// is cut but still terminated. Taking the array by reference keeps sizeof at the field's size;
// with a pointer parameter it would be the size of a pointer.
void copy(char (&to)[kCstFieldBytes], const char* from) {
  std::memset(to, 0, sizeof to);
  std::strncpy(to, from, sizeof to - 1);
}

// Builds the one record shape that serves as a rule's condition, its Object and its Change. In an
// Object for a value change, -1 selects the string form, which takes the item text, and a number
// such as 3 means the third item of the option.
_cstCondition part(const char* name, const char* item, int32_t value, int32_t op) {
  _cstCondition c{};
  copy(c.FeatureName, name);
  copy(c.FeatureItem, item);
  c.FeatureValue = value;
  c.wNextOp = op;
  return c;
}

// One compiled-in rule with its end marker.
struct Solid {
  // The record in rules points into condition, steps and options, so the rule works only while
  // this object lives and stays at its address.
  _cstCondition condition;
  // Loads the result of condition 0 and ends, so the rule holds exactly when its single condition
  // does.
  int32_t steps[2] = {0, IDENT_NONE};
  std::vector<_cstOption> options;
  _cstRecord rules[2]{};

  // Both forms of the condition ask for ZTNowhere, a key that these tests never set. Testing it
  // for empty holds and comparing it with X fails, so the holds argument decides the match without
  // touching a control or a ticket value that the test looks at.
  Solid(int32_t instruction, _cstCondition object, _cstCondition change, std::vector<_cstOption> opts,
        bool holds = true)
      : condition(holds ? part("ZTNowhere", "", -1, IDENT_EMPTY) : part("ZTNowhere", "X", -1, IDENT_EQU)),
        options(std::move(opts)) {
    _cstRecord& r = rules[0];
    r.instruction = instruction;
    r.NumCondition = 1;
    r.conditions = &condition;
    r.lpCondition2nd = steps;
    r.Object = object;
    r.Change = change;
    // NumOpt is a signed byte, so a list of more than 127 options would not fit. The pointer is
    // set to null by hand for an empty list because data() of an empty vector need not be null.
    r.NumOpt = static_cast<int8_t>(options.size());
    r.lpOpt = options.empty() ? nullptr : options.data();
    // A walk over the table ends at this instruction; without it the walk would run past the
    // second record.
    rules[1].instruction = MAIN_OPERATOR_MIN;
  }
  // A copy would keep pointers into the source object. Deleting the copy constructor also keeps
  // the compiler from supplying a move, which would have the same problem.
  Solid(const Solid&) = delete;
};

using zttest::keyRow;

class ConstraintActions : public zttest::ControlPaneTest {
 protected:
  // The bundle's rule hints.
  void useHints(const std::string& strings) {
    // The stream is a temporary and closes at the end of its statement, so the strings are on disk
    // before the bundle is opened. A second call replaces the earlier strings, since opening the
    // stream truncates the file.
    std::string dir = root_.path() + "/Orbita.plugin/Contents/Resources/en.lproj";
    std::ofstream(dir + "/Localizable.strings") << strings;
    bundle_ = rt::Bundle::open(root_.path() + "/Orbita.plugin");
    ASSERT_TRUE(bundle_);
    session()->Bundle = bundle_.get();
  }
  // The last element of keys is the end row and is not counted, so the count passed is one less
  // than the size. An empty vector would give -1, so callers include the end row even for a single
  // key.
  void apply(const Solid& rule, const std::vector<KEYTABLE_UICST_PPD>& keys, HelpControlInfo* help = nullptr) {
    EXPECT_EQ(UpdateUIConstraintsSOLIDArgument(rule.rules, keys.data(), static_cast<int32_t>(keys.size()) - 1,
                                               table_.get(), session(), help),
              0);
  }
};

TEST_F(ConstraintActions, ResetEnablesAllButSingleItemMenusAndTheirFollowers) {
  auto* duplex = popup();
  auto* one = popup();
  auto* follower = checkBox();
  auto* hintIcon = add(cf::make<ui::Button>(ui::Rect{0, 300, 20, 20}, ""));
  auto* hintText = add(ZTCreateStaticText({30, 300, 300, 20}));
  build({{1, duplex, kCtlKindPopupButton, cf::str("ZTDuplex")},
         {2, one, kCtlKindPopupButton, cf::str("ZTDuplex")},
         {3, follower, kCtlKindCheckBox, cf::str("StapleSet")},
         {4, hintIcon, kCtlKindIcon, nullptr},
         {5, hintText, kCtlKindStaticText, nullptr}});
  while (one->numberOfItems() > 1) one->removeItemAtIndex(1);
  // Names one follower, control 3, and is attached only to the row of the shortened menu. Control
  // 1 shares the key ZTDuplex but has no follower, so the check box can be disabled only through
  // control 2.
  ST_RELATED_ID related{1, {3}};
  std::vector<KEYTABLE_UICST_PPD> keys = {keyRow("ZTDuplex", 1), keyRow("ZTDuplex", 2, &related),
                                          keyRow("StapleSet", 3), keyRow("", 0)};
  // Control 1 and its item 2 are disabled by hand so that the reset has something to undo;
  // otherwise the two checks on them would pass even if it did nothing.
  PDEControlDataSetEnabled(record(1), false);
  PDEControlDataItemSetEnabled(record(1), 2, false);
  HelpControlInfo help{record(4), record(5), cf::str("Main")};

  UIConstraintsPPDEnableAllControlsArgument(table_.get(), keys.data(), 3, session(), true, &help);
  EXPECT_TRUE(PDEControlDataIsEnabled(record(1)));
  EXPECT_TRUE(PDEControlDataItemIsEnabled(record(1), 2));
  EXPECT_FALSE(PDEControlDataIsEnabled(record(2)));
  // The check box has a key row of its own, yet it ends disabled because its leader has a single
  // item left and offers no choice.
  EXPECT_FALSE(PDEControlDataIsEnabled(record(3)));
  EXPECT_TRUE(hintText->isHidden());  // no "HINT_000" in the bundle

  useHints("\"HINT_000\" = \"Settings can be combined freely.\";\n");
  UIConstraintsPPDEnableAllControlsArgument(table_.get(), keys.data(), 3, session(), true, &help);
  EXPECT_FALSE(hintText->isHidden());
  EXPECT_EQ(hintText->stringValue()->utf8(), "Settings can be combined freely.");
  // Same bundle and same help record, but with the flag off: a hint that is already showing is
  // taken down although its text exists.
  UIConstraintsPPDEnableAllControlsArgument(table_.get(), keys.data(), 3, session(), false, &help);
  EXPECT_TRUE(hintText->isHidden());
  EXPECT_TRUE(hintIcon->isHidden());
}

// The hint field holds one line: a long hint is set smaller until it fits, never below a
// readable size, and a short one gets the field's own size back.
TEST_F(ConstraintActions, HintsFitTheirOneLineField) {
  auto* hintIcon = add(cf::make<ui::Button>(ui::Rect{0, 300, 20, 20}, ""));
  auto* hintText = add(ZTCreateStaticText({30, 300, 300, 20}));
  build({{4, hintIcon, kCtlKindIcon, nullptr}, {5, hintText, kCtlKindStaticText, nullptr}});
  HelpControlInfo help{record(4), record(5), cf::str("Main")};
  // Read before the first hint is shown, because showing a long one changes the font.
  const double own = hintText->font().size;
  const std::string longer = "Not available with Large Capacity Tray: Not Installed.";
  const std::string endless(400, 'x');
  struct Case {
    // A reference is enough here: braces initialise the aggregate directly, so the string made
    // from a literal lives as long as the array. With a constructor in Case the reference would
    // dangle.
    const std::string& text;
    bool smaller;
    bool fits;
  } cases[] = {{"Short.", false, true}, {longer, true, true}, {endless, true, false}, {"Short.", false, true}};
  // The order of the rows matters: the short hint comes back after two shrunken ones, so it passes
  // only if the size is worked out from the field's own font and not from the last one used.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    PDECoreCSTHelpDisplayArgument(cf::str(c.text).get(), session(), &help);
    EXPECT_EQ(hintText->stringValue()->utf8(), c.text);  // the text itself is never cut
    EXPECT_EQ(hintText->toolTip(), c.text);
    double size = hintText->font().size;
    EXPECT_EQ(size < own, c.smaller) << size;
    EXPECT_GE(size, 10);
    // The field is 300 wide and 6 are taken off, so a text fits when it measures 294 or less. The
    // 400 characters stay wider than that even at the smallest size, where shrinking stops at 10
    // or above.
    EXPECT_EQ(ui::measureText(c.text, hintText->font()) <= 300 - 6, c.fits);
  }
  PDECoreCSTHelpDisplayArgument(nullptr, session(), &help);
  EXPECT_TRUE(hintText->isHidden());
  EXPECT_EQ(hintText->toolTip(), "");
}

TEST_F(ConstraintActions, GreyingOutAnItemByNumberMovesOffIt) {
  auto* menu = popup();  // Single, Double, Booklet
  build({{1, menu, kCtlKindPopupButton, cf::str("ZTDuplex")}});
  std::vector<KEYTABLE_UICST_PPD> keys = {keyRow("ZTDuplex", 1), keyRow("", 0)};
  struct Case {
    const char* name;
    // Counts from 1, as the control records do, while selected and expectSelected count from 0, as
    // the menu does: item 2 is index 1.
    int32_t item;      // greyed out
    int64_t selected;  // 0-based, before
    std::vector<int> disabledBefore;
    int64_t expectSelected;
    bool expectEnabled;
    const char* expectTicket;
  } cases[] = {
      {"selected item 2 -> item 1", 2, 1, {}, 0, true, "Single"},
      {"selected item 1 -> item 2", 1, 0, {}, 1, true, "Double"},
      {"another item: selection stays", 3, 0, {}, 0, true, "<none>"},
      {"others disabled -> item 1, menu off", 2, 1, {1, 3}, 0, false, "Single"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZTDictionaryRemoveValue(dialog_->printSettings(), "ZTDuplex");
    // Enables the items again between rows. Without it item 2, greyed out by the first row, would
    // still be off in the second, where the selection has to move onto it.
    UIConstraintsPPDEnableAllControlsArgument(table_.get(), keys.data(), 1, session(), false, nullptr);
    for (int item : c.disabledBefore) PDEControlDataItemSetEnabled(record(1), item, false);
    menu->selectItemAtIndex(c.selected);
    // The Object names the option and the Change gives the item number, with no keyword: name and
    // item text stay empty.
    Solid rule(M_OPE_DPICO, part("ZTDuplex", "", 0, 0), part("", "", c.item, 0), {{O_OPE_GOUT, 0}});
    apply(rule, keys);
    // In the last row items 1 and 3 are off already and the rule takes item 2, so nothing enabled
    // is left: the selection falls back to index 0 and the whole menu goes off. In the first two
    // rows a neighbour is still enabled and the menu stays on.
    EXPECT_FALSE(PDEControlDataItemIsEnabled(record(1), c.item));
    EXPECT_EQ(menu->indexOfSelectedItem(), c.expectSelected);
    EXPECT_EQ(PDEControlDataIsEnabled(record(1)), c.expectEnabled);
    EXPECT_EQ(ticket("ZTDuplex"), c.expectTicket);
  }
  // A rule whose condition fails does nothing.
  UIConstraintsPPDEnableAllControlsArgument(table_.get(), keys.data(), 1, session(), false, nullptr);
  // The reset just before matters: the last row left item 2 disabled, so finding it enabled
  // afterwards shows that this rule greyed out nothing.
  Solid fails(M_OPE_DPICO, part("ZTDuplex", "", 0, 0), part("", "", 2, 0), {{O_OPE_GOUT, 0}}, false);
  apply(fails, keys);
  EXPECT_TRUE(PDEControlDataItemIsEnabled(record(1), 2));
}

TEST_F(ConstraintActions, GreyingOutByKeywordFollowsTheTicket) {
  auto* menu = popup();
  build({{1, menu, kCtlKindPopupButton, cf::str("ZTDuplex")}});
  std::vector<KEYTABLE_UICST_PPD> keys = {keyRow("ZTDuplex", 1), keyRow("", 0)};
  (void)PDECustomSetJobTicketPPDDict(session(), cf::str("ZTDuplex").get(), cf::str("Booklet").get());
  // Menu and ticket start on the same choice, Booklet, which is index 2 and item 3. The rule names
  // only the keyword, so its item number has to be worked out.
  menu->selectItemAtIndex(2);
  Solid rule(M_OPE_DPICO, part("ZTDuplex", "", 0, 0), part("ZTDuplex", "Booklet", -1, 0), {{O_OPE_GOUT, 0}});
  apply(rule, keys);
  EXPECT_FALSE(PDEControlDataItemIsEnabled(record(1), 3));
  // Items 1 and 2 are both still enabled; the selection goes to the first of them, and the ticket
  // moves with it.
  EXPECT_EQ(menu->indexOfSelectedItem(), 0);
  EXPECT_EQ(ticket("ZTDuplex"), "Single");
  EXPECT_TRUE(PDEControlDataIsEnabled(record(1)));
}

TEST_F(ConstraintActions, ValueChangesSetCopyAndStillApplyOptions) {
  auto* menu = popup();
  auto* box = checkBox();
  auto* follower = checkBox();
  build({{1, menu, kCtlKindPopupButton, cf::str("ZTDuplex")},
         {2, box, kCtlKindCheckBox, cf::str("StapleSet")},
         {3, follower, kCtlKindCheckBox, cf::str("PunchSet")}});
  // Makes control 3 follow the menu, so the grey-out at the end must reach it although its own key
  // is PunchSet.
  ST_RELATED_ID related{1, {3}};
  std::vector<KEYTABLE_UICST_PPD> keys = {keyRow("ZTDuplex", 1, &related), keyRow("StapleSet", 2),
                                          keyRow("PunchSet", 3), keyRow("", 0)};
  // Set item 3 by number.
  Solid event(M_OPE_VRCHG, part("ZTDuplex", "", 3, IDENT_EVENT), part("x", "x", 0, 0), {});
  // Item 3 is index 2, Booklet. The x in the Change part is no choice of this option; it only has
  // to be non-empty for the change to take place.
  apply(event, keys);
  EXPECT_EQ(menu->indexOfSelectedItem(), 2);
  EXPECT_EQ(ticket("ZTDuplex"), "Booklet");

  // The string form writes the keyword and shows it.
  Solid text(M_OPE_VRCHG, part("ZTDuplex", "Double", -1, IDENT_EVENT), part("x", "x", 0, 0), {});
  apply(text, keys);
  EXPECT_EQ(menu->indexOfSelectedItem(), 1);
  EXPECT_EQ(ticket("ZTDuplex"), "Double");

  // An empty Change item changes nothing, but the grey-out still applies, to followers too.
  Solid greyOnly(M_OPE_VRCHG, part("ZTDuplex", "", 1, IDENT_EVENT), part("", "", 0, 0), {{O_OPE_GOUT, 0}});
  apply(greyOnly, keys);
  EXPECT_EQ(menu->indexOfSelectedItem(), 1);
  // The menu and its follower go off while the check box on StapleSet stays on, so the grey-out
  // spreads along the related IDs and not over the pane.
  EXPECT_FALSE(PDEControlDataIsEnabled(record(1)));
  EXPECT_FALSE(PDEControlDataIsEnabled(record(3)));
  EXPECT_TRUE(PDEControlDataIsEnabled(record(2)));
}

// Copying into a check box: an off keyword turns it off, an on keyword on, wherever the PPD
// lists them.
TEST_F(ConstraintActions, CopyIntoACheckBoxFollowsTheKeyword) {
  for (bool trueFirst : {false, true}) {
    SCOPED_TRACE(trueFirst ? "True listed first" : "False listed first");
    if (trueFirst) {
      // A fatal assertion inside the helper returns only from the helper; this wrapper stops the
      // test too, so it does not go on with an unchanged PPD.
      ASSERT_NO_FATAL_FAILURE(listTrueFirst("StapleSet"));
    }
    // The helper drops the control table and opens the queue again, so box and table are made anew
    // for each listing order.
    auto* box = checkBox();
    build({{2, box, kCtlKindCheckBox, cf::str("StapleSet")}});
    std::vector<KEYTABLE_UICST_PPD> keys = {keyRow("StapleSet", 2), keyRow("", 0)};
    struct Copy {
      const char* value;
      int64_t state;
    } copies[] = {{"False", 0}, {"True", 1}};
    for (const auto& c : copies) {
      (void)PDECustomSetJobTicketPPDDict(session(), cf::str("ZTSource").get(), cf::str(c.value).get());
      // Starts the box in the opposite state, so the expected state has to come from the rule.
      box->setState(1 - c.state);
      // With IDENT_COPY the item text is the key to read from, not a value. Deriving the state
      // from the position would fail in one order: with True listed first, True is item 1, and
      // item number less one would turn the box off.
      Solid copyRule(M_OPE_VRCHG, part("StapleSet", "ZTSource", 0, IDENT_COPY), part("x", "x", 0, 0), {});
      apply(copyRule, keys);
      EXPECT_EQ(box->state(), c.state) << c.value;
      EXPECT_EQ(ticket("StapleSet"), c.value);
    }
  }
}

// A value change reaches the ticket also for a key no control of the pane shows; an item the
// menu does not have is never set.
TEST_F(ConstraintActions, ValueChangesReachTheTicketWithoutAControl) {
  auto* menu = popup();  // ZTDuplex: Single, Double, Booklet
  build({{1, menu, kCtlKindPopupButton, cf::str("ZTDuplex")}});
  std::vector<KEYTABLE_UICST_PPD> keys = {keyRow("ZTDuplex", 1), keyRow("", 0)};
  struct Case {
    const char* name;
    _cstCondition object;
    const char* expect;
  } cases[] = {
      {"item number", part("OutputMethod", "", 2, IDENT_EVENT), "Secure"},
      {"keyword", part("OutputMethod", "Store", -1, IDENT_EVENT), "Store"},
      {"no such item", part("OutputMethod", "", 9, IDENT_EVENT), "Store"},
  };
  // The rows build on each other, since the ticket is not cleared between them: the third expects
  // the Store that the second wrote, which shows that item 9 changed nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The Change part says Secure in every row, yet the keyword row ends on Store: the Object part
    // supplies the new value.
    Solid rule(M_OPE_VRCHG, c.object, part("OutputMethod", "Secure", 0, 0), {});
    apply(rule, keys);
    EXPECT_EQ(ticket("OutputMethod"), c.expect);
  }
  // The change has to reach the PPD's marked choice as well as the ticket.
  EXPECT_TRUE(ppdIsMarked(ppd_, "OutputMethod", "Store"));

  menu->selectItemAtIndex(1);
  (void)PDECustomSetJobTicketPPDDict(session(), cf::str("ZTDuplex").get(), cf::str("Double").get());
  // The two numbers just outside the valid items 1 to 3. Menu and ticket both start on Double, so
  // a clamp to Single or Booklet would show.
  for (int32_t item : {0, 4}) {
    Solid outside(M_OPE_VRCHG, part("ZTDuplex", "", item, IDENT_EVENT), part("x", "x", 0, 0), {});
    apply(outside, keys);
    EXPECT_EQ(menu->indexOfSelectedItem(), 1) << item;
    EXPECT_EQ(ticket("ZTDuplex"), "Double") << item;
  }
}

TEST_F(ConstraintActions, ErrorMessagesAndHintsNeedTheirText) {
  auto* menu = popup();
  auto* hintIcon = add(cf::make<ui::Button>(ui::Rect{0, 300, 20, 20}, ""));
  auto* hintText = add(ZTCreateStaticText({30, 300, 300, 20}));
  build({{1, menu, kCtlKindPopupButton, cf::str("ZTDuplex")},
         {4, hintIcon, kCtlKindIcon, nullptr},
         {5, hintText, kCtlKindStaticText, nullptr}});
  std::vector<KEYTABLE_UICST_PPD> keys = {keyRow("ZTDuplex", 1), keyRow("", 0)};
  Solid error(M_OPE_VRCHG, part("ZTDuplex", "", 0, 0), part("", "", 0, 0), {{O_OPE_ERMSG, 7}});
  // Not localised: no alert (the toolkit would fail the case on an unanswered one), result 0.
  EXPECT_EQ(vActOptionWithVRCHG(table_.get(), error.rules, keys.data(), 1, session()), 0);

  useHints("\"HINT_007\" = \"Booklets need two-sided printing.\";\n\"HINT_012\" = \"Main pane hint\";\n");
  // The answer is queued before the call because the alert asks for it while the call is running.
  ASSERT_TRUE(script().enqueue("answer 1"));
  // With its text in the bundle the message is shown and the result turns from 0 to -1. Option
  // value 7 is looked up as HINT_007, padded to three digits; the script is empty afterwards
  // because the alert took the answer.
  EXPECT_EQ(vActOptionWithVRCHG(table_.get(), error.rules, keys.data(), 1, session()), -1);
  EXPECT_TRUE(script().empty());

  Solid hint(M_OPE_HINT, part("ZTDuplex", "", 0, 0), part("", "", 0, 0), {{O_OPE_HINT, 12}});
  HelpControlInfo other{record(4), record(5), cf::str("Finishing")};
  // Clears the hint first, so the hidden text checked below is a known starting state and not left
  // to chance.
  PDECoreCSTHelpDisplayArgument(nullptr, session(), &other);
  EXPECT_EQ(vActOptionWithHINTArgument(table_.get(), hint.rules, keys.data(), 1, session(), &other), 0);
  EXPECT_TRUE(hintText->isHidden());
  // Differs from the record above only in the pane name. Both calls return 0, so the result does
  // not tell whether a hint was shown; the visibility of the field does.
  HelpControlInfo main{record(4), record(5), cf::str("Main")};
  EXPECT_EQ(vActOptionWithHINTArgument(table_.get(), hint.rules, keys.data(), 1, session(), &main), 0);
  EXPECT_FALSE(hintText->isHidden());
  EXPECT_FALSE(hintIcon->isHidden());
  EXPECT_EQ(hintText->stringValue()->utf8(), "Main pane hint");
}

}  // namespace
