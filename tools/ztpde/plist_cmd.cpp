// ztpde plist: property-list files as the driver developer sees them.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "cf/cf.h"
#include "cf/format.h"
#include "cf/plist.h"
#include "command.h"

namespace ztpde {

namespace {

// Returns the failure status, so callers can report and leave with one return statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "ztpde plist: %s\n", message.c_str());
  return 1;
}

// "-" and devices (/dev/stdout) are written as a stream; files are replaced atomically.
bool isStream(const std::string& path) {
  // Device paths are never replaced, even when they lead to a regular file (a redirection).
  if (path == "-" || path.starts_with("/dev/") || path.starts_with("/proc/")) return true;
  // Catches pipes and other special files outside the two prefixes. If stat fails, as for an
  // output that does not exist yet, the path counts as a file, and so does a folder.
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool writeText(const std::string& path, const std::string& text) {
  FILE* f = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Standard output is flushed but left open, while a file is closed even after a short write.
  // Both steps can reveal a late write error, so their result is combined with that of fwrite.
  ok = (f == stdout ? std::fflush(f) == 0 : std::fclose(f) == 0) && ok;
  return ok;
}

int canon(const std::string& in, const std::string& out) {
  cf::Ref<cf::Object> root = cf::plist::readFile(in);
  if (!root) return fail(in + ": not a readable property list");
  // The XML is made even when writeFile does the writing, because an empty result shows that the
  // tree cannot be expressed. Testing it here leaves the output untouched in that case.
  std::string xml = cf::plist::toXML(root.get());
  if (xml.empty()) return fail(in + ": holds values the XML format cannot carry");
  bool ok = isStream(out) ? writeText(out, xml) : cf::plist::writeFile(out, root.get());
  if (!ok) return fail(out + ": cannot be written");
  return 0;
}

// The text of one value: leaves as plain text, containers as XML.
std::string show(const cf::Object* v) {
  if (auto* d = cf::dyn<cf::Date>(v)) return d->iso8601() + "\n";
  if (cf::isType(v, cf::TypeID::Array) || cf::isType(v, cf::TypeID::Dictionary)) return cf::plist::toXML(v);
  return cf::describe(v) + "\n";
}

// Follows the path one key at a time from the root: "a/0/b" takes entry a of a dictionary, item 0
// of the array found there, then entry b of that item. An empty path shows the root. As '/'
// separates keys, a key containing one cannot be reached.
int get(const std::string& file, const std::string& keyPath) {
  cf::Ref<cf::Object> root = cf::plist::readFile(file);
  if (!root) return fail(file + ": not a readable property list");
  const cf::Object* v = root.get();
  size_t pos = 0;
  // After the last key pos is set to size + 1, which ends the loop. The "<=" lets a trailing slash
  // count as an empty last key, so "a/" looks up "a" and then "".
  while (!keyPath.empty() && pos <= keyPath.size()) {
    size_t slash = keyPath.find('/', pos);
    std::string key = keyPath.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    pos = slash == std::string::npos ? keyPath.size() + 1 : slash + 1;
    const cf::Object* next = nullptr;
    if (auto* d = cf::dyn<cf::Dictionary>(v)) {
      next = d->get(key);
    } else if (auto* a = cf::dyn<cf::Array>(v)) {
      char* end = nullptr;
      long long i = std::strtoll(key.c_str(), &end, 10);
      // The whole key must be a number: "1x" leaves *end nonzero, and an empty key would otherwise
      // be read as 0. A refused key leaves next null, as does a value that is neither dictionary
      // nor array.
      if (!key.empty() && end && *end == 0) next = a->at(i);
    }
    // The message quotes the path up to and including the key that failed: if x is missing in
    // "a/x/b", it names "a/x".
    if (!next) return fail(file + ": no value at " + keyPath.substr(0, slash == std::string::npos ? keyPath.size() : slash));
    v = next;
  }
  std::string text = show(v);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace

int plistCommand(const Args& args) {
  if (args.size() == 3 && args[0] == "canon") return canon(args[1], args[2]);
  // KEYPATH may be left out, and the empty path then prints the whole file's root value.
  if ((args.size() == 3 || args.size() == 2) && args[0] == "get") return get(args[1], args.size() == 3 ? args[2] : "");
  std::fprintf(stderr, "usage: ztpde plist canon IN OUT | ztpde plist get FILE KEYPATH\n");
  return 2;
}

}  // namespace ztpde
