// The bundle's principal class: the host makes one, hands it the bundle, and asks it for the
// panels of a print dialog. The bundle subclasses it and names its panel and core pane classes.
#pragma once

#include "cf/array.h"
#include "cf/string.h"
#include "printcore/pde_plugin.h"
#include "runtime/bundle.h"
#include "ui/responder.h"

namespace rt {
class Registry;
}

namespace zt {

class ZTMainPlugIn : public ui::Responder, public pc::PDEPlugIn {
 public:
  static constexpr const char* kClassName = "ZTMainPlugIn";
  ZTMainPlugIn() = default;
  ~ZTMainPlugIn() override;
  const char* className() const override { return kClassName; }

  // Keeps the first bundle it is given. True.
  bool initWithBundle(rt::Bundle* bundle) override;
  // One panel for the print-dialog type, else null. The array made here replaces the last one.
  cf::Ref<cf::Array> PDEPanelsForType(const cf::String* type, pc::PDEPluginCallback* hostInfo) override;

  rt::Bundle* pluginBundle() const { return mmPluginBundle.get(); }
  cf::Array* panels() const { return mPdes.get(); }

  // Class name of the panel (registered by the bundle).
  virtual cf::Ref<cf::String> CMPluginName() = 0;
  // Class name of the core pane object.
  virtual cf::Ref<cf::String> CMCommViewName() = 0;

 private:
  cf::Ref<rt::Bundle> mmPluginBundle;
  cf::Ref<cf::MutableArray> mPdes;
};

// Registers ZTMainPlugIn (abstract) under its framework class name.
void registerPluginEntryClasses(rt::Registry& registry);

// Registers every framework class a bundle's UI descriptions may name (toolkit, text fields,
// window engine, panes, core pane object, panel, entry). The device dialogs are registered
// apart (registerDeviceDialogClasses): the core pane object offers them only when they are.
void registerFrameworkClasses(rt::Registry& registry);

}  // namespace zt
