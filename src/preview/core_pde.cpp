/*
 * Loads the main frame and its dialogs from UI descriptions on first demand and serves them to the
 * panel. Loading fills the outlets of this object by the names registered in
 * registerCorePDEClasses; baseView then hands the dialogs to the main frame once. shouldPrint
 * passes on a dialog's answer, and end() shuts the frame down before the outlets are dropped.
 */
#include "preview/core_pde.h"

#include <string>

#include "preview/main_frame.h"
#include "runtime/bundle.h"
#include "runtime/class_registry.h"
#include "runtime/ui_description.h"

namespace zt {

CorePDE::CorePDE() = default;

CorePDE::~CorePDE() { end(); }

const char* CorePDE::className() const {
  // Static, so the pointer handed out stays valid after the call.
  static const std::string name = rt::frameworkClassName(kPlainClassName);
  return name.c_str();
}

bool CorePDE::load() {
  if (!bundle_) {
    loadError_ = rt::Error::make(rt::kParamErr, "no bundle to load \"Core\" from");
    return false;
  }
  rt::LoadedDescription loaded;
  loadError_ = rt::loadDescriptionNamed(*bundle_, kCoreDescriptionName, this, loaded);
  if (!loadError_.ok()) return false;
  // The device dialogs come with a bundle that registered their classes; without them the main
  // frame has no device dialogs and its device button does nothing.
  rt::LoadedDescription dialogs;
  (void)rt::loadDescriptionNamed(*bundle_, kDeviceDialogsDescriptionName, this, dialogs);
  return true;
}

// A failed load leaves the outlet null, so the next call tries again. fMainFrame makes the wiring
// below happen once; dialogs that were not loaded are passed as null.
MainFrame* CorePDE::baseView() {
  if (!oMainFrameView) load();
  if (!fMainFrame && oMainFrameView) {
    fMainFrame = 1;
    oMainFrameView->SetSubWindow(oDeviceView.get(), kSubWindowDeviceInfo);
    oMainFrameView->SetSubWindow(oVersionView.get(), kSubWindowVersion);
    oMainFrameView->SetSubWindow(oVersion2View.get(), kSubWindowVersion2);
    oMainFrameView->SetSubWindow(oWaitingWindow.get(), kSubWindowWaiting);
    oMainFrameView->SetSubWindow(oSnmpWindow.get(), kSubWindowSnmp);
    oMainFrameView->SetSubWindow(oWoLWindow.get(), kSubWindowWoL);
  }
  return oMainFrameView.get();
}

// Loads on demand like baseView but does not wire the sub windows; that happens only in baseView.
ui::View* CorePDE::customView() {
  if (!oMainFrameView) load();
  return oMainFrameView ? oMainFrameView->paneCustomView() : nullptr;
}

cf::Object* CorePDE::waitWindow() {
  if (!oMainFrameView) load();
  return oWaitingWindow.get();
}

// Does not load anything itself: a view given before the main frame exists is dropped.
void CorePDE::setDetailView(ui::View* view) {
  if (!oMainFrameView) return;
  oMainFrameView->SetSubWindow(view, kSubWindowDetailView);
  oMainFrameView->initDetailView();
}

// Printing goes ahead unless the dialog is there, is a MainFrameDialog and has an answer of false.
bool CorePDE::shouldPrint() {
  if (auto* wol = dynamic_cast<MainFrameDialog*>(oWoLWindow.get()))
    if (std::optional<bool> answer = wol->shouldPrint()) return *answer;
  return true;
}

void CorePDE::end() {
  if (ended_) return;
  // Set first, because finalize and the destructor both come here and the main frame must be
  // terminated just once, while its outlets are still held.
  ended_ = true;
  if (oMainFrameView) oMainFrameView->terminate();
  mDeallocOutlet();
}

void CorePDE::finalize() { end(); }

void CorePDE::mDeallocOutlet() {
  oMainFrameView = nullptr;
  oDeviceView = nullptr;
  oVersionView = nullptr;
  oVersion2View = nullptr;
  oWaitingWindow = nullptr;
  oSnmpWindow = nullptr;
  oWoLWindow = nullptr;
  oAdvancedWindow = nullptr;
}

void registerCorePDEClasses(rt::Registry& registry) {
  registerMainFrameClass(registry);
  using B = rt::ClassBuilder<CorePDE>;
  B b(rt::frameworkClassName(CorePDE::kPlainClassName), ui::Responder::kClassName);
  b.outlet<MainFrame>("oMainFrameView", rt::frameworkClassName(MainFrame::kPlainClassName),
                      [](CorePDE& c, MainFrame* f) { c.oMainFrameView = cf::Ref<MainFrame>(f); });
  auto dialog = [&b](const char* name, cf::Ref<cf::Object> CorePDE::*field) {
    // The setter captures the member pointer by value, as it is kept in the builder after this
    // lambda has returned.
    b.outlet<cf::Object>(name, "", [field](CorePDE& c, cf::Object* o) { c.*field = cf::Ref<cf::Object>(o); });
  };
  dialog("oDeviceView", &CorePDE::oDeviceView);
  dialog("oVersionView", &CorePDE::oVersionView);
  dialog("oVersion2View", &CorePDE::oVersion2View);
  dialog("oWaitingWindow", &CorePDE::oWaitingWindow);
  dialog("oSnmpWindow", &CorePDE::oSnmpWindow);
  dialog("oWoLWindow", &CorePDE::oWoLWindow);
  dialog("oAdvancedWindow", &CorePDE::oAdvancedWindow);
  b.selectors({"shouldPrint", "setDetailView:", "waitWindow", "customView", "baseView", "finalize", "dealloc",
               "init", "mDeallocOutlet"});
  b.add(registry);
}

}  // namespace zt
