// ztpde ticket dump [--root DIR] [--queue NAME] [--settings FILE]: the job ticket in a queue's
// print settings, optionally filled from a print-settings file (a property list), with long
// values' pieces joined. The host's own "com.apple.print." keys are not part of the ticket.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "cf/cf.h"
#include "cf/format.h"
#include "cf/plist.h"
#include "command.h"
#include "host_open.h"
#include "store/ticket.h"

namespace ztpde {
namespace {

constexpr std::string_view kHostKeyPrefix = "com.apple.print.";

// The key a piece belongs to ("Comment#02" -> "Comment"); empty for an ordinary key.
std::string pieceBase(const std::string& key) {
  auto hash = key.rfind('#');
  return hash == std::string::npos ? std::string() : key.substr(0, hash);
}

std::string pieceKey(const std::string& base, int number) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "#%02d", number);
  return base + suffix;
}

// A value on one line as the ticket holds it: strings as they are, other kinds described.
std::string shown(const cf::Object* value) {
  if (auto* s = cf::dyn<cf::String>(value)) return s->utf8();
  return cf::describe(value);
}

}  // namespace

int ticketCommand(const Args& argsIn) {
  Args args = argsIn;
  std::string settingsFile = takeOption(args, "--settings");
  std::string error;
  if (!applyRootOption(args, error)) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  std::string queue = takeOption(args, "--queue");
  if (args.size() != 1 || args[0] != "dump") {
    std::fprintf(stderr, "usage: ztpde ticket dump [--root DIR] [--queue NAME] [--settings FILE]\n");
    return 2;
  }
  auto panel = openHostPanel(queue, error);
  if (!panel) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  const host::Dialog* dialog = panel->dialog.get();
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

  // Every entry by the key it belongs to: ordinary keys, and the keys whose pieces are present
  // even when the whole value is not.
  std::set<std::string> bases, pieces;
  cf::Ref<cf::Array> keys = ticket->copyKeys();
  for (const auto& k : keys->items()) {
    const std::string& key = cf::dyn<cf::String>(k.get())->utf8();
    if (key.starts_with(kHostKeyPrefix)) continue;
    std::string base = pieceBase(key);
    if (base.empty()) {
      bases.insert(key);
    } else {
      pieces.insert(key);
      bases.insert(base);
    }
  }

  std::printf("queue: %s\n", dialog->queue().name.c_str());
  for (const std::string& key : bases) {
    std::string joined;
    int count = 0;
    for (;; ++count) {
      auto* piece = cf::dyn<cf::String>(ZTDictionaryGetValue(ticket, pieceKey(key, count + 1)));
      if (!piece) break;
      joined += piece->utf8();
      pieces.erase(pieceKey(key, count + 1));
    }
    cf::Object* value = ZTDictionaryGetValue(ticket, key);
    if (count == 0) {
      if (value) std::printf("%s = %s\n", key.c_str(), shown(value).c_str());
      continue;
    }
    const char* plural = count == 1 ? "" : "s";
    if (!value)
      std::printf("%s = %s (%d piece%s, without the whole value)\n", key.c_str(), joined.c_str(), count, plural);
    else if (shown(value) != joined)
      std::printf("%s = %s (%d piece%s joined unlike it: %s)\n", key.c_str(), shown(value).c_str(), count, plural,
                  joined.c_str());
    else
      std::printf("%s = %s (%d piece%s)\n", key.c_str(), joined.c_str(), count, plural);
  }
  // Pieces that do not follow on from #01 of their key.
  for (const std::string& key : pieces)
    std::printf("%s = %s (a stray piece)\n", key.c_str(), shown(ZTDictionaryGetValue(ticket, key)).c_str());
  return 0;
}

}  // namespace ztpde
