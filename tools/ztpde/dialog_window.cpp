#include "dialog_window.h"

#include "host/panel_host.h"
#include "host/print_buttons.h"
#include "ui/application.h"
#include "ui/window.h"

#ifdef ZT_HAVE_GTK
#include "ui/gtk/gtk_backend.h"
#endif

namespace ztpde {

std::unique_ptr<DialogWindow> DialogWindow::open(std::string& error) {
#ifdef ZT_HAVE_GTK
  if (!ui::gtk::install(&error)) return nullptr;
  // A person answers in their own time: no loop is reaped.
  ui::Application::shared().setReaperTimeout(0);
  return std::unique_ptr<DialogWindow>(new DialogWindow());
#else
  error = "this build has no windows (GTK 4 was not found when it was configured)";
  return nullptr;
#endif
}

DialogWindow::~DialogWindow() {
#ifdef ZT_HAVE_GTK
  ui::gtk::uninstall();
#endif
}

bool DialogWindow::run(host::PanelHost& panel) {
  ui::Window* window = panel.window();
  cf::Ref<host::PrintButtons> buttons = host::PrintButtons::attach(window);
  if (!buttons) return false;
  window->center();
  window->makeKeyAndOrderFront();
  bool print = buttons->runUntilChosen() == host::PrintButtons::Choice::Print;
  window->setDelegate(nullptr);
  return print;
}

}  // namespace ztpde
