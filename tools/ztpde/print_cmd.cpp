// ztpde print [--root DIR] [--server HOST[:PORT]] [--queue NAME] [--bundle DIR] [--script ACTIONS]
// [--copies N] [--pages FIRST-LAST] FILE...: the host print dialog on a CUPS queue (the server
// named, else $CUPS_SERVER, else libcups' default), driven as "ztpde dialog" drives it (shown,
// scripted input, one polling interval, hidden, saved), then Print: the panel's print check and
// the job with the final settings. Writes "job QUEUE-ID"; exits 1 with the reason when the panel
// refuses, the script fails or the server refuses the job. With --window the dialog opens in a
// real window and prints what the user chose when they press Print ("pressed: Cancel" and
// nothing printed for Cancel).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "dialog_window.h"
#include "host/host_dialog.h"
#include "host/panel_host.h"
#include "host_open.h"
#include "printcore/print_settings.h"
#include "ui/application.h"

namespace ztpde {

namespace {

bool parseCount(const std::string& text, uint32_t& out) {
  char* end = nullptr;
  unsigned long n = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || text[0] == '-' || *end || n < 1 || n > 9999) return false;
  out = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

int printCommand(const Args& argsIn) {
  Args args = argsIn;
  const char* usage =
      "usage: ztpde print [--root DIR] [--server HOST[:PORT]] [--queue NAME] [--bundle DIR] [--script ACTIONS] "
      "[--copies N] [--pages FIRST-LAST] [--window] FILE...\n";
  const bool windowed = takeFlag(args, "--window");
  std::string bundlePath = takeOption(args, "--bundle");
  std::string script = takeOption(args, "--script");
  std::string copiesText = takeOption(args, "--copies");
  std::string pagesText = takeOption(args, "--pages");
  std::string error;
  auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "ztpde print: %s\n", why.c_str());
    return 1;
  };
  if (!applyRootOption(args, error)) return fail(error);
  // Checked before connecting, so a usage error never waits on a server.
  std::string queue = takeOption(args, "--queue");
  std::string serverName = takeOption(args, "--server");
  uint32_t copies = 0, first = 0, last = 0;
  bool usageOK = !args.empty();
  for (const auto& a : args) usageOK = usageOK && !a.starts_with("--");
  if (!copiesText.empty() && !parseCount(copiesText, copies)) usageOK = false;
  if (!pagesText.empty()) {
    size_t dash = pagesText.find('-');
    if (dash == std::string::npos || !parseCount(pagesText.substr(0, dash), first) ||
        !parseCount(pagesText.substr(dash + 1), last) || last < first)
      usageOK = false;
  }
  if (!usageOK) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  std::shared_ptr<host::CupsServer> server = host::CupsServer::connect(serverName, error);
  if (!server) return fail(error);
  if (bundlePath.empty()) bundlePath = sampleBundlePath();
  if (bundlePath.empty()) return fail("no sample bundle in this build; give --bundle DIR");

  ui::Application::shared().reset();
  std::unique_ptr<DialogWindow> window;
  if (windowed && !(window = DialogWindow::open(error))) return fail("--window: " + error);
  std::unique_ptr<host::Dialog> dialog = openDialog(server, queue, error);
  if (!dialog || !checkSupportedModel(*dialog, error)) return fail(error);
  if (copies) dialog->printSettings()->setCopies(copies);
  if (first) dialog->printSettings()->setPageRange(first, last);

  std::unique_ptr<host::PanelHost> panel = host::PanelHost::open(*dialog, bundlePath, error);
  if (!panel) return fail(error);
  if (!panel->show()) return fail("the panel has no view");
  if (!script.empty() && !panel->runScript(script, error)) return fail("script: " + error);
  panel->tick();
  if (window && !window->run(*panel)) {
    panel->hide();
    panel->close(true);
    std::printf("pressed: Cancel\n");
    return 0;
  }
  panel->hide();
  panel->save();
  host::PanelHost::PrintOutcome outcome = panel->print(args);
  panel->close(false);
  if (!outcome.printed) return fail(outcome.message);
  if (!outcome.notice.empty()) std::fprintf(stderr, "ztpde print: %s\n", outcome.notice.c_str());
  std::printf("job %s-%d\n", dialog->queue().destination.c_str(), outcome.jobId);
  return 0;
}

}  // namespace ztpde
