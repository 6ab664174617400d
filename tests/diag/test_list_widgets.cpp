/*
 * Exercises the summary outline, the table with rows that can be disabled, its icon cell, and the
 * runtime registration of these classes. Fake summary windows supply titles and values and count
 * their calls; the outline turns each window that has lines into an entry, with the lines as its
 * children. User actions go through the application's script: a test enqueues clicks or arrow
 * keys, runs them, then reads selection, scrolling or counters. The application object is shared
 * by the tests, so the fixture resets it before and after each one and waits for workers first.
 */
#include "diag/list_widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "cf/cf.h"
#include "runtime/class_registry.h"
#include "runtime/ui_classes.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/render.h"
#include "ui/scripted_input.h"
#include "ui/scroll_view.h"
#include "ui/window.h"

namespace {

using zt::ZTOutlineView;
using zt::ZTTableView;

// A sub-window that summarises fixed lines; opening it may change them, as a user would.
class FakeWindow : public zt::ZTSummaryWindow {
 public:
  FakeWindow(std::string name, std::vector<std::pair<std::string, std::string>> lines)
      : name_(std::move(name)), lines_(std::move(lines)) {}
  cf::Ref<cf::String> summaryName() override { return cf::str(name_); }
  void SpReLoadJobTicketAndPreferences() override { ++reloads; }
  void summary(cf::MutableArray* titles, cf::MutableArray* values, bool indentOn) override {
    // Once set, the flag stays set, so a single call with indentation shows up however many plain
    // calls follow.
    indented = indented || indentOn;
    for (auto& [t, v] : lines_) {
      titles->append(cf::str(t));
      // An empty value is left out, not appended as "". The values array can therefore be shorter
      // than the titles, and the outline must cope with a title that has no partner.
      if (!v.empty()) values->append(cf::str(v));
    }
  }
  int32_t willShow(ui::Window* parent, bool useDontShow) override {
    ++shown;
    openedOverParent = openedOverParent || parent;
    usedDontShow = usedDontShow || useDontShow;
    // Stands for a user's change made in the opened window. An empty linesAfterShow means nothing
    // was changed.
    if (!linesAfterShow.empty()) lines_ = linesAfterShow;
    return 1;
  }

  int reloads = 0, shown = 0;
  bool indented = false, openedOverParent = false, usedDontShow = false;
  std::vector<std::pair<std::string, std::string>> linesAfterShow;

 private:
  std::string name_;
  std::vector<std::pair<std::string, std::string>> lines_;
};

class FakePane : public zt::ZTSummaryPane {
 public:
  std::optional<bool> answer;  // empty: the pane does not answer the hook
  int asked = 0;
  std::optional<bool> CMPerformDoubleAction(zt::ZTSummaryWindow*) override {
    ++asked;
    return answer;
  }
};

class ListWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app().reset();
    app().setReaperTimeout(5);
    window_ = cf::make<ui::Window>(ui::Rect{0, 0, 420, 300}, ui::kTitledWindowMask);
    window_->setTitle("Pane");
    window_->makeKeyAndOrderFront();
  }
  void TearDown() override {
    // Workers may still refer to objects of the test, so they must end before the application is
    // reset and the members are destroyed.
    EXPECT_TRUE(app().waitForWorkers(5));
    app().reset();
  }
  static ui::Application& app() { return ui::Application::shared(); }
  static ui::ScriptedInput& script() { return app().script(); }
  static std::string failureText() {
    std::string s;
    for (auto& f : app().failures()) s += f + "\n";
    return s;
  }

  // An outline with "Label", "Value" and "Other" columns over three windows: "Layout" with two
  // lines, "Empty" with none, "Finishing" with one line whose value is missing.
  ui::OutlineView* makeOutline() {
    // The local reference ends with this method. The returned bare pointer stays usable because
    // the window's content view holds the outline as a subview, so it is valid only as long as
    // that view.
    auto ov = cf::make<ui::OutlineView>(ui::Rect{10, 10, 400, 200});
    ov->setIdentifier("Summary");
    for (const char* c : {"Label", "Value", "Other"}) ov->addTableColumn(cf::make<ui::TableColumn>(c, c, 120).get());
    window_->contentView()->addSubview(ov.get());
    summary_->initialize(ov.get(), &pane_, table_.data(), static_cast<int32_t>(table_.size()));
    return ov.get();
  }
  // Asks for the cell as prepared for the given row, so the text has passed through the data
  // source and delegate. "(none)" marks a missing cell, as distinct from a cell with empty text.
  std::string cell(ui::OutlineView* ov, const char* column, int64_t row) {
    ui::Cell* c = ov->preparedCellAtColumnRow(ov->columnWithIdentifier(column), row);
    return c ? c->stringValue()->utf8() : "(none)";
  }

  cf::Ref<ui::Window> window_;
  // Members are destroyed in reverse order, so summary_ goes first, while the windows, the table
  // of pointers and the pane it was given still exist. Keep it declared last.
  FakeWindow layout_{"Layout", {{"Pages per Sheet", "2"}, {"Border", "None"}}};
  FakeWindow empty_{"Empty", {}};
  FakeWindow finishing_{"Finishing", {{"Staple", ""}}};
  std::vector<zt::ZTSummaryWindow*> table_{&layout_, &empty_, &finishing_};
  FakePane pane_;
  cf::Ref<ZTOutlineView> summary_ = cf::make<ZTOutlineView>();
};

