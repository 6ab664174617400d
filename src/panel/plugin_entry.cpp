/*
 * Answers the host's request for print-dialog panels with one panel, made from a class name the
 * bundle supplies. initWithBundle should come before PDEPanelsForType, because the new panel is
 * initialised with whatever bundle is held then. The class named must already be in the shared
 * registry, which the functions at the end fill for the framework's own classes.
 */
#include "panel/plugin_entry.h"

#include "panel/com_win.h"
#include "panel/pane_view.h"
#include "panel/panel.h"
#include "preview/core_pde.h"
#include "runtime/bundle.h"
#include "runtime/class_registry.h"
#include "runtime/ui_classes.h"
#include "text/text_field.h"

namespace zt {

ZTMainPlugIn::~ZTMainPlugIn() = default;

bool ZTMainPlugIn::initWithBundle(rt::Bundle* bundle) {
  if (!mmPluginBundle && bundle) mmPluginBundle = cf::Ref<rt::Bundle>(bundle);
  return true;
}

cf::Ref<cf::Array> ZTMainPlugIn::PDEPanelsForType(const cf::String* type, pc::PDEPluginCallback* hostInfo) {
  cf::Ref<cf::String> panelClass = CMPluginName();
  // Replaced before the type is looked at, so a refused request also drops the panel kept from the
  // last one.
  mPdes = cf::MutableArray::create();
  if (type && type->equals(pc::kPrintDialogPanelType) && panelClass) {
    cf::Ref<ZTPlugin> panel = rt::Registry::shared().instantiateAs<ZTPlugin>(panelClass->utf8());
    // A name that yields no panel leaves the array empty, and the host then gets null, not an
    // empty array.
    if (panel) {
      cf::Ref<cf::String> coreView = CMCommViewName();
      panel->initWithCallback(hostInfo, mmPluginBundle.get(), coreView.get());
      mPdes->append(cf::Ref<cf::Object>(panel.get()));
    }
  }
  if (mPdes->count() == 0) return nullptr;
  return cf::Ref<cf::Array>(mPdes.get());
}

void registerPluginEntryClasses(rt::Registry& registry) {
  rt::ClassBuilder<ZTMainPlugIn>(rt::frameworkClassName("ZTMainPlugIn"), "Responder").abstract().add(registry);
}

void registerFrameworkClasses(rt::Registry& registry) {
  rt::registerUIClasses(registry);
  text::registerClasses(registry);
  frame::registerClasses(registry);
  frame::registerPaneClasses(registry);
  registerCorePDEClasses(registry);
  registerPluginClasses(registry);
  registerPluginEntryClasses(registry);
}

}  // namespace zt
