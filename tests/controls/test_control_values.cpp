// Control values, PPD binding, enabling and text checks on real toolkit controls bound to the
// sample PPD through the simulated host.
#include <gtest/gtest.h>

#include "../core/frame_fixture.h"
#include "base/key_table.h"
#include "core/alerts.h"
#include "controls/control_helpers.h"
#include "controls/control_table.h"
#include "controls/control_text_check.h"
#include "controls/control_values.h"
#include "ppd/ppd_lookup.h"
#include "controls/ppd_menus.h"
#include "ppd/ppd_writers.h"
#include "printcore/cups_ppd.h"
#include "store/ticket.h"
#include "ui/group_box.h"
#include "ui/matrix.h"
#include "ui/popup_button.h"
#include "ui/stepper.h"
#include "ui/text_field.h"

namespace {

// Opens the sample printer and keeps a pane, its controls and one control table. A test adds
// controls first and then builds the table, whose records refer to them.
class ControlValues : public zttest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    open("Orbita_71K_3");
    pane_ = cf::make<ui::View>(ui::Rect{0, 0, 500, 400});
  }
  template <class T>
  T* add(cf::Ref<T> control) {
    pane_->addSubview(control.get());
    // Tests work with raw pointers, and this reference keeps each control alive for the whole
    // test, even after the table is rebuilt without it.
    controls_.push_back(control);
    return control.get();
  }
  // Builds the table over the host's PPD.
  void build(std::vector<CTLDefinition> defs) {
    // The table ends with an empty definition, and the size passed on counts it. Taking defs by
    // value lets the helper append it without touching the caller's list.
    defs.push_back({});
    ppd_file_t* ppd = nullptr;
    ASSERT_EQ(GetPPDReference(session(), &ppd), 0);
    CTbl* t = nullptr;
    CTblCreate(&t, defs.data(), static_cast<int16_t>(defs.size()), ppd, nullptr, session());
    ASSERT_TRUE(t);
    // Replaces the table of an earlier build, so record pointers taken before this call are no
    // longer valid and must be fetched again.
    table_.reset(t);
  }
  PDEControlData* record(int32_t id) { return PDEControlDataGetByID(table_.get(), id); }
  static bool same(gfx::Color a, gfx::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
  // The PPD getters can return objects other than strings, such as a Boolean for a box without a
  // PPD option. The fallback text makes such a result fail with a readable message instead of a
  // crash.
  static std::string text(const cf::Ref<cf::Object>& o) {
    auto* s = cf::dyn<cf::String>(o.get());
    return s ? s->utf8() : "(not a string)";
  }

  cf::Ref<ui::View> pane_;
  std::vector<cf::Ref<cf::Object>> controls_;
  // Declared last so that it is destroyed first, while the controls its records point to still
  // exist.
  zt::CTblPtr table_;
};

