// ztpde dialog [--root DIR] [--server HOST[:PORT]] [--queue NAME] [--bundle DIR] [--script ACTIONS]
// [--all] OUT.png: the simulated host print dialog driving dialog-extension bundles (--bundle: one
// bundle or a plug-in folder of them; default: the sample panels of this build) on a queue of the
// sample tree or of a CUPS server: the first panel is shown, the scripted input applied ("pane
// NAME" switches panels), one polling interval run, the panels hidden and saved; then each panel's
// summary, the print check and the ticket keys the panels wrote are printed, and the frontmost
// window (--all: every open window) is drawn to PNG. With --list (and no OUT.png) only the panes,
// sub-windows and controls are printed after the script. With --window the dialog opens in a real
// window instead, with Print and Cancel, and the same lines follow the press (OUT.png is then
// optional).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cf/array.h"
#include "cf/cf.h"
#include "cf/dictionary.h"
#include "cf/string.h"
#include "command.h"
#include "dialog_window.h"
#include "host/host_dialog.h"
#include "host/panel_host.h"
#include "dialog_list.h"
#include "host_open.h"
#include "printcore/print_settings.h"
#include "runtime/bundle.h"
#include "ui/application.h"
#include "ui/render.h"
#include "ui/scripted_input.h"
#include "ui/text_field.h"
#include "ui/window.h"

namespace ztpde {

namespace {

namespace fs = std::filesystem;

// The sample panels' plug-in folder beside the executable's folder: build/<dir>/bin ->
// build/<dir>/PlugIns in a build, <prefix>/bin -> <prefix>/share/ztpde/PlugIns once installed.
std::string samplePlugIns() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (const char* rel : {"PlugIns", "share/ztpde/PlugIns"}) {
      fs::path b = exe.parent_path().parent_path() / rel;
      if (fs::is_directory(b, ec)) return b.string();
    }
  }
#ifdef ZT_PLUGIN_FOLDER
  if (fs::is_directory(ZT_PLUGIN_FOLDER, ec)) return ZT_PLUGIN_FOLDER;
#endif
  return {};
}

// A bundle, or every bundle of a plug-in folder.
std::vector<std::string> bundlesOf(const std::string& path) {
  std::error_code ec;
  if (fs::exists(fs::path(path) / "Contents", ec) || !fs::is_directory(path, ec)) return {path};
  return host::PanelSet::bundlesIn(path);
}

std::string describe(const cf::Object* v) {
  if (!v) return "<none>";
  if (auto* s = cf::dyn<cf::String>(v)) return "\"" + s->utf8() + "\"";
  if (auto* b = cf::dyn<cf::Boolean>(v)) return b->value() ? "true" : "false";
  if (auto* n = cf::dyn<cf::Number>(v)) return std::to_string(n->doubleValue());
  if (cf::dyn<cf::Dictionary>(v)) return "<dictionary>";
  if (cf::dyn<cf::Array>(v)) return "<array>";
  return "<value>";
}

// Every key of the settings with a printable form of its value.
std::map<std::string, std::string> snapshot(const pc::PrintSettings& settings) {
  std::map<std::string, std::string> out;
  cf::Ref<cf::Array> keys = settings.copyKeys();
  for (int64_t i = 0; keys && i < keys->count(); ++i)
    if (auto* k = cf::dyn<cf::String>(keys->at(i))) out[k->utf8()] = describe(settings.value(k->utf8()));
  return out;
}

// The text of the frame's hint area when it is shown, else "".
std::string shownHint(ui::View* v) {
  if (!v || v->isHidden()) return {};
  if (auto* f = ui::as<ui::TextField>(v); f && f->identifier() == "HintText") {
    cf::Ref<cf::String> text = f->stringValue();
    return text ? text->utf8() : std::string();
  }
  for (auto& s : v->subviews())
    if (std::string t = shownHint(s.get()); !t.empty()) return t;
  return {};
}