TEST_F(ListWidgetsTest, EntriesComeFromTheWindowsThatSummariseSomething) {
  ui::OutlineView* ov = makeOutline();
  EXPECT_EQ(ov->outlineDataSource(), summary_.get());
  EXPECT_EQ(ov->outlineDelegate(), summary_.get());
  EXPECT_TRUE(ov->allowsMultipleSelection());
  ASSERT_EQ(ov->numberOfRows(), 2);
  // One flag per window in table order: "Empty" has no lines, so it gets 0 and no row.
  EXPECT_EQ(summary_->sWindowUseFlg, (std::vector<uint8_t>{1, 0, 1}));
  EXPECT_EQ(summary_->reloadFlg, 1);
  for (FakeWindow* w : {&layout_, &empty_, &finishing_}) {
    EXPECT_EQ(w->reloads, 1);
    EXPECT_FALSE(w->indented);
  }
  summary_->allExpandItem();
  // Two entries plus two lines of "Layout" and one of "Finishing".
  ASSERT_EQ(ov->numberOfRows(), 5);
  struct Case {
    int64_t row;
    const char *label, *value, *other;
  };
  // Entry rows show "---" beside their name. "Staple" has no value in the array, so its cell must
  // be empty text, while a column the outline doesn't know shows "---" everywhere.
  for (const Case& c : {Case{0, "Layout", "---", "---"}, Case{1, "Pages per Sheet", "2", "---"},
                        Case{2, "Border", "None", "---"}, Case{3, "Finishing", "---", "---"}, Case{4, "Staple", "", "---"}}) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(cell(ov, "Label", c.row), c.label);
    EXPECT_EQ(cell(ov, "Value", c.row), c.value);
    EXPECT_EQ(cell(ov, "Other", c.row), c.other);
  }
  summary_->allCollapseItem();
  EXPECT_EQ(ov->numberOfRows(), 2);
  EXPECT_EQ(summary_->expandFlg, 0);
}

TEST_F(ListWidgetsTest, NoEntriesAreAskedForAgainWhileNoneExist) {
  FakeWindow silent{"Silent", {}};
  auto ov = cf::make<ui::OutlineView>(ui::Rect{0, 0, 200, 100});
  zt::ZTSummaryWindow* one[] = {&silent};
  summary_->initialize(ov.get(), nullptr, one, 1);
  EXPECT_EQ(ov->numberOfRows(), 0);
  ov->reloadData();
  EXPECT_EQ(ov->numberOfRows(), 0);
  // An empty result is not kept as a finished list: the second load asks the window again. Windows
  // that do give entries are asked once until a reset.
  EXPECT_EQ(silent.reloads, 2);
  // The outline and the window are locals and end before the fixture's summary_, so it must let go
  // of them here.
  summary_->terminate();
}

