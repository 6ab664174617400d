/*
 * Shows the dialog in a real window through a separate GTK module loaded with dlopen, so nothing
 * here calls GTK directly. open() loads the module and calls its install function, run() attaches
 * the buttons and waits for a choice, and the destructor calls uninstall, so the DialogWindow has
 * to stay alive during the run. Without ZT_HAVE_GTK, open() returns null with a message.
 */
#include "dialog_window.h"

#include "host/panel_host.h"
#include "host/print_buttons.h"
#include "ui/application.h"
#include "ui/window.h"

#ifdef ZT_HAVE_GTK
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace ztpde {

#ifdef ZT_HAVE_GTK
namespace {

// The GTK backend (window_module.cpp), loaded the first time a window is asked for and kept.
struct WindowModule {
  bool (*install)(std::string*) = nullptr;
  void (*uninstall)() = nullptr;
  std::string error;
};

const WindowModule& windowModule() {
  // The static is initialised once, so a failed load is kept too: a later open() gives the same
  // error and does not try again.
  static const WindowModule module = [] {
    WindowModule m;
    char exe[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length. For
    // /opt/bin/ztpde, dir becomes /opt/bin/; on failure it is empty and no load is tried.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir = n > 0 ? std::string(exe, size_t(n)) : std::string();
    dir = dir.substr(0, dir.rfind('/') + 1);
    void* handle = nullptr;
    // Beside the command in the build tree; in lib/ztpde of an installed prefix.
    for (const char* place : {"ztpde_window.so", "../lib/ztpde/ztpde_window.so"})
      if (!handle && !dir.empty()) handle = ::dlopen((dir + place).c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
      const char* why = ::dlerror();
      m.error = std::string("cannot load the window module: ") + (why ? why : "not found");
      return m;
    }
    m.install = reinterpret_cast<bool (*)(std::string*)>(::dlsym(handle, "ztpde_window_install"));
    m.uninstall = reinterpret_cast<void (*)()>(::dlsym(handle, "ztpde_window_uninstall"));
    if (!m.install || !m.uninstall) m.error = "the window module is incomplete";
    return m;
  }();
  return module;
}

}  // namespace
#endif

std::unique_ptr<DialogWindow> DialogWindow::open(std::string& error) {
#ifdef ZT_HAVE_GTK
  const WindowModule& gtk = windowModule();
  if (!gtk.install) {
    error = gtk.error;
    return nullptr;
  }
  if (!gtk.install(&error)) return nullptr;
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
  if (windowModule().uninstall) windowModule().uninstall();
#endif
}

bool DialogWindow::run(host::PanelHost& panel) {
  ui::Window* window = panel.window();
  cf::Ref<host::PrintButtons> buttons = host::PrintButtons::attach(window);
  if (!buttons) return false;
  window->center();
  window->makeKeyAndOrderFront();
  bool print = buttons->runUntilChosen() == host::PrintButtons::Choice::Print;
  // The window belongs to the caller's panel and is still there when this reference to the buttons
  // is dropped on return, so the delegate is cleared first.
  window->setDelegate(nullptr);
  return print;
}

}  // namespace ztpde
