// The core pane object: loads the framework's own "Core" UI description (the main frame and the
// device dialogs) from the bundle's resources and hands its views to the panel. The description
// is loaded by the first of baseView, customView and waitWindow; the objects it made live as
// long as this object.
#pragma once

#include <cstdint>

#include "cf/object.h"
#include "runtime/status.h"
#include "ui/responder.h"

namespace rt {
class Bundle;
class Registry;
}  // namespace rt
namespace ui {
class View;
}

namespace zt {

class MainFrame;

// The framework's own description, in every bundle's resources.
inline constexpr const char* kCoreDescriptionName = "Core";
// The device dialogs' description, loaded after "Core" when the bundle has it.
inline constexpr const char* kDeviceDialogsDescriptionName = "DeviceDialogs";

class CorePDE : public ui::Responder {
 public:
  static constexpr const char* kPlainClassName = "CorePDE";  // registered with the framework suffix
  CorePDE();
  ~CorePDE() override;  // dealloc: terminate to the main frame, then mDeallocOutlet
  const char* className() const override;

  // The bundle whose resources hold "Core" (not retained); set it before the first view is asked.
  void setBundle(rt::Bundle* bundle) { bundle_ = bundle; }
  // Why the last load failed (empty after a good load).
  const rt::Error& loadError() const { return loadError_; }

  bool shouldPrint();
  void setDetailView(ui::View* view);
  cf::Object* waitWindow();
  ui::View* customView();
  MainFrame* baseView();
  void finalize();
  void mDeallocOutlet();

  // Outlets, held while this object lives.
  cf::Ref<MainFrame> oMainFrameView;
  cf::Ref<cf::Object> oDeviceView;
  cf::Ref<cf::Object> oVersionView;
  cf::Ref<cf::Object> oVersion2View;
  cf::Ref<cf::Object> oWaitingWindow;
  cf::Ref<cf::Object> oSnmpWindow;
  cf::Ref<cf::Object> oWoLWindow;
  cf::Ref<cf::Object> oAdvancedWindow;
  uint8_t fMainFrame = 0;

 private:
  bool load();
  void end();
  rt::Bundle* bundle_ = nullptr;
  rt::Error loadError_;
  bool ended_ = false;
};

// Registers CorePDE and MainFrame under their framework class names.
void registerCorePDEClasses(rt::Registry& registry);

}  // namespace zt