TEST_F(ListWidgetsTest, SelectionCoversOneWholeEntry) {
  ui::OutlineView* ov = makeOutline();
  summary_->allExpandItem();
  struct Case {
    const char* script;
    std::set<int64_t> selected;
  };
  // Rows: 0 Layout, 1-2 its lines, 3 Finishing, 4 its line.
  const Case cases[] = {
      {"click Summary 2", {0, 1, 2}},
      {"click Summary 0", {0, 1, 2}},
      {"click Summary 4", {3, 4}},
      {"click Summary 3; arrow up", {0, 1, 2}},
      {"click Summary 1; arrow down", {3, 4}},
      {"click Summary 4; arrow down", {3, 4}},
  };
  // Arrow keys go to the first responder, so without this the arrow steps in the scripts would not
  // reach the outline.
  window_->makeFirstResponder(ov);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Clears the rows left by the previous case, so that each result comes from its own script.
    ov->deselectAll();
    ASSERT_TRUE(script().enqueue(c.script));
    ASSERT_TRUE(app().runScript()) << failureText();
    EXPECT_EQ(ov->selectedRowIndexes(), c.selected);
  }
  int64_t first = -1, last = -1;
  // The range follows the row passed in, not the current selection: the last script left rows 3
  // and 4 selected, yet row 1 answers 0 to 2.
  EXPECT_TRUE(summary_->mGetSelectedRowRange(1, &first, &last));
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(int64_t{0}, int64_t{2}));
  // Five rows exist, so 5 is the first index past the end.
  EXPECT_FALSE(summary_->mGetSelectedRowRange(5, &first, &last));
  EXPECT_FALSE(summary_->mGetSelectedRowRange(-1, &first, &last));
}

TEST_F(ListWidgetsTest, DoubleClickOpensTheEntrysWindowUnlessThePaneRefuses) {
  struct Case {
    std::optional<bool> paneAnswer;
    int shown;
  };
  for (const Case& c : {Case{std::nullopt, 1}, Case{true, 1}, Case{false, 0}}) {
    SCOPED_TRACE(c.paneAnswer ? (*c.paneAnswer ? "pane answers true" : "pane answers false") : "pane is silent");
    // gtest has already run SetUp once for the test. Running it again gives each case a fresh
    // application and window, so the script's "Summary" can't mean the outline of an earlier case.
    SetUp();
    FakeWindow layout{"Layout", {{"Pages per Sheet", "2"}}};
    FakeWindow empty{"Empty", {}};
    FakeWindow finishing{"Finishing", {{"Staple", "Left"}}};
    finishing.linesAfterShow = {{"Staple", "Right"}, {"Punch", "2 Holes"}};
    table_ = {&layout, &empty, &finishing};
    pane_ = FakePane();
    pane_.answer = c.paneAnswer;
    // The outline state starts anew as well; entries and expansion from the previous case would
    // otherwise carry over.
    summary_ = cf::make<ZTOutlineView>();
    ui::OutlineView* ov = makeOutline();
    // While collapsed, row 0 is "Layout" and row 1 "Finishing". Expanding the latter puts "Staple"
    // at row 2, the row clicked below.
    ov->expandItem(ov->itemAtRow(1));  // Finishing only
    ASSERT_EQ(ov->numberOfRows(), 3);
    // The first number is the row, the second the click count. The click lands on a line, not on
    // the entry itself, and must still open the entry's window.
    ASSERT_TRUE(script().enqueue("click Summary 2 2"));
    ASSERT_TRUE(app().runScript()) << failureText();
    // The pane is asked exactly once in each case, whether or not it has an answer. Silence counts
    // as consent; only an explicit false stops the window.
    EXPECT_EQ(pane_.asked, 1);
    EXPECT_EQ(layout.shown + empty.shown, 0);
    EXPECT_EQ(finishing.shown, c.shown);
    EXPECT_FALSE(finishing.openedOverParent);
    EXPECT_FALSE(finishing.usedDontShow);
    if (c.shown) {
      // Rebuilt with the new lines, the entry still expanded and selected.
      EXPECT_EQ(finishing.reloads, 2);
      // "Layout", "Finishing", "Staple" and the new "Punch".
      ASSERT_EQ(ov->numberOfRows(), 4);
      EXPECT_FALSE(ov->isItemExpanded(ov->itemAtRow(0)));
      EXPECT_EQ(cell(ov, "Value", 2), "Right");
      EXPECT_EQ(cell(ov, "Label", 3), "Punch");
      EXPECT_EQ(ov->selectedRowIndexes(), (std::set<int64_t>{1, 2, 3}));
    } else {
      // A refusal must not rebuild the list either: the window was asked for its lines just once,
      // at initialisation.
      EXPECT_EQ(finishing.reloads, 1);
      EXPECT_EQ(ov->numberOfRows(), 3);
    }
    // The three windows end with this pass of the loop, so the summary has to drop them first.
    summary_->terminate();
  }
}

