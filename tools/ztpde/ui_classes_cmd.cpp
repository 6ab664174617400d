// ztpde ui-classes [--markdown]: the classes a UI description can name, as the framework
// registers them, with their superclass and the properties each class adds (a class also takes
// its superclasses' properties). --markdown prints the table of the bundle author's guide.
#include <cstdio>
#include <string>

#include "command.h"
#include "devdlg/device_dialogs.h"
#include "panel/com_win.h"
#include "panel/panel.h"
#include "panel/pane_view.h"
#include "panel/plugin_entry.h"
#include "preview/core_pde.h"
#include "runtime/class_registry.h"
#include "runtime/ui_classes.h"
#include "text/text_field.h"

namespace ztpde {

namespace {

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

std::string describe(const rt::Property& p) {
  std::string s = p.name + " (" + kindName(p.kind);
  if (p.kind == rt::PropertyKind::Enum) {
    s += ":";
    for (size_t i = 0; i < p.enumValues.size(); ++i) s += (i ? "|" : " ") + p.enumValues[i].first;
  } else if (p.kind == rt::PropertyKind::Object && !p.objectClass.empty()) {
    s += " " + p.objectClass;
  }
  if (p.required) s += ", required";
  return s + ")";
}

}  // namespace

void registerFrameworkClasses(rt::Registry& r) {
  rt::registerUIClasses(r);
  zt::text::registerClasses(r);
  zt::frame::registerClasses(r);
  zt::frame::registerPaneClasses(r);
  zt::registerCorePDEClasses(r);
  zt::registerDeviceDialogClasses(r);
  zt::registerPluginClasses(r);
  zt::registerPluginEntryClasses(r);
}

int uiClassesCommand(const Args& argsIn) {
  Args args = argsIn;
  const bool markdown = takeFlag(args, "--markdown");
  if (!args.empty()) {
    std::fprintf(stderr, "usage: ztpde ui-classes [--markdown]\n");
    return 2;
  }
  rt::Registry registry;
  registerFrameworkClasses(registry);
  if (markdown) {
    std::printf("| Class | Superclass | Properties it adds |\n|---|---|---|\n");
  }
  for (const std::string& name : registry.classNames()) {
    const rt::ClassInfo* info = registry.find(name);
    if (!info) continue;
    std::string props;
    for (const rt::Property& p : info->properties) props += (props.empty() ? "" : ", ") + describe(p);
    const char* kind = info->factory ? "" : " (abstract)";
    if (markdown)
      std::printf("| `%s`%s | %s | %s |\n", name.c_str(), kind,
                  info->superName.empty() ? "" : ("`" + info->superName + "`").c_str(), props.c_str());
    else
      std::printf("%s%s : %s\n  %s\n", name.c_str(), kind, info->superName.empty() ? "-" : info->superName.c_str(),
                  props.empty() ? "-" : props.c_str());
  }
  return 0;
}

}  // namespace ztpde