// Follows one popup through its three forms of a value: the keyword stored in the ticket, the text
// shown to the user, and the item's position.
TEST_F(ControlValues, PopUpKeywordsIndexesAndDefaults) {
  auto* popup = add(ZTCreatePopUpButton({10, 10, 150, 22}));
  build({{1, popup, kCtlKindPopupButton, cf::str("ZTDuplex")}});
  CTblUISetByPPD(table_.get(), nullptr, nullptr, session());
  PDEControlData* r = record(1);
  ASSERT_EQ(popup->numberOfItems(), 3);
  EXPECT_EQ(PDEControlDataGetPPDItemCount(r), 3);

  PDEControlDataSetPPDValueString(r, cf::str("dOuBlE").get());  // keywords compare ignoring case
  EXPECT_EQ(popup->indexOfSelectedItem(), 1);
  // False asks for the PPD keyword, true for the translated text of the same choice.
  EXPECT_EQ(text(PDEControlDataGetPPDValueString(r, false)), "Double");
  EXPECT_EQ(text(PDEControlDataGetPPDValueString(r, true)), "2-Sided");
  // True asks for a position counted from 0, false for one counted from 1; Double is therefore 1
  // and then 2. The setter takes the same flag.
  EXPECT_EQ(PDEControlDataGetIntValue(r, true), 1);
  EXPECT_EQ(PDEControlDataGetIntValue(r, false), 2);

  PDEControlDataSetPPDValueString(r, cf::str("Quadruple").get());  // not a choice: the PPD default
  EXPECT_EQ(popup->indexOfSelectedItem(), 0);
  // A hidden item is not shown either.
  popup->itemAtIndex(2)->setHidden(true);
  PDEControlDataSetPPDValueString(r, cf::str("Booklet").get());
  // Booklet is a valid keyword, but its item is hidden, so the popup falls back to the default
  // Single at index 0.
  EXPECT_EQ(popup->indexOfSelectedItem(), 0);

  PDEControlDataSetIntValue(r, 3, false);
  // Position 3 counted from 1 is index 2. That item is still hidden, so setting by position does
  // not apply the check that setting by keyword does.
  EXPECT_EQ(popup->indexOfSelectedItem(), 2);
  // Takes the popup's current selection into the record, whose stored value counts from 0.
  PDEControlDataUpdateSetting(r);
  EXPECT_EQ(PDEControlDataValue(r), 2);
  PDEControlDataSetDefaultSetting(r);
  EXPECT_EQ(popup->indexOfSelectedItem(), 0);
  EXPECT_EQ(PDEControlDataGetPPDDefaultString(r, false)->utf8(), "Single");
  // The lookup ignores case but returns the spelling used in the PPD.
  EXPECT_EQ(PDEControlDataGetPPDAliasKey(r, cf::str("booklet").get())->utf8(), "Booklet");

  // The ticket gets the keyword, the PPD the mark.
  PDEControlDataSetIntValue(r, 1, true);
  // One call has to update both places: the ticket is read back through the session, the mark
  // through libcups.
  UpdateTicketWithPDEControl(r, session());
  cf::String* value = nullptr;
  ASSERT_EQ(PDECustomGetJobTicketPPDDict(session(), cf::str("ZTDuplex").get(), &value), 0);
  EXPECT_EQ(value->utf8(), "Double");
  ppd_file_t* ppd = nullptr;
  ASSERT_EQ(GetPPDReference(session(), &ppd), 0);
  EXPECT_STREQ(ppdFindMarkedChoice(ppd, "ZTDuplex")->choice, "Double");
}

// One box is bound to an option of the PPD, the other to a key the PPD does not have. The second
// has no choices to look up and works on its bare state.
TEST_F(ControlValues, CheckBoxesWithAndWithoutPPD) {
  auto* bound = add(cf::make<ui::Button>(ui::Rect{10, 40, 100, 18}, "Collate"));
  auto* plain = add(cf::make<ui::Button>(ui::Rect{10, 60, 100, 18}, "Option"));
  bound->setButtonType(ui::ButtonType::Switch);
  plain->setButtonType(ui::ButtonType::Switch);
  build({{1, bound, kCtlKindCheckBox, cf::str("Collate")}, {2, plain, kCtlKindCheckBox, cf::str("NoSuchOption")}});
  PDEControlData* r = record(1);
  bound->setState(1);
  EXPECT_EQ(text(PDEControlDataGetPPDValueString(r, false)), "True");
  PDEControlDataSetPPDValueString(r, cf::str("False").get());
  EXPECT_EQ(bound->state(), 0);

  PDEControlData* p = record(2);
  // Without a PPD option only the exact spelling "True" switches the box on; "true" and "TRUE"
  // switch it off, whereas keywords of a bound control are compared ignoring case.
  struct Case {
    const char* keyword;
    int64_t state;
  } cases[] = {{"True", 1}, {"true", 0}, {"TRUE", 0}, {"False", 0}, {"", 0}};
  for (const auto& c : cases) {
    // Starting from the opposite state makes each case prove a write: for "true" the box starts at
    // 1 and must end at 0.
    plain->setState(1 - c.state);
    PDEControlDataSetPPDValueString(p, cf::str(c.keyword).get());
    EXPECT_EQ(plain->state(), c.state) << c.keyword;
  }
  plain->setState(1);
  // An unbound box yields a Boolean rather than a keyword string, and the comparison is by address
  // with the shared true object.
  EXPECT_EQ(PDEControlDataGetPPDValueString(p, false).get(), cf::Boolean::trueValue());
  EXPECT_EQ(PDEControlDataGetIntValue(p, true), 1);
}

