// ztpde ui-demo OUT.png: loads the demo description, drives it with scripted input and writes
// the window as a PNG.
#include <cstdio>
#include <string>

#include "command.h"

#if ZT_RUNTIME_WITH_UI
#include "cf/string.h"
#include "runtime/bundle.h"
#include "runtime/class_registry.h"
#include "runtime/ui_classes.h"
#include "runtime/ui_description.h"
#include "ui/forward.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/matrix.h"
#include "ui/popup_button.h"
#include "ui/render.h"
#include "ui/scripted_input.h"
#include "ui/text_field.h"
#include "ui/window.h"
#endif

namespace ztpde {

#if ZT_RUNTIME_WITH_UI
namespace {

const char* kDefaultScript =
    "choose paper 1; select orientation 1 0; toggle duplex; type user 0 0 \"Taro\"";

// The description's owner: keeps the outlets and reports each control's action in the status
// line, the way a pane reacts to its controls.
class DemoOwner : public ui::Responder {
 public:
  // The selector string is the link between a control and this handler, so it must match the one
  // passed to selectors() in uiCommand.
  DemoOwner() {
    registerAction("actEvent:", [this](cf::Object* sender) { actEvent(sender); });
  }
  cf::Ref<ui::Window> oWindow;
  cf::Ref<ui::TextField> oUser, oStatus;
  int events = 0;

  // Finds out which kind of control sent the action by trying each cast in turn, then builds the
  // status text from that control's current state. A matrix with row 1 selected gives "Last
  // change: orientation 1"; a pop-up with nothing selected gives "paper -". Another kind of sender
  // still counts as an event but leaves the text after the colon empty.
  void actEvent(cf::Object* sender) {
    ++events;
    std::string what;
    if (auto* p = ui::as<ui::PopUpButton>(sender))
      what = "paper " + (p->selectedItem() ? p->titleOfSelectedItem() : std::string("-"));
    else if (auto* m = ui::as<ui::Matrix>(sender))
      what = "orientation " + std::to_string(m->selectedRow());
    else if (auto* b = ui::as<ui::Button>(sender))
      what = b->title() + (b->state() == ui::kOnState ? " on" : " off");
    // The status field is optional: without that outlet, events are still counted.
    if (oStatus) oStatus->setStringValue(cf::String::create("Last change: " + what).get());
  }
};

}  // namespace

// Returns 2 for a bad command line or script, 1 when loading or writing fails, and 0 once the PNG
// is written.
int uiCommand(const Args& in) {
  Args args = in;
  // Options are taken out of the copy first, so that only the output path should remain for the
  // size check.
  std::string script = takeOption(args, "--script");
  std::string bundlePath = takeOption(args, "--bundle");
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: ztpde ui-demo OUT.png [--script ACTIONS] [--bundle DIR]\n");
    return 2;
  }
  // An empty option value counts as absent, so --script "" runs the default script.
  if (bundlePath.empty()) bundlePath = ZT_UI_DEMO_BUNDLE;
  if (script.empty()) script = kDefaultScript;

  rt::Registry& registry = rt::Registry::shared();
  rt::registerUIClasses(registry);
  // Registered before the description is loaded, so that the loader can find the class by name and
  // fill its outlets through these setters.
  rt::ClassBuilder<DemoOwner>("DemoOwner", ui::Responder::kClassName)
      .outlet<ui::Window>("oWindow", ui::Window::kClassName,
                          [](DemoOwner& o, ui::Window* w) { o.oWindow = cf::Ref<ui::Window>(w); }, true)
      .outlet<ui::TextField>("oUser", ui::TextField::kClassName,
                             [](DemoOwner& o, ui::TextField* t) { o.oUser = cf::Ref<ui::TextField>(t); })
      .outlet<ui::TextField>("oStatus", ui::TextField::kClassName,
                             [](DemoOwner& o, ui::TextField* t) { o.oStatus = cf::Ref<ui::TextField>(t); })
      .selectors({"actEvent:"})
      .add(registry);

  rt::Error e;
  cf::Ref<rt::Bundle> bundle = rt::Bundle::open(bundlePath, &e);
  if (!bundle) {
    std::fprintf(stderr, "ui-demo: %s\n", e.message.c_str());
    return 1;
  }
  // The outlets are empty until the load succeeds, so the window is used only after the error
  // check.
  cf::Ref<DemoOwner> owner(new DemoOwner());
  rt::LoadedDescription loaded;
  e = rt::loadDescriptionNamed(*bundle, "Demo", owner.get(), loaded);
  if (e) {
    std::fprintf(stderr, "ui-demo: %s\n", e.message.c_str());
    return 1;
  }
  owner->oWindow->center();
  owner->oWindow->makeKeyAndOrderFront();

  std::vector<ui::InputAction> actions;
  std::string why;
  // The whole script is parsed before any action runs, so a syntax error ends the command with no
  // PNG written.
  if (!ui::ScriptedInput::parse(script, actions, &why)) {
    std::fprintf(stderr, "ui-demo: %s\n", why.c_str());
    return 2;
  }
  // A failed action is reported and skipped; later ones still run and the exit status is
  // unaffected.
  for (const auto& a : actions)
    if (!ui::ScriptedInput::perform(a, &why))
      std::fprintf(stderr, "ui-demo: %s: %s\n", a.describe().c_str(), why.c_str());
  if (!ui::writeWindowPNG(owner->oWindow.get(), args[0])) {
    std::fprintf(stderr, "ui-demo: cannot write %s\n", args[0].c_str());
    return 1;
  }
  std::printf("%s: %d control events\n", args[0].c_str(), owner->events);
  return 0;
}
#else
// Keeps the same signature so callers need no conditional code, and fails whatever the arguments.
int uiCommand(const Args&) {
  std::fprintf(stderr, "ui-demo: this build has no user-interface toolkit\n");
  return 1;
}
#endif

}  // namespace ztpde
