// UI descriptions through the runtime's loader with the toolkit's classes registered: any bytes
// load or fail with a message naming the description, and a failed load leaves the owner's
// outlets as they were.
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/class_registry.h"
#include "runtime/ui_classes.h"
#include "runtime/ui_description.h"
#include "ui/application.h"
#include "ui/responder.h"
#include "ui/text_field.h"
#include "ui/window.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Owner : ui::Responder {
  const char* className() const override { return "Owner"; }
  cf::Ref<ui::Window> oWindow;
  cf::Ref<ui::View> oView;
  cf::Ref<ui::TextField> oField;
};

const rt::Registry& registry() {
  static rt::Registry* r = [] {
    auto* reg = new rt::Registry();
    rt::registerUIClasses(*reg);
    rt::ClassBuilder<Owner>("Owner", ui::Responder::kClassName)
        .outlet<ui::Window>("oWindow", ui::Window::kClassName, [](Owner& o, ui::Window* w) { o.oWindow = cf::Ref<ui::Window>(w); })
        .outlet<ui::View>("oView", "View", [](Owner& o, ui::View* v) { o.oView = cf::Ref<ui::View>(v); })
        .outlet<ui::TextField>("oField", ui::TextField::kClassName,
                               [](Owner& o, ui::TextField* t) { o.oField = cf::Ref<ui::TextField>(t); })
        .selectors({"actEvent:"})
        .add(*reg);
    return reg;
  }();
  return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cf::Ref<Owner> owner(new Owner());
  rt::LoadedDescription loaded;
  rt::LoadOptions options;
  options.registry = &registry();
  options.pathForMessages = "f.uidesc.plist";
  rt::Error e = rt::loadDescriptionData(std::span(data, size), owner.get(), loaded, options);
  if (e) {
    check(e.message.rfind("f.uidesc.plist", 0) == 0);
    check(!owner->oWindow && !owner->oView && !owner->oField);
  } else {
    for (const auto& o : loaded.topLevel) check(o != nullptr);
  }
  // Windows the description made must not outlive the case.
  loaded = {};
  if (owner->oWindow) owner->oWindow->close();
  ui::Application::shared().reset();
  return 0;
}
