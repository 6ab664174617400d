// ztpde ticket dump [--root DIR] [--queue NAME] [--settings FILE]: the job ticket of a queue's
// print settings, optionally filled from a print-settings file, with long values' pieces joined.
#include <cstdio>
#include <string>

#include "cf/cf.h"
#include "cf/format.h"
#include "cf/plist.h"
#include "command.h"
#include "host/host_dialog.h"
#include "store/ticket.h"
#include "sys/system.h"

namespace ztpde {
namespace {

// The key a piece belongs to ("Comment#02" -> "Comment"), or empty for an ordinary key.
std::string pieceBase(const std::string& key) {
  auto hash = key.rfind('#');
  return hash == std::string::npos ? std::string() : key.substr(0, hash);
}

}  // namespace

int ticketCommand(const Args& argsIn) {
  Args args = argsIn;
  std::string root = takeOption(args, "--root");
  std::string queue = takeOption(args, "--queue");
  std::string settingsFile = takeOption(args, "--settings");
  if (args.size() != 1 || args[0] != "dump") {
    std::fprintf(stderr, "usage: ztpde ticket dump [--root DIR] [--queue NAME] [--settings FILE]\n");
    return 2;
  }
  if (!root.empty()) sys::setRoot(root);
  std::string error;
  auto dialog = host::Dialog::open(queue, error);
  if (!dialog) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  ZTDictionaryRef ticket = dialog->printSettings();
  if (!settingsFile.empty()) {
    cf::Ref<cf::Object> file = cf::plist::readFile(settingsFile);
    auto* d = cf::dyn<cf::Dictionary>(file.get());
    if (!d) {
      std::fprintf(stderr, "ztpde: %s is not a property list with a dictionary at its root\n", settingsFile.c_str());
      return 1;
    }
    for (const auto& [key, value] : d->entries()) ZTDictionarySetValue(ticket, key, value.get());
  }

  std::printf("queue: %s\n", dialog->queue().name.c_str());
  cf::Ref<cf::Array> keys = ticket->copyKeys();
  for (const auto& k : keys->items()) {
    const std::string& key = cf::dyn<cf::String>(k.get())->utf8();
    cf::Object* value = ZTDictionaryGetValue(ticket, key);
    std::string base = pieceBase(key);
    if (!base.empty()) {
      if (!ZTDictionaryContainsKey(ticket, base)) std::printf("%s = %s (a piece without its key)\n", key.c_str(), cf::describe(value).c_str());
      continue;
    }
    auto* s = cf::dyn<cf::String>(value);
    if (!s) {
      std::printf("%s = %s\n", key.c_str(), cf::describe(value).c_str());
      continue;
    }
    std::string joined;
    int pieces = 0;
    for (;; ++pieces) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "#%02d", pieces + 1);
      auto* piece = cf::dyn<cf::String>(ZTDictionaryGetValue(ticket, key + suffix));
      if (!piece) break;
      joined += piece->utf8();
    }
    if (pieces == 0)
      std::printf("%s = %s\n", key.c_str(), s->c_str());
    else
      std::printf("%s = %s (%d pieces%s)\n", key.c_str(), joined.c_str(), pieces,
                  joined == s->utf8() ? "" : ", which differ from the whole value");
  }
  return 0;
}

}  // namespace ztpde
