// What every subcommand that works on a print queue shares: "--root DIR" (the file-system root;
// default $ZT_ROOT, else the sample driver tree of the checkout or install) and "--queue NAME"
// (default: the first configured queue), opened as the host would open its dialog, with a panel
// context wired to it.
#pragma once

#include <memory>
#include <string>

#include "command.h"
#include "core/core_context.h"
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
// Takes "--root" and "--queue", opens the queue and wires a panel context named pluginName
// ("OrbitaPDE" for the sample bundle). The model check is not run here. Null with a message.
std::unique_ptr<HostPanel> openHostPanel(Args& args, std::string& error, const char* pluginName = "OrbitaPDE");
// The same for a named queue, with the root already set.
std::unique_ptr<HostPanel> openHostPanel(const std::string& queue, std::string& error,
                                         const char* pluginName = "OrbitaPDE");

// A panel context on a PPD file of the real file system (any PPD, not only the driver's), as a
// queue of that PPD would be opened. Without a root set by "--root", the root is "/". Null with a
// message.
std::unique_ptr<HostPanel> openPPDFilePanel(const std::string& file, std::string& error,
                                            const char* pluginName = "OrbitaPDE");
// The sample bundle of this build or install ("" when none): its string tables give rule hints.
std::string sampleBundlePath();

}  // namespace ztpde
