// The GTK backend of `--window`, as a module the command loads when a window is first asked for
// (dialog_window.cpp): linked into the command, GTK and the libraries under it were loaded by
// every subcommand and doubled its start-up.
#include <string>

#include "ui/gtk/gtk_backend.h"

extern "C" __attribute__((visibility("default"))) bool ztpde_window_install(std::string* error) {
  return ui::gtk::install(error);
}

extern "C" __attribute__((visibility("default"))) void ztpde_window_uninstall() { ui::gtk::uninstall(); }
