// The control table built from definitions, a PPD and a detail dictionary, and the construction
// helpers on the toolkit.
#include <gtest/gtest.h>

#include "../ppd/ppd_fixture.h"
#include "cf/number.h"
#include "controls/control_helpers.h"
#include "controls/control_table.h"
#include "controls/control_values.h"
#include "graphics/image.h"
#include "ui/button.h"
#include "ui/image_view.h"
#include "ui/matrix.h"
#include "ui/popup_button.h"
#include "ui/table_view.h"
#include "ui/text_field.h"

namespace {

using zttest::kOptionsPPD;
using zttest::openPPD;

// Calls nest, since a dictionary can itself be an entry's value. The tests build detail
// dictionaries this way: the outer key is a control's key, and the inner dictionary holds that
// control's settings.
cf::Ref<cf::Dictionary> dict(std::initializer_list<std::pair<const char*, cf::Ref<cf::Object>>> entries) {
  auto d = cf::MutableDictionary::create();
  for (const auto& [k, v] : entries) d->set(k, v);
  return d;
}

class Table : public ::testing::Test {
 protected:
  // Replaces the fixture's table with one made from these definitions. A record pointer belongs to
  // the table it was fetched from, so fetch records again after a second build. The count is
  // passed as int16_t, so the list must stay within that range.
  void build(std::vector<CTLDefinition> defs, const cf::Dictionary* detail, bool withPPD = true) {
    CTbl* t = nullptr;
    CTblCreate(&t, defs.data(), static_cast<int16_t>(defs.size()), withPPD ? ppd_.get() : nullptr, detail, nullptr);
    table_.reset(t);
    ASSERT_TRUE(table_);
  }
  PDEControlData* record(int32_t id) { return PDEControlDataGetByID(table_.get(), id); }

