/*
 * Checks how pop-ups, matrices, check boxes, steppers, outlines, scroll views and tables respond
 * when a user, a script or the code itself acts on them. Tests that need a window build a Pane;
 * scripted steps name a control by its identifier, and runScript() plays them. The control's state
 * is then compared with the actions logged by the Pane's recorder. A disabled target is refused
 * with a notification, which RefusedChoices collects, and the script still succeeds, while a
 * hidden control or a cell that does not exist makes runScript() return false.
 */
#include <functional>

#include "cf/number.h"
#include "ui/notification_center.h"
#include "ui/group_box.h"
#include "ui/matrix.h"
#include "ui/outline_view.h"
#include "ui/popup_button.h"
#include "ui/scroll_view.h"
#include "ui/stepper.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

// A shown window holding the views, with a recorder as the controls' target.
struct Pane {
  cf::Ref<Window> window = cf::make<Window>(Rect{100, 100, 400, 300}, kTitledWindowMask);
  Recorder target;
  Pane() {
    target.answer("actEvent:");
    window->setTitle("Pane");
    window->makeKeyAndOrderFront();
  }
  template <class T>
  T* add(cf::Ref<T> v, const char* id) {
    v->setIdentifier(id);
    if (auto* c = as<Control>(v.get())) {
      c->setTarget(&target);
      c->setAction("actEvent:");
    }
    window->contentView()->addSubview(v.get());
    // The window's view tree now holds the reference, so the raw pointer is good as long as the
    // view stays in this Pane's window.
    return v.get();
  }
};

// Records the disabled-choice notifications: the control and its item, row and column (-1: none).
struct RefusedChoices {
  struct Entry {
    const cf::Object* control;
    int64_t index, row, column;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> seen;
  NotificationCenter::Token token;
  RefusedChoices() {
    // The observer keeps this, so the object must not be copied or moved while it is registered;
    // the destructor removes it by its token.
    token = NotificationCenter::defaultCenter().addObserver(kControlDisabledChoiceNotification, nullptr, [this](Notification* n) {
      auto number = [n](const char* key) -> int64_t {
        // A missing dictionary, a missing key and a value that is no number all give -1, so a
        // check box, which has neither item nor cell, yields -1 three times.
        auto* v = n->userInfo() ? cf::dyn<cf::Number>(n->userInfo()->get(key)) : nullptr;
        return v ? v->int64Value() : -1;
      };
      seen.push_back({n->object(), number(kDisabledChoiceIndexKey), number(kDisabledChoiceRowKey),
                      number(kDisabledChoiceColumnKey)});
    });
  }
  ~RefusedChoices() { NotificationCenter::defaultCenter().removeObserver(token); }
};

}  // namespace

TEST_F(UiTest, PopUpItemEnablingIsIndependentOfAutomaticEnablingOnlyWhenItIsOff) {
  // While automatic enabling is on, the item's own setEnabled(false) does not last: the item ends
  // up enabled and is chosen. With it off the flag holds, the selection stays at item 0, no action
  // is sent and one refusal is posted.
  struct Case {
    bool autoenables;
    bool chosen;  // can the disabled item be chosen?
    bool enabledAfter;
  } cases[] = {{true, true, true}, {false, false, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.autoenables ? "automatic enabling on" : "automatic enabling off");
    app().reset();
    Pane pane;
    RefusedChoices refused;
    auto* p = pane.add(cf::make<PopUpButton>(Rect{10, 10, 150, 22}), "Paper");
    p->addItemsWithTitles({"A4", "Letter", "Legal"});
    p->setAutoenablesItems(c.autoenables);
    p->itemAtIndex(2)->setEnabled(false);
    script().choose("Paper", 2);
    // A refused choice still reached the pop-up: the script goes on, and the pop-up says so.
    EXPECT_TRUE(app().runScript()) << failureText();
    EXPECT_EQ(p->indexOfSelectedItem(), c.chosen ? 2 : 0);
    EXPECT_EQ(p->itemAtIndex(2)->isEnabled(), c.enabledAfter);
    EXPECT_EQ(pane.target.log.size(), c.chosen ? 1u : 0u);
    EXPECT_EQ(refused.seen.size(), c.chosen ? 0u : 1u);
    app().clearFailures();
  }
}

