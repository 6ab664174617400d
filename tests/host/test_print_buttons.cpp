// The print dialog's own Print and Cancel around a panel, as a person uses the dialog.
#include <gtest/gtest.h>

#include "host/print_buttons.h"
#include "ui/application.h"
#include "ui/scripted_input.h"
#include "ui/window.h"

namespace {

using Choice = host::PrintButtons::Choice;

TEST(PrintButtons, ReturnPrintsEscapeAndClosingCancelBelowTheUntouchedPanel) {
  struct Case {
    const char* script;
    Choice choice;
  } cases[] = {
      {"return", Choice::Print},
      {"press Print", Choice::Print},
      {"escape", Choice::Cancel},
      {"press close", Choice::Cancel},  // the window stays for the host to close
  };
  ui::Application& app = ui::Application::shared();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The application object is shared by the cases, so each one starts from a reset.
    app.reset();
    app.setReaperTimeout(5);
    auto window = cf::make<ui::Window>(ui::Rect{0, 0, 300, 200}, ui::kTitledWindowMask);
    auto panel = cf::make<ui::View>(ui::Rect{0, 0, 300, 200});
    window->setContentView(panel.get());
    cf::Ref<host::PrintButtons> buttons = host::PrintButtons::attach(window.get());
    ASSERT_TRUE(buttons);
    window->makeKeyAndOrderFront();
    // Attaching puts the panel inside a new content view. The panel keeps its height of 200 and
    // the window grows by the bar's height instead.
    EXPECT_EQ(panel->superview(), window->contentView());
    EXPECT_EQ(panel->frame().height, 200);
    EXPECT_EQ(window->contentRect().height, 200 + host::PrintButtons::kBarHeight);
    // Queued before the loop starts, since runUntilChosen returns only after a choice and nothing
    // could be queued from here meanwhile.
    ASSERT_TRUE(app.script().enqueue(c.script));
    EXPECT_EQ(buttons->runUntilChosen(), c.choice);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(app.failures().empty());
    // Cleared while both objects still live; at the end of the round the buttons reference is
    // released before the window's.
    window->setDelegate(nullptr);
  }
  app.reset();
  EXPECT_FALSE(host::PrintButtons::attach(nullptr));
}

}  // namespace
