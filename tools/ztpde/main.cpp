/*
 * Runs the subcommand named by the first argument and provides the helpers that take options out
 * of an argument list. main compares that name with the rows of kCommands, passes the remaining
 * words to the matching function and returns its result as the exit status. The help text is
 * printed from the same table, so a new subcommand needs just one row. The helpers erase what they
 * find, so a subcommand can take its options first and treat whatever is left as file names or as
 * a mistake.
 */
#include <cstdio>
#include <cstring>

#include "command.h"

namespace ztpde {

// Removes the first occurrence of name together with the word after it: "--queue A x" returns "A"
// and leaves "x". That next word is taken whatever it looks like. A name in last place has no
// value, so it stays in args for the caller's leftover check, and the result is empty just as when
// the option is absent.
std::string takeOption(Args& args, const std::string& name) {
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == name) {
      std::string v = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      return v;
    }
  }
  return {};
}

// Removes the first occurrence only, so a repeated flag stays in args and can be noticed as a
// leftover.
bool takeFlag(Args& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      args.erase(args.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

namespace {

// The result of run becomes the exit status of the process. The usage text is printed after "ztpde
// ", so it has to begin with the command name.
struct Entry {
  const char* name;
  int (*run)(const Args&);
  const char* usage;
};

// The subcommands, in the order the help lists them.
const Entry kCommands[] = {
    {"plist", plistCommand, "plist canon IN OUT | plist get FILE KEYPATH"},
    {"ui-demo", uiCommand, "ui-demo OUT.png [--script ACTIONS] [--bundle DIR]"},
    {"ticket", ticketCommand, "ticket dump [--root DIR] [--queue NAME] [--settings FILE]"},
    {"text", textCommand, "text check TYPE TEXT [--budget N]"},
    {"model-check", modelCheckCommand, "model-check [--root DIR] [--server HOST[:PORT]] [--queue NAME | --all]"},
    {"secret", secretCommand, "secret encode|decode [--root DIR] [--queue NAME] KEY VALUE|-"},
    {"ppd", ppdCommand, "ppd options --ppd FILE [--root DIR] | [--root DIR] [--queue NAME]"},
    {"pages", pagesCommand, "pages TEXT [--type chapter|pagenum|pagenum2] [--max N] [--bundle DIR]"},
    {"preview", previewCommand, "preview [--root DIR] [--queue NAME] [--settings FILE] [--orientation 1-4] [--size WxH] OUT.png"},
    {"icons", iconsCommand, "icons [--root DIR] [--queue NAME] [--settings FILE] [--bundle DIR] OUT.png"},
    {"frame", frameCommand, "frame [--root DIR] [--queue NAME] [--settings FILE] [--bundle DIR] [--inactive] OUT.png"},
    {"rules", rulesCommand, "rules check FILE [--plugin NAME] [--ppd FILE] | explain [--root DIR] [--queue NAME] [--set KEY=VALUE]... [--orientation 1-4] [--ppd FILE]"},
    {"snmp", snmpCommand, "snmp get [--root DIR] [--queue NAME] [--community C] OID"},
    {"device-picture", devicePictureCommand, "device-picture [--root DIR] [--queue NAME] [--option KEY=VALUE]... [--ticket KEY=VALUE]... [--disabled] OUT.png"},
    {"device-info", deviceInfoCommand, "device-info [--root DIR] [--queue NAME] [--bundle DIR] [--acquire]"},
    {"dialog", dialogCommand, "dialog [--root DIR] [--server HOST[:PORT]] [--queue NAME] [--bundle DIR] [--script ACTIONS] [--all] OUT.png | dialog --list [--root DIR] [--server HOST[:PORT]] [--queue NAME] [--bundle DIR] [--script ACTIONS] | dialog --window [--root DIR] [--server HOST[:PORT]] [--queue NAME] [--bundle DIR] [OUT.png] | dialog --help"},
    {"new-bundle", newBundleCommand, "new-bundle NAME [--plugin PLUGIN_NAME] DIR"},
    {"driver", driverCommand, "driver add-plugin PLUGIN_NAME [--section FILE] [--rules FILE...] [--encrypt KEY]... [--root DIR]"},
    {"ui-classes", uiClassesCommand, "ui-classes [--markdown | --check-guide FILE | --update-guide FILE]"},
    {"print", printCommand, "print [--root DIR] [--server HOST[:PORT]] [--queue NAME] [--bundle DIR] [--script ACTIONS] [--copies N] [--pages FIRST-LAST] [--window] FILE..."},
};

// Returns the status for wrong usage, so that main can print the help and leave in one statement.
int usage() {
  std::fprintf(stderr, "usage: ztpde COMMAND ...\n");
  for (const auto& e : kCommands) std::fprintf(stderr, "  ztpde %s\n", e.usage);
  return 2;
}

}  // namespace
}  // namespace ztpde

int main(int argc, char** argv) {
  using namespace ztpde;
  // This test must come before args is built: with argc of 1, argv + 2 would lie past argv + argc.
  // With argc of 2 the range is empty, which is fine.
  if (argc < 2) return usage();
  Args args(argv + 2, argv + argc);
  for (const auto& e : kCommands)
    if (std::strcmp(argv[1], e.name) == 0) return e.run(args);
  return usage();
}