TEST_F(UiTest, DisabledControlsAndItemsTellWhenTheUserTriesThem) {
  Pane pane;
  RefusedChoices refused;
  auto* p = pane.add(cf::make<PopUpButton>(Rect{10, 10, 150, 22}), "Paper");
  p->addItemsWithTitles({"A4", "Letter", "Legal"});
  p->setAutoenablesItems(false);
  p->itemAtIndex(1)->setEnabled(false);
  auto* box = pane.add(cf::make<Button>(Rect{10, 40, 120, 18}, "Staple"), "Staple");
  box->setButtonType(ButtonType::Switch);
  box->setEnabled(false);
  auto* m = pane.add(cf::make<Matrix>(Rect{10, 70, 240, 40}, MatrixMode::Radio, 2, 1), "Side");
  m->cellAtRowColumn(1, 0)->setEnabled(false);
  m->selectCellAtRowColumn(0, 0);
  using E = RefusedChoices::Entry;
  // The cases share one pane and run in order: later ones disable the matrix, disable the pop-up
  // and hide the check box, and nothing undoes it. A new case has to go before the step that would
  // change its outcome. Index belongs to pop-ups, row and column to matrices; a click on a pop-up
  // that names no item leaves all three at -1.
  struct Case {
    const char* name;
    std::function<void()> act;
    E expected;  // control null: nothing posted
  } cases[] = {
      {"an enabled item is chosen", [&] { script().choose("Paper", 2); }, {nullptr, 0, 0, 0}},
      {"a disabled item", [&] { script().choose("Paper", 1); }, {p, 1, -1, -1}},
      {"a disabled check box", [&] { script().toggle("Staple"); }, {box, -1, -1, -1}},
      {"a disabled check box clicked", [&] { box->mouseDown(Event{}); }, {box, -1, -1, -1}},
      {"a disabled cell", [&] { script().select("Side", 1, 0); }, {m, -1, 1, 0}},
      {"a cell of a disabled matrix", [&] { m->setEnabled(false), script().select("Side", 0, 0); }, {m, -1, 0, 0}},
      {"an item of a disabled pop-up", [&] { p->setEnabled(false), script().choose("Paper", 2); }, {p, 2, -1, -1}},
      {"a click on a disabled pop-up", [&] { p->mouseDown(Event{}); }, {p, -1, -1, -1}},
      {"a hidden control says nothing", [&] { box->setHidden(true), box->performClick(); }, {nullptr, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    refused.seen.clear();
    // Taken before the act, since a refused try must change neither selection, row nor state and
    // send no action.
    int64_t selected = p->indexOfSelectedItem(), row = m->selectedRow(), state = box->state();
    size_t actions = pane.target.log.size();
    c.act();
    EXPECT_TRUE(app().runScript()) << failureText();
    // These cases post nothing. The allowed choice does change the pop-up, so the comparisons with
    // the earlier state are skipped.
    if (!c.expected.control) {
      EXPECT_TRUE(refused.seen.empty());
      continue;
    }
    ASSERT_EQ(refused.seen.size(), 1u);
    EXPECT_TRUE(refused.seen[0] == c.expected);
    EXPECT_EQ(p->indexOfSelectedItem(), selected);
    EXPECT_EQ(m->selectedRow(), row);
    EXPECT_EQ(box->state(), state);
    EXPECT_EQ(pane.target.log.size(), actions);
  }
  // A cell that does not exist is still a failure.
  script().select("Side", 5, 0);
  EXPECT_FALSE(app().runScript());
  app().clearFailures();
}

TEST_F(UiTest, PopUpItemsSeparatorsAndSelection) {
  PopUpButton p;
  p.addItemWithTitle("One");
  p.addSeparatorItem();
  p.addItemWithTitle("Two");
  p.addItemWithTitle("One");  // titles are unique: the old item goes
  // The list was One, separator, Two. Adding One again removes index 0 before the new item is
  // appended, which leaves the separator first, with an empty title.
  EXPECT_EQ(p.itemTitles(), (std::vector<std::string>{"", "Two", "One"}));
  EXPECT_TRUE(p.itemAtIndex(0)->isSeparatorItem());
  p.selectItemAtIndex(0);
  EXPECT_EQ(p.indexOfSelectedItem(), -1);  // a separator cannot be selected
  p.selectItemAtIndex(2);
  EXPECT_EQ(p.titleOfSelectedItem(), "One");
  EXPECT_EQ(p.integerValue(), 2);
  p.removeItemAtIndex(1);
  EXPECT_EQ(p.indexOfSelectedItem(), 1);  // selection follows its item
  EXPECT_EQ(p.itemAtIndex(7), nullptr);
  p.removeAllItems();
  EXPECT_EQ(p.numberOfItems(), 0);
  EXPECT_EQ(p.indexOfSelectedItem(), -1);
}

TEST_F(UiTest, RadioMatrixKeepsOneCellOnAndRefusesDisabledCells) {
  Pane pane;
  auto* m = pane.add(cf::make<Matrix>(Rect{10, 40, 240, 40}, MatrixMode::Radio, 2, 2), "Orientation");
  EXPECT_EQ(m->numberOfRows(), 2);
  EXPECT_EQ(m->numberOfColumns(), 2);
  m->cellAtRowColumn(0, 0)->setTitle("Portrait");
  m->cellAtRowColumn(1, 1)->setEnabled(false);
  m->selectCellAtRowColumn(0, 0);
  script().select("Orientation", 1, 0);
  script().select("Orientation", 1, 1);  // refused: the disabled cell
  EXPECT_TRUE(app().runScript()) << failureText();
  EXPECT_EQ(m->selectedRow(), 1);
  EXPECT_EQ(m->selectedColumn(), 0);
  EXPECT_EQ(m->cellAtRowColumn(0, 0)->state(), kOffState);
  EXPECT_EQ(m->cellAtRowColumn(1, 0)->state(), kOnState);
  EXPECT_EQ(pane.target.log.size(), 1u);
  // One row of three columns replaces two by two. Cell (0, 0) still fits and keeps its title; the
  // selected cell (1, 0) is cut off, so the selection is gone.
  m->renewRows(1, 3);
  EXPECT_EQ(m->cellAtRowColumn(0, 0)->title(), "Portrait");  // kept cells survive
  EXPECT_EQ(m->selectedRow(), -1);
  app().clearFailures();
}

TEST_F(UiTest, CheckBoxesPushButtonsAndKeyEquivalents) {
  Pane pane;
  auto* box = pane.add(cf::make<Button>(Rect{10, 10, 120, 18}, "Duplex"), "Duplex");
  box->setButtonType(ButtonType::Switch);
  auto* ok = pane.add(cf::make<Button>(Rect{300, 260, 80, 24}, "OK"), "OK");
  ok->setKeyEquivalent("\r");
  auto* cancel = pane.add(cf::make<Button>(Rect{210, 260, 80, 24}, "Cancel"), "Cancel");
  cancel->setKeyEquivalent("\x1b");
  cancel->setEnabled(false);
  // Four of the five steps send an action: the two toggles, the press, and Return, which reaches
  // OK by its key equivalent. The second toggle brings the box back to off.
  script().toggle("Duplex");
  script().press("OK");
  script().pressReturn();
  script().pressEscape();  // the only Escape button is disabled: nothing happens
  script().toggle("Duplex");
  EXPECT_TRUE(app().runScript()) << failureText();
  EXPECT_EQ(box->state(), kOffState);
  EXPECT_EQ(pane.target.log.size(), 4u);
  box->setState(5);
  EXPECT_EQ(box->integerValue(), kOnState);
  box->setHidden(true);
  // A hidden control is out of the script's reach and counts as a failure, unlike an Escape whose
  // button is disabled.
  script().toggle("Duplex");
  EXPECT_FALSE(app().runScript());
  app().clearFailures();
}

TEST_F(UiTest, StepperLimitsAndWrapping) {
  struct Case {
    const char* what;
    bool wraps;
    double start, increment;
    bool up;
    double expect;
  } cases[] = {
      {"up inside", false, 1, 0.5, true, 1.5},
      {"up at max stays", false, 10, 1, true, 10},
      {"down at min stays", false, 0, 1, false, 0},
      {"up at max wraps", true, 10, 1, true, 0},
      {"down at min wraps", true, 0, 1, false, 10},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stepper s;
    // The limits go in before the value, because setDoubleValue() holds the value to the limits in
    // force, as the 42 below becoming 5 shows.
    s.setMinValue(0);
    s.setMaxValue(10);
    s.setValueWraps(c.wraps);
    s.setIncrement(c.increment);
    s.setDoubleValue(c.start);
    // A step that would pass a limit stops at it, or with wrapping jumps to the opposite limit: 10
    // up by 1 gives 0, not 1.
    c.up ? s.stepUp() : s.stepDown();
    EXPECT_DOUBLE_EQ(s.doubleValue(), c.expect);
  }
  Stepper s;
  s.setMaxValue(5);
  s.setDoubleValue(42);
  EXPECT_EQ(s.doubleValue(), 5);
}

TEST_F(UiTest, ViewTreeTagsAndWindowLinks) {
  Pane pane;
  auto box = cf::make<GroupBox>(Rect{10, 10, 200, 100}, "Finishing");
  auto field = cf::make<Button>(Rect{10, 30, 50, 20}, "x");
  field->setTag(42);
  box->addSubview(field.get());
  EXPECT_EQ(field->window(), nullptr);
  pane.window->contentView()->addSubview(box.get());
  EXPECT_EQ(field->window(), pane.window.get());
  EXPECT_EQ(pane.window->contentView()->viewWithTag(42), field.get());
  // Adds up the origins on the way to the content view: 1 inside the field, 30 for the field and
  // 10 for the box give 41.
  EXPECT_EQ(field->convertPointToWindow({1, 1}).y, 41);
  EXPECT_GT(box->titleRect().width, 0);
  // The box leaves the window with its subtree intact: the field loses the window but keeps its
  // superview. The local references keep both alive.
  box->removeFromSuperview();
  EXPECT_EQ(field->window(), nullptr);
  EXPECT_EQ(field->superview(), box.get());
}

namespace {

// Two entries, each with label/value rows.
struct Summary : OutlineViewDataSource, OutlineViewDelegate {
  // Items are told apart by address, not by text, so these objects have to stay the same for as
  // long as the outline uses them.
  cf::Ref<cf::MutableString> entries[2] = {cf::MutableString::create("Finishing"), cf::MutableString::create("Security")};
  cf::Ref<cf::MutableString> rows[2][2] = {{cf::MutableString::create("Staple"), cf::MutableString::create("Punch")},
                                           {cf::MutableString::create("PIN"), cf::MutableString::create("Account")}};
  int64_t outlineViewNumberOfChildrenOfItem(OutlineView*, cf::Object* item) override {
    // A null item stands for the invisible root, whose children are the two entries. The
    // label/value rows are leaves.
    return !item ? 2 : (item == entries[0].get() || item == entries[1].get()) ? 2 : 0;
  }
  cf::Object* outlineViewChildOfItem(OutlineView*, int64_t i, cf::Object* item) override {
    if (!item) return entries[i].get();
    return rows[item == entries[0].get() ? 0 : 1][i].get();
  }
  bool outlineViewIsItemExpandable(OutlineView*, cf::Object* item) override {
    return item == entries[0].get() || item == entries[1].get();
  }
  cf::Ref<cf::Object> outlineViewObjectValueForTableColumnByItem(OutlineView*, TableColumn* c, cf::Object* item) override {
    if (c->identifier() == "Label") return cf::Ref<cf::Object>(item);
    return cf::str("---");
  }
  bool outlineViewShouldSelectItem(OutlineView*, cf::Object* item) override { return item != rows[1][1].get(); }
};

}  // namespace

TEST_F(UiTest, OutlineExpandCollapseSelectionAndDoubleAction) {
  Pane pane;
  pane.target.answer("DoubleAction:");
  Summary s;
  auto* ov = pane.add(cf::make<OutlineView>(Rect{10, 10, 300, 200}), "Summary");
  ov->addTableColumn(cf::make<TableColumn>("Label", "Label", 150).get());
  ov->addTableColumn(cf::make<TableColumn>("Value", "Value", 150).get());
  ov->setDataSource(&s);
  ov->setDelegate(&s);
  ov->setDoubleAction("DoubleAction:");
  EXPECT_EQ(ov->numberOfRows(), 2);
  // A null item expands everything. The rows are then Finishing 0, Staple 1, Punch 2, Security 3,
  // PIN 4 and Account 5, so the selection of 4 below is PIN.
  ov->expandItem(nullptr);
  EXPECT_EQ(ov->numberOfRows(), 6);
  EXPECT_EQ(ov->levelForRow(1), 1);
  EXPECT_EQ(ov->rowForItem(s.entries[1].get()), 3);
  ov->selectRowIndexes({4}, false);
  // Takes out rows 1 and 2, so Security moves to 1, PIN to 2 and Account to 3.
  ov->collapseItem(s.entries[0].get());
  EXPECT_EQ(ov->numberOfRows(), 4);
  EXPECT_EQ(ov->selectedRow(), 2);  // the selection follows its item
  EXPECT_EQ(ov->tableColumnWithIdentifier("Value")->title(), "Value");
  Cell* cell = ov->preparedCellAtColumnRow(ov->columnWithIdentifier("Label"), 2);
  EXPECT_EQ(cell->stringValue()->utf8(), "PIN");
  script().click("Summary", 3, 2);  // the delegate refuses this row: no selection change
  script().click("Summary", 0, 2);
  EXPECT_TRUE(app().runScript()) << failureText();
  EXPECT_EQ(ov->clickedRow(), 0);
  EXPECT_EQ(ov->selectedRow(), 0);
  // The double action goes out for the refused row too, so it is counted twice although the
  // selection changed only once.
  EXPECT_EQ(std::count(pane.target.log.begin(), pane.target.log.end(), "DoubleAction:"), 2);

  // The pointer on a disclosure triangle, and the arrow keys, expand and collapse.
  ASSERT_TRUE(ov->window());
  Event e;
  e.window = ov->window();
  Rect cellFrame = ov->convertRectToWindow(ov->frameOfCellAtColumnRow(0, 1));
  // Six points into column 0 of row 1, at half its height, lies the triangle of Security.
  e.location = {cellFrame.x + 6, cellFrame.y + cellFrame.height / 2};
  app().sendEvent(e);
  EXPECT_EQ(ov->numberOfRows(), 2);  // "Security" collapsed
  EXPECT_EQ(ov->selectedRow(), 0);   // a triangle does not select
  e.type = Event::Type::KeyDown;
  e.characters = std::u16string(1, keys::RightArrow);
  app().sendEvent(e);
  EXPECT_EQ(ov->numberOfRows(), 4);  // the selected "Finishing" expanded
  e.characters = std::u16string(1, keys::LeftArrow);
  app().sendEvent(e);
  EXPECT_EQ(ov->numberOfRows(), 2);
}

TEST_F(UiTest, ScrollViewScrollsByScrollerParts) {
  auto sv = cf::make<ScrollView>(Rect{0, 0, 117, 117});
  sv->setHasVerticalScroller(true);
  sv->setDocumentView(cf::make<View>(Rect{0, 0, 100, 400}).get());
  Scroller* v = sv->verticalScroller();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->isEnabled());
  Event click;
  // rectForPart() answers in the scroller's own coordinates, while an event carries window
  // coordinates, so the point is converted first.
  click.location = v->convertPointToWindow(center(v->rectForPart(ScrollerPart::IncrementLine)));
  v->mouseDown(click);
  EXPECT_EQ(sv->documentVisibleRect().y, sv->lineScroll());
  // Far past the end: the offset is held to the document height less the visible height, and the
  // scroller then reads 1, its end value.
  sv->scrollToPoint({0, 10000});
  EXPECT_EQ(sv->documentVisibleRect().y, 400 - sv->contentSize().height);
  EXPECT_DOUBLE_EQ(v->doubleValue(), 1.0);
  sv->setDocumentView(cf::make<View>(Rect{0, 0, 50, 50}).get());
  EXPECT_FALSE(v->isEnabled());  // nothing to scroll
}

TEST_F(UiTest, TableSelectionWithAndWithoutMultipleRows) {
  struct Rows : TableViewDataSource {
    int64_t numberOfRowsInTableView(TableView*) override { return 5; }
    cf::Ref<cf::Object> tableViewObjectValueForTableColumnRow(TableView*, TableColumn*, int64_t row) override {
      return cf::Number::create(row);
    }
  } rows;
  TableView t;
  t.addTableColumn(cf::make<TableColumn>("Option").get());
  t.setDataSource(&rows);
  t.setAllowsMultipleSelection(true);
  // There are five rows, so index 9 is dropped while 1 and 3 stay.
  t.selectRowIndexes({1, 3, 9}, false);
  EXPECT_EQ(t.selectedRowIndexes(), (std::set<int64_t>{1, 3}));
  t.setAllowsMultipleSelection(false);
  // Extending by nothing adds no row; with multiple selection off only the last of 1 and 3
  // remains.
  t.selectRowIndexes({}, true);
  EXPECT_EQ(t.selectedRowIndexes(), (std::set<int64_t>{3}));
  // Of several rows asked for at once, single selection keeps the last.
  t.selectRowIndexes({0, 2}, false);
  EXPECT_EQ(t.selectedRow(), 2);
  EXPECT_EQ(t.preparedCellAtColumnRow(0, 4)->integerValue(), 4);
}
