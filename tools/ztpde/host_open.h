// What every subcommand that works on a print queue shares: "--root DIR" (the file-system root;
// default $ZT_ROOT, else the sample driver tree of the checkout or install), "--server
// HOST[:PORT]" (a CUPS server whose queues the dialog opens instead of the sample tree's; also
// $CUPS_SERVER) and "--queue NAME" (default: the first configured queue, or the server's
// default), opened as the host would open its dialog, with a panel context wired to it.
#pragma once

#include <memory>
#include <string>

#include "command.h"
#include "core/core_context.h"
#include "host/cups_server.h"
#include "host/host_dialog.h"

namespace ztpde {

struct HostPanel {
  std::unique_ptr<host::Dialog> dialog;
  PluginContext context{};
  ZTSession* session() { return &context.ZTSession; }
  PDECoreContext* core() { return &context.coreContext; }
};

// The sample driver tree next to the executable (checkout build or install), or "" when none.
std::string sampleDriverRoot();
// Takes "--root" from the arguments and sets the file-system root; false with a message when the
// folder does not exist.
bool applyRootOption(Args& args, std::string& error);
// Takes "--server" (else $CUPS_SERVER; required: else libcups' default server) and connects.
// server stays null, with no error, when none is named and none is required.
bool takeServerOption(Args& args, std::shared_ptr<host::CupsServer>& server, std::string& error,
                      bool required = false);
// The queue of the server when there is one, else of the sample tree.
std::unique_ptr<host::Dialog> openDialog(const std::shared_ptr<host::CupsServer>& server, const std::string& queue,
                                         std::string& error);
// False with the model check's message when the queue's PPD is not one of the supported models.
bool checkSupportedModel(const host::Dialog& dialog, std::string& error);
// The sample bundle of this build, or "".
std::string sampleBundlePath();
// Takes "--root", "--server" and "--queue", opens the queue and wires a panel context named pluginName
// ("OrbitaPDE" for the sample bundle). The model check is not run here. Null with a message.
std::unique_ptr<HostPanel> openHostPanel(Args& args, std::string& error, const char* pluginName = "OrbitaPDE");
// The same for a named queue, with the root already set.
std::unique_ptr<HostPanel> openHostPanel(const std::string& queue, std::string& error,
                                         const char* pluginName = "OrbitaPDE");
std::unique_ptr<HostPanel> openHostPanel(const std::shared_ptr<host::CupsServer>& server, const std::string& queue,
                                         std::string& error, const char* pluginName = "OrbitaPDE");

// A panel context on a PPD file of the real file system (any PPD, not only the driver's), as a
// queue of that PPD would be opened. Without a root set by "--root", the root is "/". Null with a
// message.
std::unique_ptr<HostPanel> openPPDFilePanel(const std::string& file, std::string& error,
                                            const char* pluginName = "OrbitaPDE");

}  // namespace ztpde