TEST_F(ListWidgetsTest, ResetRebuildsOnDemandAndTerminateLetsGo) {
  ui::OutlineView* ov = makeOutline();
  summary_->allExpandItem();
  ASSERT_EQ(ov->numberOfRows(), 5);
  summary_->Reset();
  EXPECT_EQ(ov->numberOfRows(), 5);  // rebuilt and expanded again
  EXPECT_EQ(layout_.reloads, 2);
  summary_->allCollapseItem();
  // Reset keeps the expansion state as it finds it: five rows stay five above, and two collapsed
  // rows stay two here.
  summary_->Reset();
  EXPECT_EQ(ov->numberOfRows(), 2);
  summary_->terminate();
  EXPECT_EQ(ov->outlineDataSource(), nullptr);
  EXPECT_EQ(ov->outlineDelegate(), nullptr);
  EXPECT_EQ(ov->numberOfRows(), 0);
  EXPECT_EQ(summary_->selectWindow(), nullptr);
  // A double click after the end reaches nobody.
  ASSERT_TRUE(script().enqueue("click Summary 0 2"));
  EXPECT_TRUE(app().runScript()) << failureText();
  EXPECT_EQ(layout_.shown, 0);
}

// ---- ZTTableView and IconedCell

struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
  int64_t count = 3;
  bool selectable = true;
  int64_t numberOfRowsInTableView(ui::TableView*) override { return count; }
  cf::Ref<cf::Object> tableViewObjectValueForTableColumnRow(ui::TableView*, ui::TableColumn*, int64_t row) override {
    return cf::str("Option " + std::to_string(row));
  }
  bool tableViewShouldSelectRow(ui::TableView*, int64_t) override { return selectable; }
};

TEST_F(ListWidgetsTest, TableRowsAreDisabledOneByOne) {
  Rows rows;
  ZTTableView t;
  t.addTableColumn(cf::make<ui::TableColumn>("cate").get());
  t.setDataSource(&rows);
  EXPECT_EQ(t.isEnabledRow(0), 1);  // no flags yet
  t.setEnabledRow(1, false);
  t.setEnabledRow(7, false);  // outside the rows: ignored
  EXPECT_EQ(t.mRowsCount, 3);
  struct Case {
    int64_t row;
    bool enabled;
  };
  // Rows outside the table, here -1 and 3, report as enabled, so a 1 from isEnabledRow doesn't
  // prove that the row exists.
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{-1, true}, Case{3, true}}) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(t.isEnabledRow(c.row), c.enabled ? 1 : 0);
    // The flag must also reach the cell prepared for drawing, or a disabled row would look like
    // the others.
    if (c.row >= 0 && c.row < 3) { EXPECT_EQ(t.preparedCellAtColumnRow(0, c.row)->isEnabled(), c.enabled); }
  }
  // Another number of rows: the flags are made anew, every row enabled.
  rows.count = 4;
  t.reloadData();
  // Row 1 was disabled under three rows. With four rows that flag is gone, so callers have to set
  // their disabled rows again after the count changes.
  t.setEnabledRow(3, false);
  EXPECT_EQ(t.mRowsCount, 4);
  EXPECT_EQ(t.isEnabledRow(1), 1);
  EXPECT_EQ(t.isEnabledRow(3), 0);
}

TEST_F(ListWidgetsTest, ADisabledTableTakesNeitherClicksNorFocus) {
  Rows rows;
  auto t = cf::make<ZTTableView>(ui::Rect{10, 10, 200, 100});
  t->setIdentifier("Options");
  t->addTableColumn(cf::make<ui::TableColumn>("cate").get());
  t->setDataSource(&rows);
  window_->contentView()->addSubview(t.get());
  t->setEnabled(false);
  EXPECT_FALSE(t->isEnabled());
  EXPECT_FALSE(t->acceptsFirstResponder());
  // A direct click is turned down and selects nothing. The same table accepts a scripted click
  // once it is enabled again.
  EXPECT_FALSE(t->clickRow(1, 0, 1));
  EXPECT_EQ(t->selectedRow(), -1);
  t->setEnabled(true);
  ASSERT_TRUE(script().enqueue("click Options 1"));
  ASSERT_TRUE(app().runScript()) << failureText();
  EXPECT_EQ(t->selectedRow(), 1);
  EXPECT_TRUE(t->acceptsFirstResponder());
}