// The texts a window shows in its labels (an alert's message and informative text), in order.
std::string labelTexts(const ui::View* v) {
  std::string out;
  if (!v || v->isHidden()) return out;
  if (auto* f = ui::as<ui::TextField>(v); f && !f->isEditable())
    if (cf::Ref<cf::String> s = f->stringValue(); s && !s->empty()) out = s->utf8();
  for (const auto& sub : v->subviews()) {
    std::string t = labelTexts(sub.get());
    if (!t.empty()) out += (out.empty() ? "" : " ") + t;
  }
  return out;
}

std::string labelTexts(const ui::Window* w) { return w ? labelTexts(w->contentView()) : std::string(); }

}  // namespace

int dialogCommand(const Args& argsIn) {
  Args args = argsIn;
  const char* usage =
      "usage: ztpde dialog [--root DIR] [--server HOST[:PORT]] [--queue NAME] [--bundle DIR] [--script ACTIONS] [--all]"
      " OUT.png\n"
      "       ztpde dialog --list [--root DIR] [--queue NAME] [--bundle DIR] [--script ACTIONS]\n"
      "       ztpde dialog --window [--root DIR] [--server HOST[:PORT]] [--queue NAME] [--bundle DIR] [OUT.png]\n";
  if (takeFlag(args, "--help")) {
    std::printf("%s\n"
                "ACTIONS are separated by \";\" or new lines and run in order in the window that takes\n"
                "input (the panel's, or a sub-window, sheet or alert in front of it). NAME is a control's\n"
                "identifier, title or #tag; a name with spaces goes in double quotes, a range is LOC LEN.\n"
                "A script that leaves a sub-window or alert open is drawn with it in front, then the\n"
                "window is cancelled with the Escape key; --all draws every open window side by side.\n"
                "Alerts of the print check are printed and answered with their first button.\n"
                "Three more actions: \"pane NAME\" shows the panel NAME (the panel pop-up's item),\n"
                "\"open NAME\" presses the button that opens the sub-window NAME, and \"orientation NAME\"\n"
                "is the host turning the document's page (portrait, landscape, \"reverse portrait\",\n"
                "\"reverse landscape\"), which the panel's polling notices.\n\n"
                "%s",
                usage, ui::kScriptedInputSyntax);
    return 0;
  }
  const bool all = takeFlag(args, "--all");
  const bool list = takeFlag(args, "--list");
  const bool windowed = takeFlag(args, "--window");
  std::string bundlePath = takeOption(args, "--bundle");
  std::string script = takeOption(args, "--script");
  std::string error;
  if (!applyRootOption(args, error)) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  std::shared_ptr<host::CupsServer> server;
  if (!takeServerOption(args, server, error)) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  std::string queue = takeOption(args, "--queue");
  if (args.size() > (list ? 0u : 1u) || (args.empty() && !windowed && !list) ||
      (!args.empty() && args[0].starts_with("--"))) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  if (bundlePath.empty()) bundlePath = samplePlugIns();
  if (bundlePath.empty()) {
    std::fprintf(stderr, "ztpde: no sample bundle in this build; give --bundle DIR\n");
    return 1;
  }

  ui::Application::shared().reset();
  std::unique_ptr<DialogWindow> window;
  if (windowed && !(window = DialogWindow::open(error))) {
    std::fprintf(stderr, "ztpde: --window: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<host::Dialog> dialog = openDialog(server, queue, error);
  if (!dialog || (server && !checkSupportedModel(*dialog, error))) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  const std::map<std::string, std::string> before = snapshot(*dialog->printSettings());
  cf::Ref<ui::Window> alertWindow;
  std::unique_ptr<host::PanelSet> panels = host::PanelSet::open(*dialog, bundlesOf(bundlePath), error, &alertWindow);
  if (!panels) {
    // The picture shows the dialog's alert, as the user would see it.
    if (alertWindow && !args.empty()) (void)ui::writeWindowPNG(alertWindow.get(), args[0]);
    std::fprintf(stderr, "ztpde: the panel cannot be shown: %s\n", error.c_str());
    return 1;
  }
  // The frontmost window, or every window on screen from the print dialog forward.
  ui::Application& app = ui::Application::shared();
  auto draw = [&] {
    if (args.empty()) return true;  // --window without OUT.png, --list
    std::vector<const ui::Window*> open;
    for (ui::Window* w : app.orderedWindows())
      if (w->isVisible() && !w->isSheet()) open.push_back(w);
    if (open.empty()) return ui::writeWindowPNG(panels->window(), args[0]);
    if (!all) return ui::writeWindowPNG(open.front(), args[0]);
    std::reverse(open.begin(), open.end());
    return ui::writeWindowsPNG(open, args[0]);
  };
  bool drawn = args.empty(), drawnInFront = false, scriptRunning = true;
  // A window that waits for the user once the script has run out (a sub-window or alert the
  // script left open, an alert of the print check) is closed as a user would close it: Escape
  // while the script runs, after it the alert's first button; ended outright when that does not
  // close it. The first one the script left open is drawn before. In a real window the user
  // closes them.
  ui::Window* lastClosed = nullptr;
  std::function<void()> closeFront = [&] {
    ui::Window* w = app.modalWindow();
    if (scriptRunning && !drawnInFront) {
      drawn = draw();
      drawnInFront = true;
    }
    if (w && w == lastClosed) {
      app.abortModal();
    } else {
      lastClosed = w;
      if (scriptRunning) {
        app.script().pressEscape();
      } else {
        if (std::string texts = labelTexts(w); !texts.empty()) std::printf("alert: %s\n", texts.c_str());
        app.script().answer(1);
      }
    }
    app.setScriptDrainedHandler(closeFront);
  };
  if (!windowed) app.setScriptDrainedHandler(closeFront);
  int status = 0;
  // The panel's first poll refreshes the pane; in a window it comes before the user's first act.
  panels->current().tick();
  if (!script.empty() && !panels->runScript(script, error)) {
    std::fprintf(stderr, "ztpde: script: %s\n", error.c_str());
    status = 1;
  }
  scriptRunning = false;
  panels->current().tick();
  if (list) {
    app.setScriptDrainedHandler(nullptr);
    printPanelList(*panels);
    panels->close(true);
    return status;
  }
  const bool printPressed = window ? window->run(panels->current()) : false;
  // The main frame's hint area, as the user last saw it.
  const std::string hint = shownHint(panels->window() ? panels->window()->contentView() : nullptr);
  if (!hint.empty()) std::printf("hint: %s\n", hint.c_str());
  // Drawn while shown, as the user last saw it.
  if (!drawnInFront) drawn = draw();
  panels->current().hide();
  panels->save();

  if (window) std::printf("pressed: %s\n", printPressed ? "Print" : "Cancel");
  for (size_t p = 0; p < panels->count(); ++p) {
    std::printf("panel: %s (queue %s)\n", panels->panelName(p).c_str(), dialog->queue().name.c_str());
    if (cf::Ref<cf::Dictionary> summary = panels->panel(p).summary()) {
      std::printf("summary:\n");
      if (auto* order = cf::dyn<cf::Array>(summary->get("Summary Display Order")))
        for (int64_t i = 0; i < order->count(); ++i)
          if (auto* k = cf::dyn<cf::String>(order->at(i)))
            std::printf("  %s: %s\n", k->utf8().c_str(), describe(summary->get(k)).c_str());
    }
  }
  const bool mayPrint = panels->shouldPrint();
  app.setScriptDrainedHandler(nullptr);
  std::printf("shouldPrint: %s\n", mayPrint ? "true" : "false");
  std::printf("ticket keys written:\n");
  for (const auto& [key, value] : snapshot(*dialog->printSettings())) {
    auto it = before.find(key);
    if (it == before.end() || it->second != value) std::printf("  %s = %s\n", key.c_str(), value.c_str());
  }
  panels->close(window && !printPressed);
  if (!drawn) {
    std::fprintf(stderr, "ztpde: cannot write %s\n", args[0].c_str());
    return 1;
  }
  return status;
}

}  // namespace ztpde