// Boolean options whose PPD lists the on choice first (as many do): the box's state maps to the
// choice by keyword, both ways, for defaults, reads, writes and the ticket.
class TrueFirstCheckBoxes : public ControlValues {
 protected:
  // Skips ControlValues::SetUp on purpose, because that would open the printer before its PPD is
  // rewritten here. The pane it would have made is therefore created at the end.
  void SetUp() override {
    FrameTest::SetUp();
    const std::string ppd = "/etc/cups/ppd/Orbita_71K_3.ppd";
    std::string text = root_.read(ppd);
    const std::string collate = "*Collate False/Off: \"<</Collate false>>setpagedevice\"\n";
    size_t at = text.find(collate);
    ASSERT_NE(at, std::string::npos);
    text.erase(at, collate.size());
    // Searched only after the erase, as removing the line shifts everything behind it. Putting the
    // False line back just before CloseUI leaves True as the first choice.
    at = text.find("*CloseUI: *Collate");
    text.insert(at, collate);
    // With the default off and listed second, the default's index is 1 while the box's state must
    // be 0, so code that mixed up the two would be caught.
    replace(text, "*DefaultCollate: True", "*DefaultCollate: False");
    // Adds a second option with the keywords Yes and No, so the mapping cannot pass by knowing
    // only True and False.
    text += "\n*OpenUI *ZTSwitch/Switch: Boolean\n*DefaultZTSwitch: No\n*ZTSwitch Yes/Yes: \"\"\n"
            "*ZTSwitch No/No: \"\"\n*CloseUI: *ZTSwitch\n";
    root_.write(ppd, text);
    open("Orbita_71K_3");
    pane_ = cf::make<ui::View>(ui::Rect{0, 0, 500, 400});
  }
  // Changes the first match only. A missing pattern is reported as a fatal failure with the text
  // that was sought.
  static void replace(std::string& s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
  }
};

