// ztpde driver add-plugin PLUGIN_NAME [--section FILE] [--rules FILE...] [--encrypt KEY]...
// [--root DIR]: merges a plug-in's customisation section and rule sets into a driver tree. The
// section goes under the plug-in's name in PDECustomize.plist (without --section the plug-in's
// section stays as it is, and a new plug-in gets an enabled one with a "Main" pane group); each rule file's rule set goes under the plug-in's name in
// PDECustomize.CST.plist, and a device-pane rule file (*.UICST.plist) replaces the device
// panes' rule set; each --encrypt key joins the file's "EncryptTargetKeys". Every rule set is
// loaded as the panel loads it before anything is written.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cf/cf.h"
#include "cf/copy.h"
#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/plist.h"
#include "command.h"
#include "constraints/cst_table.h"
#include "host_open.h"
#include "sys/system.h"

namespace ztpde {

namespace {

constexpr const char* kPlistDir = "/Library/Printers/ORBITA/71K-3/Plist/";
constexpr const char* kUIRuleSet = "PrinterInfoPDE";

cf::Ref<cf::MutableDictionary> readTop(const std::string& path, bool mayBeMissing, std::string& error) {
  std::string bytes;
  if (!sys::readFile(path, bytes)) {
    if (mayBeMissing) return cf::MutableDictionary::create();
    error = "cannot read " + path;
    return nullptr;
  }
  cf::Ref<cf::Object> root = cf::plist::parse(bytes, cf::Mutability::MutableContainers);
  auto* top = cf::dyn<cf::MutableDictionary>(root.get());
  if (!top) {
    error = path + ": not a property list with a dictionary at the top";
    return nullptr;
  }
  return cf::Ref<cf::MutableDictionary>(top);
}

// The rule set of a rule file: the file itself when it is one ("CST" at the top), else its only
// entry, else the entry under the plug-in's name.
cf::Object* ruleSetOf(const cf::Dictionary& file, const std::string& key) {
  if (file.get("CST")) return const_cast<cf::Dictionary*>(&file);
  if (file.count() == 1) {
    std::vector<cf::Ref<cf::String>> keys = file.keys();
    if (!keys.empty() && keys[0]) return file.get(keys[0]->utf8());
  }
  return file.get(key);
}

bool checkRuleSet(cf::Object* ruleSet, const std::string& plugin, bool isUI, const std::string& file, std::string& error) {
  std::unique_ptr<_cstTable> table;
  std::vector<CstLoadNote> notes;
  int32_t status = CstTableCreateFromRuleSet(ruleSet, cf::str(plugin).get(), isUI, &table, &notes);
  if (status == 0) return true;
  error = file + ": malformed rule set (" + std::to_string(status) + ")" + (notes.empty() ? "" : " at " + notes.back().place);
  return false;
}

int addPlugin(Args& args) {
  std::string section = takeOption(args, "--section");
  std::vector<std::string> encrypt;
  for (std::string k = takeOption(args, "--encrypt"); !k.empty(); k = takeOption(args, "--encrypt")) encrypt.push_back(k);
  std::vector<std::string> rules;
  for (std::string r = takeOption(args, "--rules"); !r.empty(); r = takeOption(args, "--rules")) rules.push_back(r);
  // Further rule files may follow the first --rules.
  std::string error;
  if (!applyRootOption(args, error)) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  if (args.empty() || args[0].starts_with("--")) return 2;
  const std::string plugin = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i].starts_with("--") || rules.empty()) return 2;
    rules.push_back(args[i]);
  }
  if (plugin.empty() || plugin.size() > 40 || plugin == kUIRuleSet) {
    std::fprintf(stderr, "ztpde: \"%s\" cannot name a plug-in\n", plugin.c_str());
    return 2;
  }

  const std::string dir = sys::resolve(kPlistDir);
  const std::string customPath = dir + "PDECustomize.plist";
  const std::string cstPath = dir + "PDECustomize.CST.plist";
  const std::string uicstPath = dir + "PDECustomize.UICST.plist";
  cf::Ref<cf::MutableDictionary> custom = readTop(customPath, false, error);
  cf::Ref<cf::MutableDictionary> cst = custom ? readTop(cstPath, true, error) : nullptr;
  cf::Ref<cf::MutableDictionary> uicst = cst ? readTop(uicstPath, true, error) : nullptr;
  if (!uicst) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }

  cf::Ref<cf::Object> sectionValue;
  // Updating only the rules must not throw away the section the developer merged before.
  const bool keepSection = section.empty() && cf::dyn<cf::Dictionary>(custom->get(plugin));
  if (keepSection) {
    sectionValue = cf::Ref<cf::Object>(custom->get(plugin));
  } else if (!section.empty()) {
    cf::Ref<cf::MutableDictionary> s = readTop(section, false, error);
    if (!s) {
      std::fprintf(stderr, "ztpde: %s\n", error.c_str());
      return 1;
    }
    sectionValue = s;
  } else {
    auto s = cf::MutableDictionary::create();
    s->set("Enable", cf::Boolean::get(true));
    auto main = cf::MutableDictionary::create();
    main->set("DialogType", cf::str("1M"));
    s->set("Main", main);
    sectionValue = s;
  }
  custom->set(plugin, sectionValue);
  if (!encrypt.empty()) {
    auto* old = cf::dyn<cf::Array>(custom->get("EncryptTargetKeys"));
    if (custom->get("EncryptTargetKeys") && !old) {
      std::fprintf(stderr, "ztpde: %s: \"EncryptTargetKeys\" is not an array\n", customPath.c_str());
      return 1;
    }
    auto keys = cf::MutableArray::create();
    for (int64_t i = 0; old && i < old->count(); ++i) keys->append(old->at(i));
    for (const std::string& k : encrypt) {
      bool listed = false;
      for (int64_t i = 0; i < keys->count() && !listed; ++i)
        if (auto* s = cf::dyn<cf::String>(keys->at(i))) listed = s->utf8() == k;
      if (!listed) keys->append(cf::str(k));
    }
    custom->set("EncryptTargetKeys", keys);
  }

  bool wroteUI = false;
  for (const std::string& file : rules) {
    cf::Ref<cf::MutableDictionary> top = readTop(file, false, error);
    const bool isUI = file.ends_with(".UICST.plist");
    cf::Object* ruleSet = top ? ruleSetOf(*top, isUI ? kUIRuleSet : plugin) : nullptr;
    if (top && !ruleSet) error = file + ": no rule set";
    if (!ruleSet || !checkRuleSet(ruleSet, plugin, isUI, file, error)) {
      std::fprintf(stderr, "ztpde: %s\n", error.c_str());
      return 1;
    }
    (isUI ? uicst : cst)->set(isUI ? kUIRuleSet : plugin, cf::deepCopy(ruleSet, cf::Mutability::Immutable));
    wroteUI = wroteUI || isUI;
  }

  // Each file is replaced whole, so a crash leaves either the old or the new one.
  if (!cf::plist::writeFile(customPath, custom.get()) || (!rules.empty() && !cf::plist::writeFile(cstPath, cst.get())) ||
      (wroteUI && !cf::plist::writeFile(uicstPath, uicst.get()))) {
    std::fprintf(stderr, "ztpde: cannot write the customisation files in %s\n", dir.c_str());
    return 1;
  }
  std::printf("plug-in %s: section %s, %zu rule file(s) merged into %s\n", plugin.c_str(), keepSection ? "kept" : "written",
              rules.size(), dir.c_str());
  return 0;
}

}  // namespace

int driverCommand(const Args& argsIn) {
  Args args = argsIn;
  int status = 2;
  if (!args.empty() && args[0] == "add-plugin") {
    args.erase(args.begin());
    status = addPlugin(args);
  }
  if (status == 2)
    std::fprintf(stderr,
                 "usage: ztpde driver add-plugin PLUGIN_NAME [--section FILE] [--rules FILE...] [--encrypt KEY]... "
                 "[--root DIR]\n");
  return status;
}

}  // namespace ztpde
