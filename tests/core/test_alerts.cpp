/*
 * Checks alerts by what the toolkit shows and by the answer that comes back. A backend copies the
 * texts and buttons of each window as it is ordered in, and a scripted answer must be queued
 * before the alert call, because that call returns the answer. The remaining tests cover the
 * waiting sheet, print setting defaults, feature probes and secret values. Those that read the
 * PPD, the ticket or administrator settings call open() first to get a session, and then change
 * the ticket or settings step by step, so the order of their statements matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/alerts.h"
#include "core/feature_probes.h"
#include "frame_fixture.h"
#include "secret/admin_secrets.h"
#include "secret/secret_field.h"
#include "store/preferences.h"
#include "store/ticket.h"
#include "ui/alert.h"
#include "ui/button.h"
#include "ui/text_field.h"

namespace {

// Records the panels the toolkit shows.
class PanelLog : public ui::Backend {
 public:
  // Holds copies, not views, so it can be checked after the panel has closed.
  struct Shown {
    std::string title;
    std::vector<std::string> texts;
    std::vector<std::string> buttons;
  };
  // Adds one entry per window ordered in, so the size of the list tells whether an alert appeared
  // at all.
  void windowDidOrderIn(ui::Window* w) override {
    Shown s{w->title(), {}, {}};
    collect(w->contentView(), s);
    shown.push_back(s);
  }
  std::vector<Shown> shown;

 private:
  // Walks the view tree depth first. Button titles are therefore listed in subview order, which is
  // the order the expected titles are compared in.
  void collect(ui::View* v, Shown& s) {
    if (!v) return;
    if (auto* b = dynamic_cast<ui::Button*>(v)) s.buttons.push_back(b->title());
    else if (auto* t = dynamic_cast<ui::TextField*>(v)) s.texts.push_back(t->stringValue()->utf8());
    for (auto& sub : v->subviews()) collect(sub.get(), s);
  }
};

class AlertTest : public zttest::FrameTest {
 protected:
  // The base class resets the shared application first; the log is installed after that.
  void SetUp() override {
    FrameTest::SetUp();
    ui::Application::shared().setBackend(&log_);
  }
  void TearDown() override {
    // The application outlives this fixture and log_ does not, so the pointer has to be withdrawn
    // here.
    ui::Application::shared().setBackend(nullptr);
    FrameTest::TearDown();
  }
  PanelLog log_;
};

TEST_F(AlertTest, TypesButtonsAndAnswers) {
  struct Case {
    const char* what;
    int16_t type;
    int16_t buttons;
    // What the scripted user does; empty when no panel is expected.
    const char* script;
    // The default button gives 1, the alternate 0 and the other -1. An alert that is not shown
    // also gives 0, the same as the alternate button.
    int32_t answer;
    bool shown;
    bool critical;
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases = {
      {"normal, default", 1, 1, "answer 1", 1, true, false, {"OK"}},
      {"critical, alternate", 2, 2, "answer 2", 0, true, true, {"OK", "Cancel"}},
      {"three buttons, other", 0, 3, "answer 3", -1, true, false, {"OK", "Cancel", "More"}},
      {"type 3 is normal", 3, 2, "answer 1", 1, true, false, {"OK", "Cancel"}},
      // With another count only the default title goes to the panel.
      {"count 4 drops the others", 1, 4, "answer 1", 1, true, false, {"OK"}},
      {"type 4 shows nothing", 4, 1, "", 0, false, false, {}},
      {"negative type shows nothing", -1, 1, "", 0, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is shared by the cases, so it is emptied to make the size check count this case
    // alone.
    log_.shown.clear();
    // Nothing is queued for a case without a panel, because no alert would use the answer up.
    if (*c.script) { ASSERT_TRUE(script().enqueue(c.script)); }
    int32_t answer = MyShowAlertArgument(c.type, cf::str("Title").get(), cf::str("100% of %@ %s").get(), c.buttons,
                                         false, cf::str("OK").get(), cf::str("Cancel").get(), cf::str("More").get(), 0,
                                         nullptr);
    EXPECT_EQ(answer, c.answer);
    ASSERT_EQ(log_.shown.size(), c.shown ? 1u : 0u);
    if (!c.shown) continue;
    // A critical alert is recognised by its window title "Alert"; other types must not carry it.
    EXPECT_EQ(log_.shown[0].title == "Alert", c.critical);
    EXPECT_EQ(log_.shown[0].buttons, c.titles);
    // The message is shown as it stands, never used as a format.
    auto& texts = log_.shown[0].texts;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "100% of %@ %s"), texts.end());
  }
}

// The simple form offers one button whatever its type, and null titles, messages and button texts
// are accepted by both forms.
TEST_F(AlertTest, SimpleAlertHasOneButtonAndNullTextsAreEmpty) {
  ASSERT_TRUE(script().enqueue("return"));
  EXPECT_EQ(MyShowSimpleAlertForActEvtArgument(2, cf::str("Paper too small").get(), nullptr, nullptr), 1);
  ASSERT_EQ(log_.shown.size(), 1u);
  EXPECT_EQ(log_.shown[0].buttons.size(), 1u);
  ASSERT_TRUE(script().enqueue("answer 1"));
  EXPECT_EQ(MyShowAlertForActEvtArgument(1, nullptr, nullptr, 2, false, nullptr, nullptr, nullptr, 0, nullptr), 1);
}

TEST_F(AlertTest, WaitingSheetDisablesTheButtonUntilItEnds) {
  ui::Application::shared().setBackend(nullptr);  // no alert panels here
  // Both windows are required. If either is null there is no record, and ending a null record does
  // nothing.
  EXPECT_EQ(WaitMessageStart(nullptr, cf::make<ui::Window>().get(), true, nullptr), nullptr);
  EXPECT_EQ(WaitMessageStart(cf::make<ui::Window>().get(), nullptr, true, nullptr), nullptr);
  WaitMessageEnd(nullptr);

  auto window = cf::make<ui::Window>(ui::Rect{0, 0, 400, 300}, ui::kTitledWindowMask);
  auto sheet = cf::make<ui::Window>(ui::Rect{0, 0, 200, 80}, ui::kDocModalWindowMask);
  auto button = cf::make<ui::Button>(ui::Rect{10, 10, 80, 20}, "Acquire");
  window->contentView()->addSubview(button.get());
  // The record ties the start to its end: WaitMessageEnd gets nothing else, yet it has to detach
  // the sheet and restore the button.
  WaitMessageRecord* record = WaitMessageStart(window.get(), sheet.get(), true, button.get());
  ASSERT_NE(record, nullptr);
  // The parent window was never shown by the test, so starting the wait brought it up.
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->attachedSheet(), sheet.get());
  EXPECT_FALSE(button->isEnabled());
  WaitMessageEnd(record);
  EXPECT_EQ(window->attachedSheet(), nullptr);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_TRUE(button->isEnabled());
  // The button was made without a key equivalent. Ending the wait assigns Return to it as well as
  // enabling it again.
  EXPECT_EQ(button->keyEquivalent(), "\r");
}

// Keys are compared whole: a shortened key and one with an extra letter both miss.
TEST(PrintSettingsDefaults, ExactKeysOnly) {
  struct Case {
    const char* key;
    bool found;
    int32_t value;
  } cases[] = {
      {"com.apple.print.PrintSettings.PMLayoutRows", true, 1},
      {"com.apple.print.PrintSettings.PMLayoutColumns", true, 1},
      {"com.apple.print.PrintSettings.PMLayout", false, -1},
      {"com.apple.print.PrintSettings.PMLayoutRowsX", false, -1},
      {"", false, -1},
  };
  for (const auto& c : cases) {
    // Starts at 42 so that the -1 expected after a miss proves the output was written, not left
    // alone.
    int32_t v = 42;
    EXPECT_EQ(bGetPMTicketDefault(c.key, &v), c.found) << c.key;
    EXPECT_EQ(v, c.value) << c.key;
  }
  EXPECT_FALSE(bGetPMTicketDefault(nullptr, nullptr));
}

// The two-in-one answer is there before the ticket is touched, while the watermark and fold probes
// follow values set in the ticket.
TEST_F(AlertTest, FeatureProbesFollowPPDAndTicket) {
  open();
  EXPECT_TRUE(bIsProvided2in1Argument(session()));
  EXPECT_FALSE(bIsProvidedWMarkArgument(session()));
  ZTDictionaryRef ticket = PDECoreGetPrintSettingZTDictionary(session());
  ZTDictionarySetValue(ticket, "WaterMarkEnable", cf::str("True").get());
  // The value has to be text. A number 1 under the form key does not count as provided.
  ZTDictionarySetValue(ticket, "FormEnable", cf::Number::create(1).get());
  ZTDictionarySetValue(ticket, "Fold", cf::str("Z").get());
  EXPECT_TRUE(bIsProvidedWMarkArgument(session()));
  EXPECT_FALSE(bIsProvidedFormArgument(session()));  // not a string
  EXPECT_TRUE(bIsProvidedFoldArgument(session()));
  cf::Ref<cf::String> nick = CreateNickNameCFStringFromPPDArgument(session());
  ASSERT_TRUE(nick);
  EXPECT_TRUE(nick->contains("71K-3")) << nick->utf8();
  EXPECT_FALSE(bIsProvided2in1Argument(nullptr));
}

// Follows a custom key from the administrator's settings to a ticket value encrypted with it, then
// switches the key off.
TEST_F(AlertTest, AdministratorKeysAreDecodedAndTicketValuesEncoded) {
  open();
  ASSERT_TRUE(PDECoreGetPrintQueueNameArgument(session()));
  // With nothing stored yet, both getters return null and not an empty string.
  EXPECT_EQ(MyCopyCustomEncryptionKeyArgument(session()), nullptr);
  EXPECT_EQ(MyCopyCommunityKeyArgument(session()), nullptr);

  // The administrator stores the key and community in their stored form.
  cf::Ref<cf::String> storedKey =
      MyCFStringCreateCopyWithEncodeArgument(cf::str(zt::kCustomAESKeyInfo).get(), cf::str("0123456789abcdef").get(),
                                             nullptr, session());
  cf::Ref<cf::String> storedCommunity =
      MyCFStringCreateCopyWithEncodeArgument(cf::str("AcquireCommunity").get(), cf::str("orbita-ro").get(), nullptr,
                                             session());
  ASSERT_TRUE(storedKey && !storedKey->empty());
  // Edits to this dictionary take effect through the write call below, which is why the getters
  // are called after it.
  cf::Ref<cf::MutableDictionary> admin = CreateAdminPListDictionaryArgument(session());
  admin->set("CustomAESEnable", cf::str("true"));
  admin->set(zt::kCustomAESKeyInfo, storedKey);
  admin->set("AcquireCommunity", storedCommunity);
  ASSERT_TRUE(WriteAdminPlistDictionaryArgument(session(), admin.get()));

  cf::Ref<cf::String> key = MyCopyCustomEncryptionKeyArgument(session());
  ASSERT_TRUE(key);
  EXPECT_EQ(key->utf8(), "0123456789abcdef");
  cf::Ref<cf::String> community = MyCopyCommunityKeyArgument(session());
  ASSERT_TRUE(community);
  EXPECT_EQ(community->utf8(), "orbita-ro");

  // A secret ticket value is stored encrypted with the custom key and decodes back with it.
  ZTDictionaryRef ticket = PDECoreGetPrintSettingZTDictionary(session());
  cf::Ref<cf::String> secretKey = cf::str("SecurePrintPassword");
  // The true flag marks the value as secret and makes it go through encoding. The plain key
  // further down passes false and is stored as given.
  EXPECT_EQ(MyTicketSetKeyValueArgument(ticket, nullptr, secretKey.get(), cf::str("1234").get(), true, session()), 0);
  auto* stored = cf::dyn<cf::String>(ZTDictionaryGetValue(ticket, secretKey.get()));
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->utf8(), "1234");
  // Decoding with the custom key gives "1234" back, and decoding without it does not. Together the
  // two checks show that the administrator's key was really used.
  EXPECT_EQ(MyCFStringCreateCopyWithDecodeArgument(secretKey.get(), stored, key.get(), session())->utf8(), "1234");
  EXPECT_NE(MyCFStringCreateCopyWithDecodeArgument(secretKey.get(), stored, nullptr, session())->utf8(), "1234");
  // Clearing the secret clears the ticket's value; the old one does not stay behind.
  EXPECT_EQ(MyTicketSetKeyValueArgument(ticket, nullptr, secretKey.get(), cf::str("").get(), true, session()), 0);
  // The entry stays in the ticket as an empty string; it is neither removed nor turned into
  // encoded text.
  stored = cf::dyn<cf::String>(ZTDictionaryGetValue(ticket, secretKey.get()));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->utf8(), "");

  EXPECT_EQ(MyTicketSetKeyValueArgument(ticket, nullptr, cf::str("Plain").get(), cf::str("v").get(), false, session()), 0);
  EXPECT_EQ(cf::dyn<cf::String>(ZTDictionaryGetValue(ticket, "Plain"))->utf8(), "v");

  // With the custom key switched off the key is gone.
  admin->set("CustomAESEnable", cf::str("False"));
  ASSERT_TRUE(WriteAdminPlistDictionaryArgument(session(), admin.get()));
  // The stored key is still in the dictionary, so the switch alone decides whether it is returned.
  EXPECT_EQ(MyCopyCustomEncryptionKeyArgument(session()), nullptr);
}

}  // namespace