TEST_F(ListWidgetsTest, ArrowKeysScrollWhenNoRowIsSelected) {
  Rows rows;
  rows.count = 40;
  rows.selectable = false;  // like the device dialog's option list
  auto scroll = cf::make<ui::ScrollView>(ui::Rect{10, 10, 200, 150});
  scroll->setHasVerticalScroller(true);
  scroll->setHasHorizontalScroller(true);
  // The table is 600 wide and 19 + 40 * 17 = 699 high inside a 200 by 150 scroll view, which
  // leaves room to scroll both ways.
  auto t = cf::make<ZTTableView>(ui::Rect{0, 0, 600, 19 + 40 * 17});
  t->addTableColumn(cf::make<ui::TableColumn>("cate", "Option", 600).get());
  t->setDataSource(&rows);
  t->setDelegate(&rows);
  scroll->setDocumentView(t.get());
  window_->contentView()->addSubview(scroll.get());
  ASSERT_TRUE(window_->makeFirstResponder(t.get()));
  const double line = scroll->lineScroll();
  struct Case {
    const char* script;
    ui::Point visible;
  };
  // Positions add up from case to case: one line down, two more make 3, one up leaves 2, then one
  // line right. The final two steps left stop at x = 0 instead of going negative, so the order of
  // the cases matters.
  for (const Case& c : {Case{"arrow down", {0, line}}, Case{"arrow down; arrow down", {0, 3 * line}},
                        Case{"arrow up", {0, 2 * line}}, Case{"arrow right", {line, 2 * line}},
                        Case{"arrow left; arrow left", {0, 2 * line}}}) {
    SCOPED_TRACE(c.script);
    ASSERT_TRUE(script().enqueue(c.script));
    ASSERT_TRUE(app().runScript()) << failureText();
    ui::Rect v = scroll->documentVisibleRect();
    EXPECT_EQ(v.x, c.visible.x);
    EXPECT_EQ(v.y, c.visible.y);
  }
  // A table that can select moves its selection instead.
  rows.selectable = true;
  // Back at the top, the arrow key must select row 0 and leave the view where it is; doing both
  // would move y away from 0.
  scroll->scrollToPoint({0, 0});
  ASSERT_TRUE(script().enqueue("arrow down"));
  ASSERT_TRUE(app().runScript()) << failureText();
  EXPECT_EQ(t->selectedRow(), 0);
  EXPECT_EQ(scroll->documentVisibleRect().y, 0);
}

TEST_F(ListWidgetsTest, IconedCellDrawsItsIconAndGreysDisabledText) {
  auto icon = gfx::BitmapContext::create(16, 16);
  icon->clear({1, 0, 0, 1});
  cf::Ref<gfx::Image> red = icon->makeImage();
  // Each call draws with a new cell, so no state leaks between variants. The long run of "W" puts
  // plenty of ink in the text area, and the highlighted variant gets the selection colour as
  // background because the cell is judged against it.
  auto draw = [&](bool enabled, bool highlighted) {
    auto cell = cf::make<zt::IconedCell>();
    cell->setIconFont(ui::Font::boldSystemFont(13));
    cell->setImage(red.get());
    cell->setStringValue(cf::str("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW").get());
    cell->setEnabled(enabled);
    cell->setHighlighted(highlighted);
    auto ctx = gfx::BitmapContext::create(160, 17, gfx::BitmapContext::Format::RGB);
    ctx->clear(highlighted ? ui::colors::selection : ui::Color{1, 1, 1, 1});
    ui::Painter p(ctx->cairo());
    cell->drawWithFrame(p, {0, 0, 160, 17}, nullptr);
    return ctx->makeImage();
  };
  // The darkest and the lightest channel value of the text part, and the icon's centre.
  auto inspect = [](const gfx::Image& img) {
    // The scan starts at x = 30, to the right of the icon, and reads the green channel. A red icon
    // pixel, 0xFF0000, has green 0 and would pass for black text if it were included.
    int darkest = 255, lightest = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 30; x < img.width(); ++x) {
        uint32_t px = img.pixel(x, y);
        int g = (px >> 8) & 0xFF;
        darkest = std::min(darkest, g);
        lightest = std::max(lightest, g);
      }
    return std::make_tuple(darkest, lightest, img.pixel(9, 8) & 0xFFFFFF);
  };
  auto [darkOn, lightOn, iconOn] = inspect(*draw(true, false));
  EXPECT_EQ(iconOn, 0xFF0000u);
  EXPECT_LT(darkOn, 40);  // black text
  // Disabling the cell greys the text but must leave the icon's colour alone.
  auto [darkOff, lightOff, iconOff] = inspect(*draw(false, false));
  EXPECT_EQ(iconOff, 0xFF0000u);
  EXPECT_GT(darkOff, 100);  // grey text only
  auto [darkHi, lightHi, iconHi] = inspect(*draw(true, true));
  EXPECT_GT(lightHi, 240);  // white text on the selection
  (void)lightOn, (void)lightOff, (void)darkHi, (void)iconHi;
  // The cell keeps its font and owner when copied, as columns copy their cells.
  auto cell = cf::make<zt::IconedCell>();
  ZTTableView owner;
  cell->setOwner(&owner);
  cell->setEnabled(false);
  // The new reference takes hold of the copy before the temporary returned by copyCell ends with
  // this statement.
  auto copy = cf::Ref<zt::IconedCell>(ui::as<zt::IconedCell>(cell->copyCell().get()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->mTable, &owner);
  // The disabled state travels with the copy, too.
  EXPECT_EQ(copy->mIsDisable, 1);
}

