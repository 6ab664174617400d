// The optional view the main frame shows instead of the paper preview when the user selects it.
// The base only hands its events to the bundle's hooks, each when the subclass answers it.
#pragma once

#include <optional>

#include "cf/string.h"
#include "preview/main_frame.h"
#include "ui/view.h"

namespace zt {

class ZTSubWindow;

class ZTDetailView : public ui::View, public MainFrameDetail {
 public:
  static constexpr const char* kPlainClassName = "ZTDetailView";
  ZTDetailView();
  explicit ZTDetailView(ui::Rect frame);
  const char* className() const override;

  // The action the bundle connects its controls to.
  void actEvent(cf::Object* sender);
  void terminate();
  void initialize(void* userData);
  // Asks CMDrawRect to draw the rectangle; during the call currentPainter() is the painter.
  void drawRect(ui::Rect rect);
  void draw(ui::Painter& p) const override;

  // ---- hooks the base calls on the subclass; optional (false: not answered)
  virtual bool CMInitialize(void* /*userData*/) { return false; }
  virtual bool CMDrawRect(ui::Rect /*rect*/) { return false; }
  virtual bool CMActEvent(cf::Object* /*sender*/) { return false; }
  virtual bool CMTerminate() { return false; }

  // ---- hooks the panel sends; optional
  virtual bool CMSetSubWindow(cf::String* /*groupKey*/, ZTSubWindow* /*window*/) { return false; }
  bool CMReloadView() override { return false; }
  virtual std::optional<bool> CMIsPaneSavePreference() { return std::nullopt; }

 protected:
  // The painter of the drawing in progress, or null outside drawing.
  ui::Painter* currentPainter() const { return painter_; }

 private:
  mutable ui::Painter* painter_ = nullptr;
};

}  // namespace zt
