/*
 * Finds the driver tree, the print server and the plug-in bundle the commands work with, and
 * builds the HostPanel that joins an open dialog to a plug-in context. The root has to be set
 * before a dialog is opened; the openHostPanel() that takes Args does this itself, then takes the
 * server and the queue, while callers of the others call applyRootOption() first if they want
 * --root. Failures come back as false or null with a message in error, but the two sample lookups
 * just return an empty string.
 */
#include "host_open.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "printcore/cups_ppd.h"
#include "sys/system.h"

namespace ztpde {

namespace fs = std::filesystem;

namespace {

// A folder counts as a driver tree when it holds etc/cups/queues.plist. With the error_code form a
// path that cannot be read gives false and does not throw.
bool isDriverRoot(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p / "etc/cups/queues.plist", ec);
}

}  // namespace

std::string sampleDriverRoot() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // build/<dir>/bin/ztpde in a checkout; <prefix>/bin/ztpde next to <prefix>/share/ztpde/driver.
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
      // Starts in the command's own folder and climbs. For /src/build/x/bin/ztpde and a tree in
      // /src/driver, the fourth folder tried, /src, matches. The loop stops at the root folder,
      // which is its own parent and would keep it going forever.
      if (isDriverRoot(dir / "driver")) return (dir / "driver").string();
      if (isDriverRoot(dir / "share/ztpde/driver")) return (dir / "share/ztpde/driver").string();
    }
  }
#ifdef ZT_SOURCE_DIR
  if (isDriverRoot(fs::path(ZT_SOURCE_DIR) / "driver")) return (fs::path(ZT_SOURCE_DIR) / "driver").string();
#endif
  return {};
}

bool applyRootOption(Args& args, std::string& error) {
  std::string root = takeOption(args, "--root");
  if (root.empty()) {
    // The order is --root, then a non-empty ZT_ROOT, then the sample tree. With ZT_ROOT the folder
    // check and setRoot() below are skipped.
    const char* env = std::getenv("ZT_ROOT");
    if (env && *env) return true;  // sys already uses it
    root = sampleDriverRoot();
    if (root.empty()) {
      error = "no sample driver tree found; give --root DIR";
      return false;
    }
  }
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    error = "the root " + root + " is not a folder";
    return false;
  }
  sys::setRoot(fs::absolute(root, ec).string());
  return true;
}

// True with a null server means that no server was asked for, so callers test the result and not
// the pointer. With CUPS_SERVER set, or required true, connect() is called even with an empty
// name.
bool takeServerOption(Args& args, std::shared_ptr<host::CupsServer>& server, std::string& error, bool required) {
  server = nullptr;
  std::string name = takeOption(args, "--server");
  if (name.empty()) {
    const char* env = std::getenv("CUPS_SERVER");
    if ((!env || !*env) && !required) return true;
  }
  server = host::CupsServer::connect(name, error);
  return server != nullptr;
}

std::unique_ptr<host::Dialog> openDialog(const std::shared_ptr<host::CupsServer>& server, const std::string& queue,
                                         std::string& error) {
  if (!server) return host::Dialog::open(queue, error);
  return server->openDialog(server, queue, error);
}

bool checkSupportedModel(const host::Dialog& dialog, std::string& error) {
  ppd_file_t* ppd = dialog.ppd();
  if (ppd && MyPPDModelIsSupported(ppd->manufacturer, ppd->modelname, nullptr)) return true;
  // Building a std::string from a null pointer is undefined, so missing names, or a dialog without
  // a PPD, show as "" in the message.
  auto text = [](const char* s) { return std::string(s ? s : ""); };
  error = "the print queue \"" + dialog.queue().name + "\" is a \"" + text(ppd ? ppd->manufacturer : nullptr) + "\" \"" +
          text(ppd ? ppd->modelname : nullptr) + "\" printer, which is not a supported model";
  return false;
}

std::string sampleBundlePath() {
  std::error_code ec;
  // build/<dir>/bin/ztpde -> build/<dir>/bundles
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path b = exe.parent_path().parent_path() / "bundles/Orbita.plugin";
    if (fs::is_directory(b, ec)) return b.string();
  }
#ifdef ZT_ORBITA_BUNDLE
  if (fs::is_directory(ZT_ORBITA_BUNDLE, ec)) return ZT_ORBITA_BUNDLE;
#endif
  return {};
}

std::unique_ptr<HostPanel> openHostPanel(const std::string& queue, std::string& error, const char* pluginName) {
  return openHostPanel(nullptr, queue, error, pluginName);
}

std::unique_ptr<HostPanel> openHostPanel(const std::shared_ptr<host::CupsServer>& server, const std::string& queue,
                                         std::string& error, const char* pluginName) {
  auto panel = std::make_unique<HostPanel>();
  panel->dialog = openDialog(server, queue, error);
  if (!panel->dialog) return nullptr;
  panel->context.ZTSession.object = panel->dialog->callback();
  // Points into the same HostPanel, so the object must not be copied or moved to another address.
  // Passing the unique_ptr on is fine, as the object stays where it is.
  panel->context.ZTSession.Context = &panel->context.coreContext;
  PDECoreInitializeContext(&panel->context.coreContext, cf::str(pluginName).get());
  return panel;
}

std::unique_ptr<HostPanel> openPPDFilePanel(const std::string& file, std::string& error, const char* pluginName) {
  std::error_code ec;
  // Made absolute first, so both ways of writing the path end up alike. With a root other than
  // "/", /home/u/a.ppd opened from /home/u then becomes a.ppd.
  fs::path path = fs::absolute(file, ec);
  // Paths are resolved under the root; a relative one is left as it is.
  if (sys::root() != "/") path = fs::relative(path, fs::current_path(ec), ec);
  host::Queue queue;
  queue.name = "ppd";
  queue.ppd = path.string();
  auto panel = std::make_unique<HostPanel>();
  panel->dialog = host::Dialog::open(queue, error);
  if (!panel->dialog) return nullptr;
  panel->context.ZTSession.object = panel->dialog->callback();
  panel->context.ZTSession.Context = &panel->context.coreContext;
  PDECoreInitializeContext(&panel->context.coreContext, cf::str(pluginName).get());
  return panel;
}

std::unique_ptr<HostPanel> openHostPanel(Args& args, std::string& error, const char* pluginName) {
  if (!applyRootOption(args, error)) return nullptr;
  std::shared_ptr<host::CupsServer> server;
  if (!takeServerOption(args, server, error)) return nullptr;
  return openHostPanel(server, takeOption(args, "--queue"), error, pluginName);
}

}  // namespace ztpde