// ---- the control extension and the runtime

TEST_F(ListWidgetsTest, ControlsTakeTheirStateAsABooleanNumberFromAWorker) {
  rt::Registry registry;
  rt::registerUIClasses(registry);
  zt::diag::registerListWidgetClasses(registry);
  auto button = cf::make<ui::Button>(ui::Rect{0, 0, 80, 20});
  EXPECT_TRUE(rt::respondsTo(button.get(), "setEnabledWithObject:", registry));
  EXPECT_TRUE(rt::respondsTo(button.get(), "setHiddenWithObject:", registry));
  struct Case {
    const char* what;
    cf::Ref<cf::Object> flag;
    bool enabledAfter, hiddenAfter;  // starting from enabled and shown
  };
  // One flag goes to both setters, so "true" leaves the button enabled and hidden. Objects that
  // are neither boolean nor number change nothing: the button keeps its starting state.
  const Case cases[] = {
      {"false", cf::Ref<cf::Object>(cf::Boolean::falseValue()), false, false},
      {"true", cf::Ref<cf::Object>(cf::Boolean::trueValue()), true, true},
      {"number 0", cf::Number::create(0), false, false},
      {"number 1", cf::Number::create(1), true, true},
      {"a string", cf::str("False"), true, false},
      {"nothing", nullptr, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    button->setEnabled(true);
    button->setHidden(false);
    // A copy captured by value gives the worker its own reference to the object.
    auto flag = c.flag;
    app().detachNewThread([&, flag] {
      app().performSelectorOnMainThread(button.get(), "setEnabledWithObject:", flag.get(), false);
      app().performSelectorOnMainThread(button.get(), "setHiddenWithObject:", flag.get(), false);
    });
    // Once the workers have ended, both calls have been handed over, and the loop below can run
    // until nothing is left. The setters take effect there, on the main thread, so checking the
    // button earlier would be too soon.
    ASSERT_TRUE(app().waitForWorkers(5));
    while (app().runLoop().runOnce(ui::RunLoopMode::Default, false)) {
    }
    EXPECT_EQ(button->isEnabled(), c.enabledAfter);
    EXPECT_EQ(button->isHidden(), c.hiddenAfter);
  }
}

TEST_F(ListWidgetsTest, ClassesAreKnownByTheirFrameworkNames) {
  rt::Registry registry;
  rt::registerUIClasses(registry);
  zt::diag::registerListWidgetClasses(registry);
  struct Case {
    const char* plain;
    const char* base;
  };
  // The base is the type the instance is asked for: the outline helper is a plain responder, not a
  // view.
  for (const Case& c : {Case{"ZTOutlineView", "Responder"}, Case{"IconedCell", "Cell"}, Case{"ZTTableView", "TableView"}}) {
    SCOPED_TRACE(c.plain);
    std::string name = rt::frameworkClassName(c.plain);
    cf::Ref<cf::Object> o = registry.instantiate(name, c.base);
    ASSERT_TRUE(o);
    EXPECT_EQ(ui::as<ui::Responder>(o.get())->className(), name);
    // The object's own class name and the registry's record of it must agree, because lookups may
    // go through either.
    EXPECT_EQ(registry.classOf(o.get())->name, name);
  }
  auto table = registry.instantiateAs<ui::TableView>(rt::frameworkClassName("ZTTableView"));
  ASSERT_TRUE(table);
  EXPECT_TRUE(rt::respondsTo(table.get(), "setEnabledRow:Enable:", registry));
}

}  // namespace