  // Declared before the table on purpose. Members are destroyed in reverse order, so the table,
  // which is built against this PPD, goes first.
  zttest::PPD ppd_ = openPPD(kOptionsPPD);
  zt::CTblPtr table_;
};

// MediaType's PPD default is its third choice (index 2); its fifth choice is "Coated".
TEST_F(Table, DefaultsByKind) {
  // One single-control table per case. A null def means no detail dictionary is passed at all,
  // which leaves the default to the PPD or to the control's kind.
  struct Case {
    const char* what;
    uint32_t kind;
    const char* key;
    cf::Ref<cf::Object> def;  // the detail entry's "Default", or none
    // One-based for pop-ups and radio groups: a detail number 0 gives 1, the keyword "coated"
    // matches index 4 regardless of case and gives 5, and "7 sheets" is read as 7 and gives 8. A
    // check box has only 0 or 1, so PPD index 2 becomes 1. A detail value of an unusable type,
    // such as an array, gives 1 for a pop-up and not the PPD's 3.
    int32_t defValue;
    // Equals the default except for a data browser with a detail number: detail 3 stays 3 as the
    // default, without the pop-up's added one, while the current value remains 0.
    int32_t value;
  } cases[] = {
      {"pop-up from the PPD", kCtlKindPopupButton, "MediaType", nullptr, 3, 3},
      {"pop-up, detail 0", kCtlKindPopupButton, "MediaType", cf::Number::create(0), 1, 1},
      {"pop-up, detail keyword", kCtlKindPopupButton, "MediaType", cf::str("coated"), 5, 5},
      {"pop-up, detail text number", kCtlKindPopupButton, "MediaType", cf::str("7 sheets"), 8, 8},
      {"radio group from the PPD", kCtlKindRadioGroup, "Order", nullptr, 2, 2},
      {"check box, detail true", kCtlKindCheckBox, "Staple", cf::Ref<cf::Object>(cf::Boolean::trueValue()), 1, 1},
      {"check box from the PPD index 2", kCtlKindCheckBox, "MediaType", nullptr, 1, 1},
      {"check box from the PPD index 0", kCtlKindCheckBox, "Stray", nullptr, 0, 0},
      {"data browser, detail 3", kCtlKindDataBrowser, "MediaType", cf::Number::create(3), 3, 0},
      {"data browser from the PPD", kCtlKindDataBrowser, "MediaType", nullptr, 3, 3},
      {"push button", kCtlKindPushButton, "MediaType", nullptr, 0, 0},
      {"detail of another type", kCtlKindPopupButton, "MediaType", cf::Array::create(), 1, 1},
  };
  for (const auto& c : cases) {
    cf::Ref<cf::Dictionary> detail;
    // The detail entry is found through the control's own key, so the same c.key goes into the
    // dictionary and the definition.
    if (c.def) detail = dict({{c.key, dict({{"Default", c.def}})}});
    build({{1, nullptr, c.kind, cf::str(c.key)}}, detail.get());
    EXPECT_EQ(PDEControlDataDefValue(record(1)), c.defValue) << c.what;
    EXPECT_EQ(PDEControlDataValue(record(1)), c.value) << c.what;
  }
}

// An edit field takes its limits, enable state and text from the detail entry under its key. A
// field without an entry still gets usable values.
TEST_F(Table, DetailEntryAndEditFields) {
  auto rule = dict({{"Type", cf::Number::create(2)}, {"MaxLength", cf::Number::create(4)}});
  // MaxValue is text and MinValue a number on purpose, because both forms have to come out as
  // integers. The text Default also serves twice, as the string "12" and as the integer 12.
  auto detail = dict({
      {"Copies", dict({{"TextInfo", rule}, {"MaxValue", cf::str("999")}, {"MinValue", cf::Number::create(1)},
                       {"Enable", cf::Ref<cf::Object>(cf::Boolean::falseValue())}, {"Default", cf::str("12")}})},
  });
  auto field = cf::make<ui::TextField>();
  // Only the first definition has a view; the others show that a record is filled in without one.
  build({{1, field.get(), kCtlKindEditText, cf::str("Copies")},
         {2, nullptr, kCtlKindUnicodeEditText, cf::str("Note")},
         {3, nullptr, kCtlKindStaticText, cf::str("Copies")},
         {}},
        detail.get());
  PDEControlData* copies = record(1);
  EXPECT_TRUE(PDEControlDataTextInfo(copies));
  EXPECT_EQ(PDEControlDataMaxValue(copies), 999);
  EXPECT_EQ(PDEControlDataMinValue(copies), 1);
  EXPECT_FALSE(PDEControlDataInitEnable(copies));
  EXPECT_EQ(PDEControlDataDefString(copies)->utf8(), "12");
  EXPECT_EQ(PDEControlDataGetEditTextString(copies)->utf8(), "12");
  // No one is added here, unlike a pop-up: the text "12" gives 12, not 13.
  EXPECT_EQ(PDEControlDataDefValue(copies), 12);
  // No entry: empty default and edit strings.
  EXPECT_EQ(PDEControlDataDefString(record(2))->utf8(), "");
  EXPECT_EQ(PDEControlDataGetEditTextString(record(2))->utf8(), "");
  // A control is enabled unless its detail entry says otherwise.
  EXPECT_TRUE(PDEControlDataInitEnable(record(2)));
  // Two controls share a key: the label gets the same settings but never a PPD option.
  EXPECT_FALSE(PDEControlDataInitEnable(record(3)));
  // A static text has no edit string at all, which is a null result. The edit field without an
  // entry has an empty string instead, so callers can tell the two apart.
  EXPECT_FALSE(PDEControlDataGetEditTextString(record(3)));
  // The edit string and the default are separate values: after this change to "34" the default
  // must still read "12".
  PDEControlDataSetEditTextString(copies, cf::str("34").get());
  EXPECT_EQ(PDEControlDataGetEditTextString(copies)->utf8(), "34");
  EXPECT_EQ(PDEControlDataDefString(copies)->utf8(), "12");
}

// Covers which kinds of control get a PPD option, and what each lookup returns when it finds
// nothing.
TEST_F(Table, PPDBindingAndLookups) {
  auto popup = cf::make<ui::PopUpButton>();
  auto label = cf::make<ui::TextField>();
  build({{5200, popup.get(), kCtlKindPopupButton, cf::str("MediaType")},
         {5201, label.get(), kCtlKindStaticText, cf::str("MediaType")},
         {5202, nullptr, kCtlKindPopupButton, cf::str("NoSuchOption")},
         {}},
        nullptr);
  // The closing empty definition is counted too, so three controls give 4. The count comes from
  // the caller, and the zero entry does not end the list early.
  EXPECT_EQ(PDEControlDataTblGetCount(table_.get()), 4);
  EXPECT_TRUE(PDEControlDataPPDInfo(record(5200)));
  EXPECT_FALSE(PDEControlDataPPDInfo(record(5201)));
  // A pop-up whose key names no option in the PPD still gets a record, only without PPD info.
  EXPECT_FALSE(PDEControlDataPPDInfo(record(5202)));
  // After the build the pop-up no longer enables its items by itself, which leaves each item's
  // state to the calling code.
  EXPECT_FALSE(popup->autoenablesItems());
  EXPECT_EQ(CTblGetID(table_.get(), label.get()), 5201);
  // A view the table does not hold gives -1, but a null table gives 0. Since 0 is also the
  // identifier of the closing record, the two results are not interchangeable.
  EXPECT_EQ(CTblGetID(table_.get(), cf::make<ui::TextField>().get()), -1);
  EXPECT_EQ(CTblGetID(nullptr, label.get()), 0);
  // Indexes are zero-based positions in the definition list, so the third definition, 5202, has
  // index 2.
  EXPECT_EQ(PDEControlDataIndexGetByTblID(table_.get(), 5202), 2);
  EXPECT_EQ(PDEControlDataIDGetByTblIndex(table_.get(), 1), 5201);
  // The last valid index is 3; 4 is one past it and gives -1 where an identifier is expected.
  EXPECT_EQ(PDEControlDataIDGetByTblIndex(table_.get(), 4), -1);
  EXPECT_FALSE(PDEControlDataGetByIndex(table_.get(), -1));
  // The closing all-zero definition is a record with identifier 0.
  EXPECT_EQ(PDEControlDataGetByID(table_.get(), 0), PDEControlDataGetByIndex(table_.get(), 3));
  EXPECT_EQ(PDEControlDataKind(record(0)), 0u);
  EXPECT_EQ(PDEControlDataKind(record(5200)), kCtlKindPopupButton);
  EXPECT_EQ(PDEControlDataKey(record(5200))->utf8(), "MediaType");
  EXPECT_EQ(PDEControlDataControl(record(5200)), popup.get());
  // An unknown identifier reads as disabled. 5200 has no detail entry and therefore reads as
  // enabled.
  EXPECT_FALSE(PDEControlDataInitEnableByTblID(table_.get(), 77));
  EXPECT_TRUE(PDEControlDataInitEnableByTblID(table_.get(), 5200));
  PDEControlDataSetHiddenByTblID(table_.get(), 5201, true);
  EXPECT_TRUE(label->isHidden());
  // Hiding an identifier that is not in the table has to pass without effect.
  PDEControlDataSetHiddenByTblID(table_.get(), 99, true);

  // The same option without a PPD: the default falls back to the first choice, 1, where the PPD
  // would have given 3.
  build({{1, nullptr, kCtlKindPopupButton, cf::str("MediaType")}}, nullptr, false);
  EXPECT_FALSE(PDEControlDataPPDInfo(record(1)));
  EXPECT_EQ(PDEControlDataDefValue(record(1)), 1);
}

// Accessors accept a null record and return a fixed value for it, setters ignore it, and the
// second half follows ownership of the PPD option up to the release.
TEST_F(Table, NullRecordsAndRelease) {
  EXPECT_EQ(PDEControlDataID(nullptr), 0);
  EXPECT_FALSE(PDEControlDataKey(nullptr));
  // The kind is unsigned, so its "no record" value is all bits set, the unsigned counterpart of
  // the -1 the integer getters return. The identifier is the exception with 0.
  EXPECT_EQ(PDEControlDataKind(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(PDEControlDataMinValue(nullptr), -1);
  EXPECT_EQ(PDEControlDataMaxValue(nullptr), -1);
  EXPECT_EQ(PDEControlDataDefValue(nullptr), -1);
  EXPECT_EQ(PDEControlDataValue(nullptr), -1);
  EXPECT_FALSE(PDEControlDataInitEnable(nullptr));
  EXPECT_FALSE(PDEControlDataData(nullptr));
  EXPECT_EQ(PDEControlDataTblGetCount(nullptr), 0);
  EXPECT_FALSE(PDEControlDataGetByID(nullptr, 0));
  PDEControlDataSetDefValue(nullptr, 1);
  PDEControlDataDefSetString(nullptr, cf::str("x").get());

  auto table = cf::make<ui::TableView>();
  CTLDefinition defs[] = {{1, table.get(), kCtlKindDataBrowser, cf::str("MediaType")}};
  // Held as a raw pointer and not in the fixture's table_, because the release call itself is
  // under test.
  CTbl* t = nullptr;
  CTblCreate(&t, defs, 1, ppd_.get(), nullptr, nullptr);
  PDEControlData* r = PDEControlDataGetByID(t, 1);
  // Fills the data field so that the release below also meets a record that carries data.
  r->data = cf::str("bundle data");
  PDEControlDataDefSetString(r, cf::str("Thin").get());
  // A null string is ignored and does not clear the default, so "Thin" has to survive. The same
  // holds for a null PPD option below.
  PDEControlDataDefSetString(r, nullptr);
  EXPECT_EQ(PDEControlDataDefString(r)->utf8(), "Thin");
  PDEControlDataSetPPDInfo(r, nullptr);
  EXPECT_TRUE(PDEControlDataPPDInfo(r));
  // A new record is the table's from now on; the replaced one stays its holder's.
  zt::PPDUIOptionPtr old(PDEControlDataPPDInfo(r));
  PPDUIOption* newer = CreatePPDUIOption(ppd_.get(), "Order", nullptr);
  // Ownership changes hands here: the record takes the new option and does not free the one it
  // held. The old pointer has to be picked up before this call, since the record no longer leads
  // to it afterwards.
  PDEControlDataSetPPDInfo(r, newer);
  EXPECT_EQ(PDEControlDataPPDInfo(r), newer);
  // Reading through the old option after the swap shows that the table left it alive.
  EXPECT_EQ(old->keyword->utf8(), "MediaType");
  CTbl** address = &t;
  // Takes the address of the table pointer so that it can null the caller's variable. That is what
  // makes a second release through the same address harmless.
  CTblRelease(address);
  EXPECT_EQ(t, nullptr);
  CTblRelease(address);  // twice: nothing
  CTblRelease(nullptr);
  // With no place to return a table, creation has to come back without writing anything.
  CTblCreate(nullptr, defs, 1, nullptr, nullptr, nullptr);
}

// Reads the current choice from the live view. The selections are made after the table is created,
// and the values below still follow them.
TEST(Values, ChoiceIndexesByKind) {
  auto ppd = openPPD(kOptionsPPD);
  auto popup = cf::make<ui::PopUpButton>();
  // A radio group's index runs along its one long side: three rows by one column here, one row by
  // three columns next. The two by two grid has no such side and gives -1.
  auto column = cf::make<ui::Matrix>(ui::Rect{0, 0, 100, 60}, ui::MatrixMode::Radio, 3, 1);
  auto row = cf::make<ui::Matrix>(ui::Rect{0, 0, 300, 20}, ui::MatrixMode::Radio, 1, 3);
  auto square = cf::make<ui::Matrix>(ui::Rect{0, 0, 40, 40}, ui::MatrixMode::Radio, 2, 2);
  auto box = cf::make<ui::Button>();
  CTLDefinition defs[] = {{1, popup.get(), kCtlKindPopupButton, cf::str("Order")},
                          {2, column.get(), kCtlKindRadioGroup, nullptr},
                          {3, row.get(), kCtlKindRadioGroup, nullptr},
                          {4, square.get(), kCtlKindRadioGroup, nullptr},
                          {5, box.get(), kCtlKindCheckBox, nullptr},
                          {6, popup.get(), kCtlKindPopupButton, nullptr}};
  CTbl* t = nullptr;
  CTblCreate(&t, defs, 6, ppd.get(), nullptr, nullptr);
  // Takes over the release; t stays usable as a plain pointer until the test ends.
  zt::CTblPtr owner(t);
  popup->addItemWithTitle("A");
  popup->addItemWithTitle("B");
  popup->selectItemAtIndex(1);
  column->selectCellAtRowColumn(2, 0);
  row->selectCellAtRowColumn(0, 1);
  box->setState(1);
  // The flag picks the numbering: with the second item selected, a pop-up gives 1 when zero-based
  // and 2 otherwise.
  auto value = [&](int32_t id, bool zeroBased) { return PDEControlDataGetIntValue(PDEControlDataGetByID(t, id), zeroBased); };
  EXPECT_EQ(value(1, true), 1);
  EXPECT_EQ(value(1, false), 2);
  EXPECT_EQ(value(2, true), 2);
  EXPECT_EQ(value(3, true), 1);
  EXPECT_EQ(value(4, true), -1);
  EXPECT_EQ(value(5, true), 1);
  // A check box returns its state, not a position, so the numbering flag does not add one.
  EXPECT_EQ(value(5, false), 1);
  EXPECT_EQ(value(6, true), -1);  // a pop-up without PPD info
  EXPECT_EQ(PDEControlDataGetIntValue(nullptr, true), -1);
}

// ---- construction helpers

TEST(Helpers, PopupItemStates) {
  auto popup = ZTCreatePopUpButton({10, 10, 120, 22});
  EXPECT_FALSE(popup->autoenablesItems());
  EXPECT_FALSE(popup->pullsDown());
  for (const char* t : {"One", "Two", "Three"}) popup->addItemWithTitle(t);
  popup->itemAtIndex(1)->setEnabled(false);
  // Filled with 9, which is neither state, so that an untouched entry can be told from a written
  // one.
  uint8_t states[3] = {9, 9, 9};
  EXPECT_EQ(CCGetPopupButtonItemState(popup.get(), 3, states), 3);
  EXPECT_EQ(std::vector<int>(states, states + 3), (std::vector<int>{1, 0, 1}));
  uint8_t two[3] = {9, 9, 9};
  // The count limits only what is written. The result is still the pop-up's full item count, 3,
  // and the third entry keeps its 9.
  EXPECT_EQ(CCGetPopupButtonItemState(popup.get(), 2, two), 3);
  EXPECT_EQ(two[2], 9);
  uint8_t none[1] = {9};
  // A control of another class and a null control both give -1, and the buffer stays as it was.
  EXPECT_EQ(CCGetPopupButtonItemState(cf::make<ui::Button>().get(), 1, none), -1);
  EXPECT_EQ(CCGetPopupButtonItemState(nullptr, 1, none), -1);
  EXPECT_EQ(none[0], 9);
}

// These setters take loosely typed objects and check the type themselves, so a wrong one has to
// pass without effect.
TEST(Helpers, GuardedSetters) {
  auto image = cf::make<ui::ImageView>();
  CCControlSetStaticText(image.get(), cf::str("text").get());
  // A view that holds no text may return null or an empty string; either is accepted.
  EXPECT_FALSE(image->stringValue() && !image->stringValue()->empty());
  auto label = ZTCreateStaticText({0, 0, 80, 17});
  CCControlSetStaticText(label.get(), cf::str("Copies").get());
  EXPECT_EQ(label->stringValue()->utf8(), "Copies");
  // Not a view at all, which the hide and text setters have to tolerate.
  cf::Ref<cf::String> notAView = cf::str("x");
  CCControlSetHidden(notAView.get(), 1);
  CCControlSetStaticText(notAView.get(), cf::str("y").get());
  CCControlSetHidden(label.get(), 1);
  EXPECT_TRUE(label->isHidden());

  // Only a platform image is shown, and only then is the control made visible.
  image->setHidden(true);
  // A file name is a string, not an image, so the image stays unset and the view stays hidden.
  CCControlSetIcon(image.get(), cf::str("icon.png").get());
  EXPECT_TRUE(image->isHidden());
  EXPECT_FALSE(image->image());
  cf::Ref<gfx::Image> picture = gfx::Image::create(4, 4);
  CCControlSetIcon(image.get(), picture.get());
  EXPECT_EQ(image->image(), picture.get());
  EXPECT_FALSE(image->isHidden());
}

// Unlike the setter that takes an image, the one that takes a file URL leaves a hidden view
// hidden.
TEST(Helpers, IconFromAFileKeepsVisibility) {
  std::string path = ::testing::TempDir() + "/zt-icon.png";
  auto ctx = gfx::BitmapContext::create(8, 8);
  ASSERT_TRUE(ctx);
  ASSERT_TRUE(gfx::writePNG(*ctx->makeImage(), path));
  auto image = cf::make<ui::ImageView>();
  image->setHidden(true);
  CCControlSetIconWithPath(image.get(), cf::URL::createFileURL(path).get());
  ASSERT_TRUE(image->image());
  // The width of 8 matches the bitmap written above, so the image really came from the file.
  EXPECT_EQ(image->image()->width(), 8);
  EXPECT_TRUE(image->isHidden());
  auto other = cf::make<ui::ImageView>();
  // A missing file and a null URL both leave the view without an image.
  CCControlSetIconWithPath(other.get(), cf::URL::createFileURL(path + ".missing").get());
  CCControlSetIconWithPath(other.get(), nullptr);
  EXPECT_FALSE(other->image());
}

TEST(Helpers, RadioGroups) {
  // The results come back columns first, while the matrix is made rows first: 1 row by 4 columns
  // gives 4 and 1. A grid with more than one of both gives 0 and 0.
  struct Case {
    int64_t rows, columns;
    int32_t outColumns, outRows;
  } cases[] = {{2, 2, 0, 0}, {1, 1, 1, 1}, {3, 1, 1, 3}, {1, 4, 4, 1}};
  for (const auto& c : cases) {
    auto m = cf::make<ui::Matrix>(ui::Rect{0, 0, 100, 100}, ui::MatrixMode::Radio, c.rows, c.columns);
    // Starts at -5, a value no case expects, so an output that is not written fails the check.
    int32_t cols = -5, rows = -5;
    mGetRadioItemNum(m.get(), &cols, &rows);
    EXPECT_EQ(cols, c.outColumns) << c.rows << "x" << c.columns;
    EXPECT_EQ(rows, c.outRows) << c.rows << "x" << c.columns;
  }
  int32_t cols = 7;
  // A null matrix leaves the outputs alone, so the 7 stays.
  mGetRadioItemNum(nullptr, &cols, &cols);
  EXPECT_EQ(cols, 7);

  // The rectangle describes one button, not the group: three rows of height 20 make a frame 60
  // high, with width and origin unchanged.
  auto radio = ZTCreateRadioButton(3, {20, 30, 150, 20});
  EXPECT_EQ(radio->numberOfRows(), 3);
  EXPECT_EQ(radio->numberOfColumns(), 1);
  EXPECT_EQ(radio->frame().height, 60);
  EXPECT_EQ(radio->frame().width, 150);
  EXPECT_EQ(radio->frame().x, 20);
  EXPECT_EQ(radio->cellSize().height, 20);
  EXPECT_EQ(radio->mode(), ui::MatrixMode::Radio);
  for (int64_t r = 0; r < 3; ++r) {
    auto* cell = dynamic_cast<ui::ButtonCell*>(radio->cellAtRowColumn(r, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->title(), "test");
    EXPECT_TRUE(cell->isRadio());
    // Rows start at 0, 20 and 40, without spacing between them.
    EXPECT_EQ(radio->cellFrameAtRowColumn(r, 0).y, 20.0 * r);
  }
}

TEST(Helpers, TextFieldsAndMoving) {
  auto label = ZTCreateStaticText({5, 6, 70, 17});
  EXPECT_FALSE(label->isBordered());
  EXPECT_FALSE(label->isBezeled()) << "a bezel draws a border too";
  EXPECT_FALSE(label->isEditable());
  EXPECT_FALSE(label->drawsBackground());
  // The enabled state of a label shows in its text colour, so the colour is what gets checked.
  ZTStaticTextSetEnable(label.get(), false);
  EXPECT_EQ(label->textColor().r, ui::colors::disabledText.r);
  ZTStaticTextSetEnable(label.get(), true);
  EXPECT_EQ(label->textColor().r, ui::colors::text.r);
  // The flag selects the secure field class; with false the result must not be one.
  EXPECT_TRUE(dynamic_cast<ui::SecureTextField*>(ZTCreateEditText(true, {0, 0, 90, 22}).get()));
  auto plain = ZTCreateEditText(false, {1, 2, 90, 22});
  EXPECT_FALSE(dynamic_cast<ui::SecureTextField*>(plain.get()));
  EXPECT_EQ(plain->frame().y, 2);

  ZTMoveControl(label.get(), 0, 0, 0);
  EXPECT_EQ(label->frame().x, 5);
  // Mode 0 moves by an offset: from (5, 6) by (10, -2) to (15, 4).
  ZTMoveControl(label.get(), 0, 10, -2);
  EXPECT_EQ(label->frame().x, 15);
  EXPECT_EQ(label->frame().y, 4);
  // Mode 1 sets the origin itself, so (0, 0) moves the label to the corner where mode 0 left it in
  // place. The size is kept.
  ZTMoveControl(label.get(), 1, 0, 0);
  EXPECT_EQ(label->frame().x, 0);
  EXPECT_EQ(label->frame().y, 0);
  EXPECT_EQ(label->frame().width, 70);
  ZTMoveControl(nullptr, 1, 3, 3);
}

}  // namespace
