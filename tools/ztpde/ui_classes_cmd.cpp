// ztpde ui-classes [--markdown | --check-guide FILE | --update-guide FILE]: the classes a UI
// description can name, as the framework registers them, with their superclass and the
// properties each class adds (a class also takes its superclasses' properties). --markdown
// prints the table of the bundle author's guide; --check-guide and --update-guide compare or
// rewrite the guide's generated sections (this table and the script actions of ztpde dialog).
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "command.h"
#include "devdlg/device_dialogs.h"
#include "panel/com_win.h"
#include "panel/panel.h"
#include "panel/pane_view.h"
#include "panel/plugin_entry.h"
#include "preview/core_pde.h"
#include "runtime/class_registry.h"
#include "runtime/ui_classes.h"
#include "sys/system.h"
#include "text/text_field.h"
#include "ui/scripted_input.h"

namespace ztpde {

namespace {

// Turns the class registry into text and keeps the generated parts of a guide in step with it. A
// fresh registry is filled with the framework and device dialog classes, and each class becomes
// one entry with its superclass and own properties. The same table is either printed or, in
// markdown form, spliced between marker lines in the guide's text. The guide is then compared with
// that result or rewritten from it, so checking and updating cannot disagree about what is
// current.
const char* kindName(rt::PropertyKind k) {
  switch (k) {
    case rt::PropertyKind::Bool: return "bool";
    case rt::PropertyKind::Integer: return "integer";
    case rt::PropertyKind::Number: return "number";
    case rt::PropertyKind::String: return "string";
    case rt::PropertyKind::StringList: return "string list";
    case rt::PropertyKind::Enum: return "enum";
    case rt::PropertyKind::Point: return "point";
    case rt::PropertyKind::Size: return "size";
    case rt::PropertyKind::Rect: return "rect";
    case rt::PropertyKind::Color: return "color";
    case rt::PropertyKind::Font: return "font";
    case rt::PropertyKind::Image: return "image";
    case rt::PropertyKind::Object: return "object";
    case rt::PropertyKind::Value: return "value";
  }
  return "?";
}

// Builds the text in pieces. A required enum "align" with the values left and right becomes "align
// (enum: left/right, required)", and an object property adds its class when one is named, as in
// "target (object Button)".
std::string describe(const rt::Property& p) {
  std::string s = p.name + " (" + kindName(p.kind);
  if (p.kind == rt::PropertyKind::Enum) {
    s += ":";
    for (size_t i = 0; i < p.enumValues.size(); ++i) s += (i ? "/" : " ") + p.enumValues[i].first;
  } else if (p.kind == rt::PropertyKind::Object && !p.objectClass.empty()) {
    s += " " + p.objectClass;
  }
  if (p.required) s += ", required";
  return s + ")";
}

// A class registered by neither of these calls is missing from the printed table and from the
// guide.
void registerEveryClass(rt::Registry& r) {
  zt::registerFrameworkClasses(r);
  zt::registerDeviceDialogClasses(r);
}

std::string classTable(bool markdown) {
  rt::Registry registry;
  registerEveryClass(registry);
  std::string out;
  if (markdown) out += "| Class | Superclass | Properties it adds |\n|---|---|---|\n";
  for (const std::string& name : registry.classNames()) {
    const rt::ClassInfo* info = registry.find(name);
    if (!info) continue;
    std::string props;
    for (const rt::Property& p : info->properties) props += (props.empty() ? "" : ", ") + describe(p);
    // A class without a factory is marked abstract.
    const std::string kind = info->factory ? "" : " (abstract)";
    if (markdown)
      out += "| `" + name + "`" + kind + " | " + (info->superName.empty() ? "" : "`" + info->superName + "`") + " | " +
             props + " |\n";
    else
      out += name + kind + " : " + (info->superName.empty() ? "-" : info->superName) + "\n  " +
             (props.empty() ? "-" : props) + "\n";
  }
  return out;
}

// The guide's generated sections, each between "<!-- begin generated: NAME -->" and
// "<!-- end generated: NAME -->" lines.
std::vector<std::pair<std::string, std::string>> guideSections() {
  // The guide gets the markdown table whether or not --markdown was given. Both contents end in a
  // newline, which keeps each end marker at the start of its own line.
  return {{"ui-classes", classTable(true)},
          {"script-actions", std::string("```\n") + ui::kScriptedInputSyntax + "```\n"}};
}

// The guide with its sections replaced; false (with the reason) when a marker is missing.
bool regenerate(const std::string& text, std::string& out, std::string& error) {
  // Sections are replaced one after another in this copy, so on failure it may hold some new
  // sections; callers must use it only when true is returned.
  out = text;
  for (const auto& [name, content] : guideSections()) {
    // The begin marker includes its newline, so the content starts on the next line. The end
    // marker does not, so whatever follows it is left alone.
    const std::string begin = "<!-- begin generated: " + name + " -->\n", end = "<!-- end generated: " + name + " -->";
    size_t b = out.find(begin);
    // The end is searched for from the begin marker onwards, so an earlier stray end marker does
    // not match. A missing begin marker passes on npos, and one test covers both cases.
    size_t e = b == std::string::npos ? b : out.find(end, b);
    if (e == std::string::npos) {
      error = "no section \"" + name + "\" (" + begin.substr(0, begin.size() - 1) + " ... " + end + ")";
      return false;
    }
    // Replaces only what lies between the markers, so the next run finds them again. For
    // "ui-classes" the begin marker has 37 characters: with b at 100 and e at 200, 63 characters
    // from 137 are replaced.
    out.replace(b + begin.size(), e - b - begin.size(), content);
  }
  return true;
}

}  // namespace

int uiClassesCommand(const Args& argsIn) {
  Args args = argsIn;
  const bool markdown = takeFlag(args, "--markdown");
  const std::string check = takeOption(args, "--check-guide"), update = takeOption(args, "--update-guide");
  // Checking and updating exclude each other. --markdown beside either one is accepted but changes
  // nothing, since it affects only the printed table.
  if (!args.empty() || (!check.empty() && !update.empty())) {
    std::fprintf(stderr, "usage: ztpde ui-classes [--markdown | --check-guide FILE | --update-guide FILE]\n");
    return 2;
  }
  if (check.empty() && update.empty()) {
    std::fputs(classTable(markdown).c_str(), stdout);
    return 0;
  }
  // Exactly one of the two paths is set by now.
  const std::string& path = check.empty() ? update : check;
  std::string text, fresh, error;
  if (!sys::readFile(path, text)) {
    std::fprintf(stderr, "ztpde: cannot read %s\n", path.c_str());
    return 1;
  }
  if (!regenerate(text, fresh, error)) {
    std::fprintf(stderr, "ztpde: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  // The comparison is exact, so even a whitespace change inside a section counts as stale. A
  // current guide gives no output and returns 0, which suits use in a build step.
  if (!check.empty()) {
    if (fresh == text) return 0;
    std::fprintf(stderr, "ztpde: %s is stale; run ztpde ui-classes --update-guide %s\n", path.c_str(), path.c_str());
    return 1;
  }
  // A guide that is already current is not written at all, so its file stays untouched.
  if (fresh != text && !sys::writeFileAtomically(path, fresh)) {
    std::fprintf(stderr, "ztpde: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace ztpde
