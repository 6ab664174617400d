/*
 * Describes the toolkit's classes to the registry, so that a UI description can create them by
 * name and set their properties. Each builder chain gathers one class's name, superclass, setters
 * and child handler, and its closing add() moves the result into the registry. The builder wraps
 * each setter so that it unpacks the property value and casts the target, leaving the lambdas here
 * to call the toolkit. Properties are applied in the order they are chained, so a setter that
 * relies on another's effect has to come after it.
 */
#include "runtime/ui_classes.h"

#include <cmath>

#include "cf/string.h"
#include "runtime/class_registry.h"
#include "ui/forward.h"
#include "ui/button.h"
#include "ui/group_box.h"
#include "ui/image_view.h"
#include "ui/matrix.h"
#include "ui/outline_view.h"
#include "ui/popup_button.h"
#include "ui/scroll_view.h"
#include "ui/stepper.h"
#include "ui/table_view.h"
#include "ui/text_field.h"
#include "ui/window.h"

namespace rt {
namespace {

// The registry has a font type of its own; the fields are passed in the order family, size, bold.
ui::Font toUI(const Font& f) { return {f.family, f.size, f.bold}; }

// Reports success unconditionally, because the builder's wrapper has already refused a child that
// is not a view. Classes below View that set no handler of their own inherit this one.
Error addToView(ui::View& parent, ui::View& child) {
  parent.addSubview(&child);
  return {};
}

}  // namespace

// The superclass named for a class must also be its C++ base: inherited setters cast the target
// statically to the class they were written for, so a wrong name here would make that cast
// invalid. Each superclass is registered before its subclasses.
void registerUIClasses(Registry& r) {
  // The root, marked by the empty superclass name. The other classes here all descend from it, so
  // each of them accepts an identifier.
  ClassBuilder<ui::Responder>(ui::Responder::kClassName, "")
      .string("identifier", [](ui::Responder& o, const std::string& v) { o.setIdentifier(v); })
      .add(r);

  // These properties are applied before those of a subclass, since the registry lists the
  // superclass first. The child handler is likewise inherited until a subclass supplies another.
  ClassBuilder<ui::View>(ui::View::kClassName, ui::Responder::kClassName)
      .rect("frame", [](ui::View& v, gfx::Rect f) { v.setFrame(f); })
      .boolean("hidden", [](ui::View& v, bool h) { v.setHidden(h); })
      .integer("tag", [](ui::View& v, int64_t t) { v.setTag(t); })
      .string("toolTip", [](ui::View& v, const std::string& t) { v.setToolTip(t); })
      .children<ui::View>(addToView)
      .add(r);

  // The numbers in an enumeration table are cast to the toolkit's enum without a check, so they
  // must match its values: "center" is handed over as 2 and becomes ui::TextAlignment(2). The
  // temporary string made for stringValue lives until the call returns, so a setter that needs it
  // longer must keep its own reference. An empty reference for target reaches setTarget() as null.
  ClassBuilder<ui::Control>(ui::Control::kClassName, ui::View::kClassName)
      .boolean("enabled", [](ui::Control& c, bool e) { c.setEnabled(e); })
      .font("font", [](ui::Control& c, const Font& f) { c.setFont(toUI(f)); })
      .enumeration("alignment", {{"left", 0}, {"right", 1}, {"center", 2}, {"justified", 3}, {"natural", 4}},
                   [](ui::Control& c, int64_t a) { c.setAlignment(ui::TextAlignment(a)); })
      .enumeration("controlSize", {{"regular", 0}, {"small", 1}, {"mini", 2}},
                   [](ui::Control& c, int64_t s) { c.setControlSize(ui::ControlSize(s)); })
      .string("stringValue", [](ui::Control& c, const std::string& s) { c.setStringValue(cf::String::create(s).get()); })
      .integer("integerValue", [](ui::Control& c, int64_t v) { c.setIntegerValue(v); })
      .outlet<ui::Responder>("target", ui::Responder::kClassName,
                             [](ui::Control& c, ui::Responder* t) { c.setTarget(t); })
      .string("action", [](ui::Control& c, const std::string& a) { c.setAction(a); })
      .add(r);

  // The bezel numbers start at 1 and skip from 2 to 5, so a new name needs its explicit toolkit
  // value, not its position in the list. The button type is applied first and the state last,
  // after allowsMixedState, so the state meets a button that is already configured.
  ClassBuilder<ui::Button>(ui::Button::kClassName, ui::Control::kClassName)
      .enumeration("buttonType", {{"momentaryLight", 0}, {"pushOnPushOff", 1}, {"toggle", 2}, {"switch", 3},
                                  {"radio", 4}, {"momentaryChange", 5}, {"onOff", 6}, {"momentaryPushIn", 7}},
                   [](ui::Button& b, int64_t t) { b.setButtonType(ui::ButtonType(t)); })
      .enumeration("bezelStyle", {{"rounded", 1}, {"regularSquare", 2}, {"disclosure", 5}, {"shadowlessSquare", 6},
                                  {"circular", 7}, {"texturedSquare", 8}, {"helpButton", 9}, {"smallSquare", 10},
                                  {"texturedRounded", 11}, {"roundRect", 12}, {"recessed", 13},
                                  {"roundedDisclosure", 14}},
                   [](ui::Button& b, int64_t s) { b.setBezelStyle(ui::BezelStyle(s)); })
      .string("title", [](ui::Button& b, const std::string& t) { b.setTitle(t); })
      .string("alternateTitle", [](ui::Button& b, const std::string& t) { b.setAlternateTitle(t); })
      .boolean("bordered", [](ui::Button& b, bool v) { b.setBordered(v); })
      .boolean("allowsMixedState", [](ui::Button& b, bool v) { b.setAllowsMixedState(v); })
      .string("keyEquivalent", [](ui::Button& b, const std::string& k) { b.setKeyEquivalent(k); })
      .image("image", [](ui::Button& b, gfx::Image* i) { b.setImage(i); })
      .integer("state", [](ui::Button& b, int64_t s) { b.setState(s); })
      .add(r);

  // selectedIndex has to follow items: the index refers to the new list, and items begins by
  // removing whatever was there.
  ClassBuilder<ui::PopUpButton>(ui::PopUpButton::kClassName, ui::Button::kClassName)
      .boolean("pullsDown", [](ui::PopUpButton& p, bool v) { p.setPullsDown(v); })
      .boolean("autoenablesItems", [](ui::PopUpButton& p, bool v) { p.setAutoenablesItems(v); })
      // "-" is a separator.
      .stringList("items", [](ui::PopUpButton& p, const std::vector<std::string>& items) {
        // Makes the property replace the menu's contents; without it a second application would
        // append to the first.
        p.removeAllItems();
        for (const auto& t : items) {
          // Only a title that is exactly "-" counts: "Open", "-", "Quit" gives an item, a
          // separator and an item.
          if (t == "-")
            p.addSeparatorItem();
          else
            p.addItemWithTitle(t);
        }
      })
      .integer("selectedIndex", [](ui::PopUpButton& p, int64_t i) { p.selectItemAtIndex(i); })
      .add(r);

  // The chain's order matters here: grid lays out the cells, cellTitles then fills them and
  // selectedCell picks one of them. Moved ahead of grid, the last two would act on the old layout.
  ClassBuilder<ui::Matrix>(ui::Matrix::kClassName, ui::Control::kClassName)
      .enumeration("mode", {{"radio", 0}, {"highlight", 1}, {"list", 2}, {"track", 3}},
                   [](ui::Matrix& m, int64_t v) { m.setMode(ui::MatrixMode(v)); })
      .size("cellSize", [](ui::Matrix& m, gfx::Size s) { m.setCellSize(s); })
      .size("intercellSpacing", [](ui::Matrix& m, gfx::Size s) { m.setIntercellSpacing(s); })
      .boolean("allowsEmptySelection", [](ui::Matrix& m, bool v) { m.setAllowsEmptySelection(v); })
      // [rows, columns]; cells are radio buttons unless the matrix has a prototype.
      .size("grid", [](ui::Matrix& m, gfx::Size g) {
        // An existing prototype is left alone. A new one must be in place before the rows are
        // renewed below, or the cells would not take their kind from it.
        if (!m.prototype()) {
          cf::Ref<ui::ButtonCell> proto(new ui::ButtonCell());
          proto->setButtonType(ui::ButtonType::Radio);
          m.setPrototype(proto.get());
        }
        // The size is borrowed as a pair of counts, with width holding the rows and height the
        // columns: [2, 3] makes two rows of three. The values arrive as floating point and are
        // rounded to the nearest whole number.
        m.renewRows(int64_t(std::lround(g.width)), int64_t(std::lround(g.height)));
      })
      // Titles in row order; cells beyond the grid are ignored.
      .stringList("cellTitles", [](ui::Matrix& m, const std::vector<std::string>& titles) {
        // Runs on across rows: in a grid of two rows and three columns, row 1, column 0 takes
        // titles[3]. It also advances past a missing cell, so later titles stay aligned. Cells
        // left over when the titles run out keep what they had.
        size_t i = 0;
        for (int64_t row = 0; row < m.numberOfRows(); ++row)
          for (int64_t col = 0; col < m.numberOfColumns(); ++col, ++i)
            if (i < titles.size())
              if (ui::Cell* c = m.cellAtRowColumn(row, col)) c->setTitle(titles[i]);
      })
      // [row, column]
      .point("selectedCell", [](ui::Matrix& m, gfx::Point p) {
        // The point is a pair of indices from zero, x for the row and y for the column, the
        // reverse of the usual reading: [1, 2] is the third cell of the second row.
        m.selectCellAtRowColumn(int64_t(std::lround(p.x)), int64_t(std::lround(p.y)));
      })
      .add(r);

  // The text itself is not a property here; it comes through Control's stringValue, which is
  // applied before any of these.
  ClassBuilder<ui::TextField>(ui::TextField::kClassName, ui::Control::kClassName)
      .boolean("editable", [](ui::TextField& t, bool v) { t.setEditable(v); })
      .boolean("selectable", [](ui::TextField& t, bool v) { t.setSelectable(v); })
      .boolean("bordered", [](ui::TextField& t, bool v) { t.setBordered(v); })
      .boolean("bezeled", [](ui::TextField& t, bool v) { t.setBezeled(v); })
      .boolean("drawsBackground", [](ui::TextField& t, bool v) { t.setDrawsBackground(v); })
      .color("textColor", [](ui::TextField& t, gfx::Color c) { t.setTextColor(c); })
      .color("backgroundColor", [](ui::TextField& t, gfx::Color c) { t.setBackgroundColor(c); })
      .string("placeholder", [](ui::TextField& t, const std::string& p) { t.setPlaceholderString(p); })
      .boolean("wraps", [](ui::TextField& t, bool v) { t.setWraps(v); })
      .add(r);
  // Adds no properties, but needs its own entry so that a description can name it and get this C++
  // type from the factory. Its setters are all found through the superclasses.
  ClassBuilder<ui::SecureTextField>(ui::SecureTextField::kClassName, ui::TextField::kClassName).add(r);

  // Each enumeration has its own table, so "none" can be 2 for the scaling and 0 for the frame
  // style.
  ClassBuilder<ui::ImageView>(ui::ImageView::kClassName, ui::Control::kClassName)
      .enumeration("imageScaling", {{"proportionallyDown", 0}, {"axesIndependently", 1}, {"none", 2},
                                    {"proportionallyUpOrDown", 3}},
                   [](ui::ImageView& v, int64_t s) { v.setImageScaling(ui::ImageScaling(s)); })
      .enumeration("frameStyle", {{"none", 0}, {"photo", 1}, {"grayBezel", 2}, {"groove", 3}, {"button", 4}},
                   [](ui::ImageView& v, int64_t s) { v.setImageFrameStyle(ui::ImageFrameStyle(s)); })
      .image("image", [](ui::ImageView& v, gfx::Image* i) { v.setImage(i); })
      .add(r);

  // Sets no child handler, so children are added through View's.
  ClassBuilder<ui::GroupBox>(ui::GroupBox::kClassName, ui::View::kClassName)
      .string("title", [](ui::GroupBox& g, const std::string& t) { g.setTitle(t); })
      .font("titleFont", [](ui::GroupBox& g, const Font& f) { g.setTitleFont(toUI(f)); })
      .enumeration("titlePosition", {{"none", 0}, {"aboveTop", 1}, {"atTop", 2}, {"belowTop", 3},
                                     {"aboveBottom", 4}, {"atBottom", 5}, {"belowBottom", 6}},
                   [](ui::GroupBox& g, int64_t p) { g.setTitlePosition(ui::TitlePosition(p)); })
      .enumeration("borderType", {{"none", 0}, {"line", 1}, {"bezel", 2}, {"groove", 3}},
                   [](ui::GroupBox& g, int64_t b) { g.setBorderType(ui::BorderType(b)); })
      .add(r);

  // The limits come before doubleValue, so the value meets the final range. Control's integerValue
  // and stringValue are applied earlier still, while the stepper has its initial limits.
  ClassBuilder<ui::Stepper>(ui::Stepper::kClassName, ui::Control::kClassName)
      .number("minValue", [](ui::Stepper& s, double v) { s.setMinValue(v); })
      .number("maxValue", [](ui::Stepper& s, double v) { s.setMaxValue(v); })
      .number("increment", [](ui::Stepper& s, double v) { s.setIncrement(v); })
      .boolean("valueWraps", [](ui::Stepper& s, bool v) { s.setValueWraps(v); })
      .boolean("autorepeat", [](ui::Stepper& s, bool v) { s.setAutorepeat(v); })
      .number("doubleValue", [](ui::Stepper& s, double v) { s.setDoubleValue(v); })
      .add(r);

  // Derives from Responder and not from View, so a cell given as a child where a view is expected
  // fails the cast and is answered with kWrongClass.
  ClassBuilder<ui::Cell>(ui::Cell::kClassName, ui::Responder::kClassName).add(r);

  // Neither this class nor Responder has a child handler, so a column takes no children. Its
  // identifier is Responder's property.
  ClassBuilder<ui::TableColumn>(ui::TableColumn::kClassName, ui::Responder::kClassName)
      .string("title", [](ui::TableColumn& c, const std::string& t) { c.setTitle(t); })
      .number("width", [](ui::TableColumn& c, double w) { c.setWidth(w); })
      .boolean("editable", [](ui::TableColumn& c, bool v) { c.setEditable(v); })
      .boolean("hidden", [](ui::TableColumn& c, bool v) { c.setHidden(v); })
      .add(r);

  // Children are the columns; the data source and delegate are borrowed, like the target.
  ClassBuilder<ui::TableView>(ui::TableView::kClassName, ui::Control::kClassName)
      .number("rowHeight", [](ui::TableView& t, double h) { t.setRowHeight(h); })
      .boolean("hasHeader", [](ui::TableView& t, bool v) { t.setHasHeader(v); })
      .boolean("allowsMultipleSelection", [](ui::TableView& t, bool v) { t.setAllowsMultipleSelection(v); })
      .boolean("allowsEmptySelection", [](ui::TableView& t, bool v) { t.setAllowsEmptySelection(v); })
      .string("doubleAction", [](ui::TableView& t, const std::string& a) { t.setDoubleAction(a); })
      .outlet<ui::TableViewDataSource>("dataSource", "",
                                       [](ui::TableView& t, ui::TableViewDataSource* d) { t.setDataSource(d); })
      .outlet<ui::TableViewDelegate>("delegate", "",
                                     [](ui::TableView& t, ui::TableViewDelegate* d) { t.setDelegate(d); })
      .children<ui::TableColumn>([](ui::TableView& t, ui::TableColumn& c) {
        // This handler takes the place of View's, so an ordinary view given as a child of a table
        // is refused with kWrongClass. OutlineView inherits it.
        t.addTableColumn(&c);
        return Error{};
      })
      .add(r);
  // Declares dataSource and delegate again under the table's names because the outline setters
  // take other interfaces. The class name is empty, which leaves the builder's dynamic cast as the
  // test: an object that does not implement the outline interface makes the setter return false,
  // while an empty reference passes null.
  ClassBuilder<ui::OutlineView>(ui::OutlineView::kClassName, ui::TableView::kClassName)
      .outlet<ui::OutlineViewDataSource>("dataSource", "",
                                         [](ui::OutlineView& o, ui::OutlineViewDataSource* d) { o.setDataSource(d); })
      .outlet<ui::OutlineViewDelegate>("delegate", "",
                                       [](ui::OutlineView& o, ui::OutlineViewDelegate* d) { o.setDelegate(d); })
      .add(r);

  // The first child is the document view.
  ClassBuilder<ui::ScrollView>(ui::ScrollView::kClassName, ui::View::kClassName)
      .boolean("hasVerticalScroller", [](ui::ScrollView& s, bool v) { s.setHasVerticalScroller(v); })
      .boolean("hasHorizontalScroller", [](ui::ScrollView& s, bool v) { s.setHasHorizontalScroller(v); })
      .children<ui::View>([](ui::ScrollView& s, ui::View& v) {
        // Replaces View's handler, so the child becomes the document view through the scroll
        // view's own call instead of being added as a plain subview.
        s.setDocumentView(&v);
        return Error{};
      })
      .add(r);

  // Children go into the content view.
  ClassBuilder<ui::Window>(ui::Window::kClassName, ui::Responder::kClassName)
      .integer("styleMask", [](ui::Window& w, int64_t m) { w.setStyleMask(uint32_t(m)); })
      .string("title", [](ui::Window& w, const std::string& t) { w.setTitle(t); })
      .size("contentSize", [](ui::Window& w, gfx::Size s) { w.setContentSize(s); })
      .point("origin", [](ui::Window& w, gfx::Point p) { w.setFrameOrigin(p); })
      .integer("level", [](ui::Window& w, int64_t l) { w.setLevel(l); })
      .children<ui::View>([](ui::Window& w, ui::View& v) {
        // Window descends from Responder, so there is no inherited child handler to fall back on.
        // The check comes first because the next line dereferences the content view.
        if (!w.contentView()) return Error::make(kWrongClass, "window without a content view");
        w.contentView()->addSubview(&v);
        return Error{};
      })
      .add(r);
}

}  // namespace rt
