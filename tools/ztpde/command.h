// The driver developer's toolbox: one subcommand per family, each in its own file.
#pragma once

#include <string>
#include <vector>

namespace ztpde {

using Args = std::vector<std::string>;

// Each returns the process exit status: 0 success, 1 failure (with a message on stderr),
// 2 a usage error.
int plistCommand(const Args& args);
int uiCommand(const Args& args);
int ticketCommand(const Args& args);
int textCommand(const Args& args);
int modelCheckCommand(const Args& args);
int secretCommand(const Args& args);
int ppdCommand(const Args& args);
int pagesCommand(const Args& args);
int previewCommand(const Args& args);
int rulesCommand(const Args& args);
int iconsCommand(const Args& args);
int frameCommand(const Args& args);
int snmpCommand(const Args& args);
int devicePictureCommand(const Args& args);
int deviceInfoCommand(const Args& args);
int dialogCommand(const Args& args);
int newBundleCommand(const Args& args);
int driverCommand(const Args& args);
int uiClassesCommand(const Args& args);
int printCommand(const Args& args);

// Finds "--name VALUE" in the arguments, removing both; empty when absent.
std::string takeOption(Args& args, const std::string& name);
// Finds a flag "--name", removing it.
bool takeFlag(Args& args, const std::string& name);

}  // namespace ztpde
