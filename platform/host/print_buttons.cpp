/*
 * Puts a window's content view into a taller view with a row of two buttons, and turns a press or
 * a close request into one stored choice. attach comes first; runUntilChosen then turns the main
 * run loop until a button action or windowShouldClose has set that choice.
 */
#include "host/print_buttons.h"

#include "ui/application.h"
#include "ui/button.h"

namespace host {

PrintButtons::PrintButtons() {
  registerAction("print:", [this](cf::Object*) { choice_ = Choice::Print; });
  registerAction("cancel:", [this](cf::Object*) { choice_ = Choice::Cancel; });
}

cf::Ref<PrintButtons> PrintButtons::attach(ui::Window* window) {
  ui::View* panel = window ? window->contentView() : nullptr;
  if (!panel) return {};
  cf::Ref<PrintButtons> self = cf::make<PrintButtons>();
  // Holds the panel while it is in neither the window nor the new content view.
  cf::Ref<ui::View> keep(panel);
  ui::Rect pf = panel->frame();
  ui::Size size{pf.width, pf.height + kBarHeight};
  auto content = cf::make<ui::View>(ui::Rect{0, 0, size.width, size.height});
  // The window's size follows only once the panel is out of its content: the panel keeps its own.
  window->setContentView(content.get());
  window->setContentSize(size);
  panel->setFrame(pf);
  panel->setFrameOrigin({0, 0});
  content->addSubview(panel);
  auto button = [&](std::string title, double x, const char* action, const char* key) {
    auto b = cf::make<ui::Button>(ui::Rect{x, pf.height + 10, 96, 24}, std::move(title));
    b->setIdentifier(b->title());
    b->setBezelStyle(ui::BezelStyle::Rounded);
    b->setTarget(self.get());
    b->setAction(action);
    b->setKeyEquivalent(key);
    content->addSubview(b.get());
  };
  // Print ends 12 from the right edge (108 - 96); Cancel ends at 116 (212 - 96), 8 before Print
  // starts.
  button("Cancel", size.width - 212, "cancel:", "\x1b");
  button("Print", size.width - 108, "print:", "\r");
  window->setStyleMask(window->styleMask() | ui::kClosableWindowMask);
  window->setDelegate(self.get());
  return self;
}

// Answering false leaves the window open: the close request just sets the choice that ends the
// wait.
bool PrintButtons::windowShouldClose(ui::Window*) {
  choice_ = Choice::Cancel;
  return false;
}

PrintButtons::Choice PrintButtons::runUntilChosen() {
  // The condition reads choice_ through this, so the object must live until the loop returns.
  cf::Ref<PrintButtons> keep(this);
  ui::Application::shared().runLoop().runUntil([this] { return choice_ != Choice::None; }, ui::RunLoopMode::Default, 0);
  return choice_;
}

}  // namespace host
