// ztpde new-bundle NAME [--plugin PLUGIN_NAME] DIR: writes a small dialog-extension bundle that
// builds against the installed framework (find_package(ztpde)), and the customisation section
// and rule file its plug-in needs, ready for ztpde driver add-plugin.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "templates.h"

namespace ztpde {

namespace {

namespace fs = std::filesystem;

// Names become C++ identifiers, file names and property-list keys: letters, digits and '_',
// starting with a letter; the limit keeps them within the framework's 41-byte key fields.
bool isPlainName(const std::string& s) {
  // The empty test comes first because s[0] is read after it. The casts matter because the
  // character functions are undefined for negative values, which a plain char can hold for bytes
  // above 127.
  if (s.empty() || s.size() > 40 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// The search goes on behind the inserted value, so a value that contains its own key cannot loop
// for ever. Pairs are applied in order over the whole text: with the name Demo, "@NAME@.cpp"
// becomes "Demo.cpp".
std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [key, value] : values)
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  return text;
}

bool writeText(const fs::path& path, const std::string& text, std::string& error) {
  std::error_code ec;
  // The error code is not looked at, because a folder that could not be made shows up as a failed
  // open below.
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // Tested after close, since buffered text may reach the disk only then and a full disk would
  // otherwise go unnoticed.
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

int newBundleCommand(const Args& argsIn) {
  Args args = argsIn;
  const char* usage = "usage: ztpde new-bundle NAME [--plugin PLUGIN_NAME] DIR\n";
  std::string plugin = takeOption(args, "--plugin");
  // With "--plugin" taken out, exactly NAME and DIR must remain. The prefix tests keep a mistyped
  // option from being used as a name or folder.
  if (args.size() != 2 || args[0].starts_with("--") || args[1].starts_with("--")) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  const std::string name = args[0];
  // The default is made before the name check, so it is checked too. A NAME of 38 letters passes
  // by itself, but its default plug-in name has 41 and is refused unless "--plugin" gives a
  // shorter one.
  if (plugin.empty()) plugin = name + "PDE";
  // The cast gives both pointers the same type, which the braced list needs.
  for (const std::string* n : {&name, const_cast<const std::string*>(&plugin)})
    if (!isPlainName(*n)) {
      std::fprintf(stderr, "ztpde: \"%s\" is not a bundle or plug-in name (a letter, then letters, digits or '_', at most 40)\n",
                   n->c_str());
      return 2;
    }
  const fs::path dir = args[1];
  std::error_code ec;
  // A path that does not exist or an empty folder is accepted. This runs before the first write,
  // so files already in a folder are not overwritten.
  if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
    std::fprintf(stderr, "ztpde: %s exists and is not an empty folder\n", dir.string().c_str());
    return 1;
  }
  // Demo becomes bundle_demo. The prefix also keeps a name such as Class from turning into a C++
  // keyword.
  std::string ns = "bundle_";
  for (char c : name) ns += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::vector<std::pair<std::string, std::string>> values = {{"@NAME@", name}, {"@PLUGIN@", plugin}, {"@NS@", ns}};

  namespace t = templates;
  // Paths are relative to DIR, and each text goes through fill before it is written. The two names
  // under "driver" are built again for the add-plugin command printed below, so change them
  // together.
  const std::vector<std::pair<fs::path, const char*>> files = {
      {"CMakeLists.txt", t::k_CMakeLists_txt},
      {"Info.plist", t::k_Info_plist},
      {name + ".cpp", t::k_bundle_cpp},
      {fs::path("Resources/en.lproj") / "Localizable.strings", t::k_bundle_strings},
      {fs::path("Resources/en.lproj") / (name + ".uidesc.plist"), t::k_bundle_uidesc_plist},
      {fs::path("driver") / (plugin + ".section.plist"), t::k_section_plist},
      {fs::path("driver") / (plugin + ".CST.plist"), t::k_rules_CST_plist},
  };
  std::string error;
  for (const auto& [rel, text] : files)
    if (!writeText(dir / rel, fill(text, values), error)) {
      // Files written before the failure stay, so the folder has to be emptied before another run
      // gets past the check above.
      std::fprintf(stderr, "ztpde: %s\n", error.c_str());
      return 1;
    }
  std::printf("wrote bundle %s (plug-in %s) in %s\n", name.c_str(), plugin.c_str(), dir.string().c_str());
  std::printf("next:\n");
  std::printf("  ztpde driver add-plugin %s --section %s --rules %s [--root DRIVER]\n", plugin.c_str(),
              (dir / "driver" / (plugin + ".section.plist")).string().c_str(),
              (dir / "driver" / (plugin + ".CST.plist")).string().c_str());
  std::printf("  cmake -S %s -B BUILD -DCMAKE_PREFIX_PATH=PREFIX && cmake --build BUILD\n", dir.string().c_str());
  std::printf("  ztpde dialog [--root DRIVER] --bundle BUILD/%s.plugin OUT.png\n", name.c_str());
  return 0;
}

}  // namespace ztpde