// Each value is carried through the box in both directions, once for True and False and once for
// Yes and No.
TEST_F(TrueFirstCheckBoxes, StateFollowsTheChoiceKeyword) {
  struct Case {
    const char* key;
    const char* on;
    const char* off;
  } cases[] = {{"Collate", "True", "False"}, {"ZTSwitch", "Yes", "No"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto* box = add(cf::make<ui::Button>(ui::Rect{10, 40, 100, 18}, c.key));
    box->setButtonType(ui::ButtonType::Switch);
    build({{1, box, kCtlKindCheckBox, cf::str(c.key)}});
    PDEControlData* r = record(1);
    ASSERT_TRUE(PDEControlDataPPDInfo(r));
    ASSERT_EQ(PPDUIOptionIndexToKey(PDEControlDataPPDInfo(r), 0)->utf8(), c.on) << "the on choice comes first";
    // The default value is a box state, not a choice index: the default choice sits at index 1
    // here, yet the value is 0.
    EXPECT_EQ(PDEControlDataDefValue(r), 0) << "the PPD's default is off";

    // Set to on before each way of applying the default, since a box that was already off would
    // hide a call that did nothing.
    box->setState(1);
    PDECustomSetPPDItemsForControlArgument(cf::str(c.key).get(), kCtlKindCheckBox, box, nullptr, session());
    EXPECT_EQ(box->state(), 0);
    box->setState(1);
    PDEControlDataSetDefaultSetting(r);
    EXPECT_EQ(box->state(), 0);

    box->setState(1);
    EXPECT_EQ(text(PDEControlDataGetPPDValueString(r, false)), c.on);
    UpdateTicketWithPDEControl(r, session());
    cf::String* value = nullptr;
    ASSERT_EQ(PDECustomGetJobTicketPPDDict(session(), cf::str(c.key).get(), &value), 0);
    EXPECT_EQ(value->utf8(), c.on);
    ppd_file_t* ppd = nullptr;
    ASSERT_EQ(GetPPDReference(session(), &ppd), 0);
    EXPECT_STREQ(ppdFindMarkedChoice(ppd, c.key)->choice, c.on);

    box->setState(0);
    EXPECT_EQ(text(PDEControlDataGetPPDValueString(r, false)), c.off);
    // The off state goes through the other ticket writer, so both writers are checked for mapping
    // the state by keyword.
    PDECustomSetJobTicketWithArgument(r, session());
    ASSERT_EQ(PDECustomGetJobTicketPPDDict(session(), cf::str(c.key).get(), &value), 0);
    EXPECT_EQ(value->utf8(), c.off);

    PDEControlDataSetPPDValueString(r, cf::str(c.on).get());
    EXPECT_EQ(box->state(), 1);
    PDEControlDataSetPPDValueString(r, cf::str(c.off).get());
    EXPECT_EQ(box->state(), 0);
  }
}

// A radio group needs its cells in a single row or a single column, so that one number can name a
// cell. The 2 by 2 matrix has neither shape and reports -1 for both its count and its value.
TEST_F(ControlValues, RadioShapesAndEditFields) {
  auto* column = add(cf::make<ui::Matrix>(ui::Rect{0, 0, 100, 60}, ui::MatrixMode::Radio, 3, 1));
  auto* row = add(cf::make<ui::Matrix>(ui::Rect{0, 0, 300, 20}, ui::MatrixMode::Radio, 1, 3));
  auto* square = add(cf::make<ui::Matrix>(ui::Rect{0, 0, 100, 40}, ui::MatrixMode::Radio, 2, 2));
  build({{1, column, kCtlKindRadioGroup, cf::str("ZTDuplex")},
         {2, row, kCtlKindRadioGroup, cf::str("Fold")},
         {3, square, kCtlKindRadioGroup, cf::str("ZTDuplex")}});
  PDEControlDataSetIntValue(record(1), 2, true);
  EXPECT_EQ(column->selectedRow(), 2);
  EXPECT_EQ(text(PDEControlDataGetPPDValueString(record(1), false)), "Booklet");
  PDEControlDataSetPPDValueString(record(2), cf::str("Stitch").get());
  // Stitch is the third choice of Fold: column 2 counted from 0, and 3 from the getter that counts
  // from 1.
  EXPECT_EQ(row->selectedColumn(), 2);
  EXPECT_EQ(PDEControlDataGetIntValue(record(2), false), 3);
  EXPECT_EQ(PDEControlDataItemGetCount(record(1)), 3);
  EXPECT_EQ(PDEControlDataItemGetCount(record(3)), -1);
  EXPECT_EQ(PDEControlDataGetIntValue(record(3), true), -1);
  PDEControlDataItemSetEnabled(record(2), 0, false);  // item 0 is item 1
  EXPECT_FALSE(row->cellAtRowColumn(0, 0)->isEnabled());
  EXPECT_FALSE(PDEControlDataItemIsEnabled(record(2), 1));
  EXPECT_TRUE(PDEControlDataItemIsEnabled(record(2), 2));

  // An edit field: text in and out; a control without text reads "NULL".
  auto* field = add(ZTCreateEditText(false, {0, 0, 100, 22}));
  auto* icon = add(cf::make<ui::View>(ui::Rect{0, 0, 10, 10}));
  // Builds a new table in place of the radio one, so record(1) and record(2) now mean the field
  // and the icon.
  build({{1, field, kCtlKindEditText, cf::str("JobName")}, {2, icon, kCtlKindEditText, cf::str("Other")}});
  PDEControlDataSetPPDValueString(record(1), cf::str("Report").get());
  EXPECT_EQ(field->stringValue()->utf8(), "Report");
  EXPECT_EQ(text(PDEControlDataGetPPDValueString(record(1), false)), "Report");
  EXPECT_EQ(text(PDEControlDataGetPPDValueString(record(2), false)), "NULL");
  PDEControlDataUpdateSetting(record(1));
  EXPECT_EQ(PDEControlDataGetEditTextString(record(1))->utf8(), "Report");
}

// A related control is hidden along with a disabled record only if no enabled record also names
// it. With record 2 present, control 3 stays visible although record 1 is disabled; without it,
// control 3 follows record 1.
TEST_F(ControlValues, RelatedControlsFollowOnlyDisabledOnes) {
  for (bool withEnabledRelative : {true, false}) {
    SCOPED_TRACE(withEnabledRelative ? "record 2 enabled and related" : "only record 1 related");
    auto* a = add(ZTCreatePopUpButton({0, 0, 100, 22}));
    auto* b = add(ZTCreatePopUpButton({0, 30, 100, 22}));
    auto* c = add(ZTCreatePopUpButton({0, 60, 100, 22}));
    std::vector<CTLDefinition> defs = {{1, a, kCtlKindPopupButton, cf::str("ZTDuplex")},
                                       {3, c, kCtlKindPopupButton, cf::str("Fold")}};
    // Inserted in the middle to keep the definitions in ID order.
    if (withEnabledRelative) defs.insert(defs.begin() + 1, {2, b, kCtlKindPopupButton, cf::str("Binding")});
    build(defs);
    // Has to come after build, which creates the record, and before CTblUISetByPPD, which applies
    // the flag to the control.
    record(1)->initEnable = 0;
    // The first number is the count of IDs in the list, so this names just control 3.
    static const ST_RELATED_ID kRelated3 = {1, {3}};
    // The Binding row stays in the table in both rounds; in the second it refers to a control ID
    // that has no record, and it must then have no effect.
    const KEYTABLE_UICST_PPD keys[] = {
        {"ZTDuplex", 1, &kRelated3}, {"Binding", 2, &kRelated3}, {"Fold", 3, nullptr}, {"", 0, nullptr}};
    CTblUISetByPPD(table_.get(), nullptr, keys, session());
    EXPECT_TRUE(a->isHidden());
    EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(c->isHidden(), !withEnabledRelative);
    EXPECT_EQ(c->isEnabled(), withEnabledRelative);
    EXPECT_EQ(c->numberOfItems(), 3);  // filled from the PPD either way
  }
}

TEST_F(ControlValues, KeyTableEndsAtAnEmptyKey) {
  auto* a = add(ZTCreatePopUpButton({0, 0, 100, 22}));
  auto* c = add(ZTCreatePopUpButton({0, 60, 100, 22}));
  build({{1, a, kCtlKindPopupButton, cf::str("ZTDuplex")}, {3, c, kCtlKindPopupButton, cf::str("Fold")}});
  record(1)->initEnable = 0;
  // The row after the end marker is not part of the table (a marker with an empty key keeps its
  // control ID).
  static const ST_RELATED_ID kRelated3 = {1, {3}};
  // The marker carries ID 7, so a reader that waited for a zero ID would run on to the ZTDuplex
  // row and hide control 3 as a relative of the disabled record 1.
  const KEYTABLE_UICST_PPD keys[] = {{"Fold", 3, nullptr}, {"", 7, nullptr}, {"ZTDuplex", 1, &kRelated3}};
  CTblUISetByPPD(table_.get(), nullptr, keys, session());
  // Record 1 is hidden by its own initEnable flag, although its row lies behind the marker; only
  // the related control depends on the key table.
  EXPECT_TRUE(a->isHidden());
  EXPECT_FALSE(c->isHidden());
  EXPECT_TRUE(c->isEnabled());
}

// The box's title is replaced by a separate label, because the label's text colour can then show
// the disabled state.
TEST_F(ControlValues, GroupBoxGetsOneTitleLabel) {
  auto* box = add(cf::make<ui::GroupBox>(ui::Rect{20, 30, 200, 100}, "Finishing"));
  auto* label = add(ZTCreateStaticText({0, 0, 80, 17}));
  build({{1, box, kCtlKindGroupBox, nullptr}, {2, label, kCtlKindStaticText, nullptr}});
  const size_t before = pane_->subviews().size();
  // Read before the first enabling call, which empties the title the rectangle describes.
  const ui::Rect t = box->titleRect();
  PDEControlDataSetEnabled(record(1), false);
  PDEControlDataSetEnabled(record(1), false);
  PDEControlDataSetEnabled(record(1), true);
  // Three calls add only one label: the first creates it, the later ones find it in the record.
  EXPECT_EQ(pane_->subviews().size(), before + 1);
  ui::TextField* title = record(1)->titleLabel.get();
  ASSERT_TRUE(title);
  EXPECT_EQ(title->stringValue()->utf8(), "Finishing");
  EXPECT_EQ(box->title(), "");
  // The title's rectangle is relative to the box, but the label lies in the pane, so the box's
  // origin of 20, 30 is added.
  EXPECT_EQ(title->frame().x, t.x + 20);
  EXPECT_EQ(title->frame().y, t.y + 30);
  EXPECT_TRUE(same(title->textColor(), ui::colors::text));
  PDEControlDataSetEnabled(record(1), false);
  EXPECT_TRUE(same(title->textColor(), ui::colors::disabledText));
  PDEControlDataSetHidden(record(1), true);
  // The label is a sibling of the box, not its child, so hiding has to be passed on to it
  // explicitly.
  EXPECT_TRUE(title->isHidden());
  EXPECT_TRUE(PDEControlDataIsHidden(record(1)));
  PDEControlDataSetEnabled(record(2), false);
  EXPECT_TRUE(same(label->textColor(), ui::colors::disabledText));
}

// The step follows the decimals of the reference text and the unit. In millimetres "12" gives 1,
// "12.5" gives 0.1 and "12.25" gives 0.05; in inches the same texts give 0.1, 0.01 and 0.005.
// Inches apply only if the locale is not metric and the flag allows them, as the last case shows.
TEST_F(ControlValues, StepperIncrementsAndLimits) {
  struct Case {
    const char* reference;
    bool metric;
    bool inch;
    double increment;
    double min, max;
  } cases[] = {
      {"12.5", true, true, 0.1, 10, 420},   {"12.25", true, true, 0.05, 10, 420},
      {"12", true, true, 1, 10, 420},       {"12.5", false, true, 0.01, 10 / 25.4, 420 / 25.4},
      {"12.25", false, true, 0.005, 10 / 25.4, 420 / 25.4}, {"12", false, true, 0.1, 10 / 25.4, 420 / 25.4},
      {"12.5", false, false, 0.1, 10, 420},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + (c.metric ? " metric" : " US") + (c.inch ? " inch" : ""));
    ::setenv("LC_ALL", c.metric ? "de_DE.UTF-8" : "en_US.UTF-8", 1);
    auto* stepper = add(cf::make<ui::Stepper>(ui::Rect{0, 0, 15, 22}));
    auto* field = add(ZTCreateEditText(false, {0, 0, 60, 22}));
    build({{1, stepper, ZTFourCharCode("larr"), nullptr}, {2, field, kCtlKindEditText, cf::str("Width")}});
    // The limits are given in millimetres and must be set before the stepper is initialized. For
    // inches they are divided by 25.4, so 10 to 420 becomes about 0.39 to 16.54.
    record(2)->minValue = 10;
    record(2)->maxValue = 420;
    PDEControlDataDefSetString(record(2), cf::str(c.reference).get());
    PDEControlDataInitLittleArrow(record(1), record(2), c.inch);
    EXPECT_EQ(field->stringValue()->utf8(), c.reference);
    EXPECT_DOUBLE_EQ(stepper->increment(), c.increment);
    EXPECT_DOUBLE_EQ(stepper->minValue(), c.min);
    EXPECT_DOUBLE_EQ(stepper->maxValue(), c.max);
    EXPECT_FALSE(stepper->valueWraps());
  }
  ::unsetenv("LC_ALL");
}

TEST_F(ControlValues, TextChecksGiveCodesAndCoreMessages) {
  // A length limit of 0 means none, and a maximum value below the minimum means no upper bound:
  // with 10 and 0, "9" fails and "10" passes. Three full-width characters count 6 and exceed a
  // limit of 5, but as "default2" they count 3 and fit. An empty text below a minimum of 3 gets
  // code 1, not 2, though the message is the one about length.
  struct Case {
    const char* what;
    int16_t type, minLength, maxLength;
    int32_t minValue, maxValue;
    const char* text;
    int32_t code;
    // Null leaves the wording unchecked; whether a message exists at all is still compared with
    // the code.
    const char* message;
  } cases[] = {
      {"required", 0, 1, 0, 0, 0, "", 1, "Enter a value for \"Job Name\"."},
      {"too short", 0, 3, 0, 0, 0, "ab", 2, "\"Job Name\" must be at least 3 characters long."},
      {"empty with minimum 3", 0, 3, 0, 0, 0, "", 1, "\"Job Name\" must be at least 3 characters long."},
      {"too long", kTextTypeDefault2, 0, 5, 0, 0, "abcdef", 3, "\"Job Name\" can be at most 5 characters long."},
      // Full-width characters count two, except for "default2".
      {"full width too long", 0, 0, 5, 0, 0, "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 3, nullptr},
      {"full width by characters", kTextTypeDefault2, 0, 5, 0, 0, "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86", 0, nullptr},
      {"forbidden", kTextTypeDigit, 0, 0, 0, 0, "12a4", 6,
       "\"12a4\" cannot be used for \"Job Name\": the character \"a\" is not allowed."},
      {"below range", kTextTypeDigit, 0, 0, 10, 20, "9", 4, "Enter a number from 10 to 20 for \"Job Name\"."},
      {"in range", kTextTypeDigit, 0, 0, 10, 20, "20", 0, nullptr},
      {"larger bound is the min", kTextTypeDigit, 0, 0, 10, 0, "9", 4, nullptr},
      {"from the min upwards", kTextTypeDigit, 0, 0, 10, 0, "10", 0, nullptr},
      {"empty number counts 0", kTextTypeDigit, 0, 0, 10, 0, "", 4, nullptr},
  };
  auto* field = add(ZTCreateEditText(false, {0, 0, 100, 22}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build({{1, field, kCtlKindEditText, cf::str("JobName")}});
    PDEControlData* r = record(1);
    // The text rules hang on the record, and each build makes a fresh one, so they have to be
    // attached again for every case.
    r->textInfo.reset(CreateTextInfo());
    r->textInfo->textType = c.type;
    r->textInfo->minLength = c.minLength;
    r->textInfo->maxLength = c.maxLength;
    r->minValue = c.minValue;
    r->maxValue = c.maxValue;
    PDEControlDataSetEditTextString(r, cf::str(c.text).get());
    cf::Ref<cf::String> message;
    EXPECT_EQ(PDEControlDataCheckTextEx(r, cf::str("Job Name").get(), nullptr, session(), &message), c.code);
    EXPECT_EQ(message != nullptr, c.code != 0);
    if (c.message && message) {
      EXPECT_EQ(message->utf8(), c.message);
    }
    EXPECT_EQ(PDEControlDataGetEditTextString(r)->utf8(), c.text);  // checks never alter the text
  }
}

// Shortening has four answers here: -50 for a null record, 1 without text rules, 2 when the text
// already fits, and 0 when it was cut.
TEST_F(ControlValues, CheckAlertsAndShortening) {
  auto* field = add(ZTCreateEditText(false, {0, 0, 100, 22}));
  build({{1, field, kCtlKindEditText, cf::str("JobName")}});
  PDEControlData* r = record(1);
  EXPECT_EQ(PDEControlDataRoundText(nullptr), -50);
  EXPECT_EQ(PDEControlDataRoundText(r), 1);
  r->textInfo.reset(CreateTextInfo());
  r->textInfo->maxLength = 5;
  PDEControlDataSetEditTextString(r, cf::str("abc").get());
  EXPECT_EQ(PDEControlDataRoundText(r), 2);
  // "ab" then a full-width character (2) fits 4; the next one would make 6.
  PDEControlDataSetEditTextString(r, cf::str("ab\xE3\x81\x82\xE3\x81\x84").get());
  EXPECT_EQ(PDEControlDataRoundText(r), 0);
  EXPECT_EQ(PDEControlDataGetEditTextString(r)->utf8(), "ab\xE3\x81\x82");
  // The cut text must reach the field on screen as well as the value read through the record.
  EXPECT_EQ(field->stringValue()->utf8(), "ab\xE3\x81\x82");

  // The alert shows the message and answers the check.
  PDEControlDataSetEditTextString(r, cf::str("abcdefg").get());
  // The answer is queued before the check, as the alert takes it while the call is running. The
  // empty queue afterwards proves that an alert was really shown.
  ASSERT_TRUE(script().enqueue("answer 1"));
  EXPECT_FALSE(PDEControlDataCheckTextAndShowAlertArgument(r, cf::str("Name").get(), nullptr, nullptr, session()));
  EXPECT_TRUE(script().empty());
  PDEControlDataSetEditTextString(r, cf::str("abc").get());
  // No answer is queued this time: text that fits must pass without an alert.
  EXPECT_TRUE(PDEControlDataCheckTextAndShowAlertArgument(r, cf::str("Name").get(), nullptr, nullptr, session()));

  // Without the table's string there is no message, but the code stands.
  ZTSession bare = *session();
  // Cleared on a copy, so the session that the fixture keeps using still has its bundle.
  bare.Bundle = nullptr;
  PDEControlDataSetEditTextString(r, cf::str("abcdefg").get());
  cf::Ref<cf::String> message;
  EXPECT_EQ(PDEControlDataCheckTextEx(r, nullptr, nullptr, &bare, &message), 3);
  EXPECT_EQ(message, nullptr);
}

// The formatter checks each placeholder against the type and number of the arguments, and gives no
// message at all rather than reading a wrong one.
TEST(MessageFormats, TypedArgumentsOnly) {
  cf::Ref<cf::String> label = cf::str("L");
  // The first argument is an object and the second a number. "%d" alone fails because it meets the
  // object first, while "%2$d" reaches the 7 by position.
  const ZTMessageArgument args[] = {{label.get(), 0}, {nullptr, 7}};
  // "%@ %d %d" and "%3$@" ask for a third argument where two are given, and a lone "%" is
  // incomplete. Arguments left unused are no error, as "plain" shows.
  struct Case {
    const char* format;
    const char* expect;  // null: no message
  } cases[] = {
      {"%@ has %d", "L has 7"}, {"%2$d for %1$@", "7 for L"}, {"100%% %@", "100% L"}, {"%ld", nullptr},
      {"%d", nullptr},          {"%s", nullptr},              {"%@ %d %d", nullptr},  {"%3$@", nullptr},
      {"%", nullptr},           {"plain", "plain"},
  };
  for (const auto& c : cases) {
    cf::Ref<cf::String> m = ZTCreateMessageWithFormat(cf::str(c.format).get(), args, 2);
    if (c.expect) {
      ASSERT_TRUE(m) << c.format;
      EXPECT_EQ(m->utf8(), c.expect);
    } else {
      EXPECT_EQ(m, nullptr) << c.format;
    }
  }
}

}  // namespace
