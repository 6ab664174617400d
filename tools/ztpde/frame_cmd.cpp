// ztpde frame [--root DIR] [--queue NAME] [--settings FILE] [--bundle DIR] [--inactive] OUT.png:
// the main frame as the panel shows it for a queue (loaded from the bundle's "Core" description;
// without --bundle, from the framework resources of this checkout), drawn to PNG after the first
// drawing has applied the initial view type. Lists the frame's own controls with their state, so
// the customisation file's view settings can be checked.
#include <cstdio>
#include <filesystem>
#include <string>

#include "cf/cf.h"
#include "cf/plist.h"
#include "command.h"
#include "controls/control_enable.h"
#include "controls/control_table.h"
#include "graphics/image.h"
#include "host_open.h"
#include "preview/core_pde.h"
#include "preview/main_frame.h"
#include "runtime/bundle.h"
#include "runtime/class_registry.h"
#include "runtime/ui_classes.h"
#include "store/ticket.h"
#include "ui/application.h"
#include "ui/matrix.h"
#include "ui/render.h"
#include "ui/window.h"

namespace ztpde {

namespace {

namespace fs = std::filesystem;

// A resources-only bundle holding the framework's resources, in a temporary folder.
struct FrameworkBundle {
  // Empty until mkdtemp has succeeded, which tells the destructor whether there is a folder to
  // remove. It is set before the copying starts, so a half-filled folder is removed as well.
  std::string dir;
  ~FrameworkBundle() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  cf::Ref<rt::Bundle> open(std::string& error) {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/ztpde-frame-XXXXXX";
    if (!::mkdtemp(tmpl)) {
      error = "cannot make a temporary folder";
      return nullptr;
    }
    dir = tmpl;
    std::error_code ec;
    const fs::path resources = fs::path(dir) / "Contents/Resources";
    fs::create_directories(resources, ec);
    // Both folders go into the same Resources folder. Where they hold a file of the same name, the
    // one from src/preview stays, as it is copied last with overwrite_existing.
    for (const char* from : {"src/core/Resources", "src/preview/Resources"})
      fs::copy(fs::path(ZT_SOURCE_DIR) / from, resources, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
               ec);
    if (ec) {
      error = "cannot copy the framework resources: " + ec.message();
      return nullptr;
    }
    return rt::Bundle::open(dir);
  }
};

}  // namespace

// Returns 0 when the picture was written, 1 when something could not be opened, loaded or written,
// and 2 with the usage text for a wrong command line.
int frameCommand(const Args& argsIn) {
  Args args = argsIn;
  const char* usage =
      "usage: ztpde frame [--root DIR] [--queue NAME] [--settings FILE] [--bundle DIR] [--inactive] OUT.png\n";
  std::string settingsFile = takeOption(args, "--settings");
  std::string bundlePath = takeOption(args, "--bundle");
  bool inactive = takeFlag(args, "--inactive");
  std::string error;
  if (!applyRootOption(args, error)) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  std::string queue = takeOption(args, "--queue");
  // By now the known options have been taken out of args, so just the output path may be left. A
  // remaining word that starts with "--" is an unknown option and must not become a file name.
  if (args.size() != 1 || args[0].starts_with("--")) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }

  // Declared before the bundle, the panel and the core because locals are destroyed in reverse
  // order: the temporary folder is removed last, on the early returns too.
  FrameworkBundle framework;
  cf::Ref<rt::Bundle> bundle;
  if (bundlePath.empty()) {
    bundle = framework.open(error);
  } else {
    rt::Error e;
    bundle = rt::Bundle::open(bundlePath, &e);
    error = e.message;
  }
  if (!bundle) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  auto panel = openHostPanel(queue, error);
  if (!panel) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  panel->session()->Bundle = bundle.get();
  if (!settingsFile.empty()) {
    cf::Ref<cf::Object> file = cf::plist::readFile(settingsFile);
    auto* d = cf::dyn<cf::Dictionary>(file.get());
    if (!d) {
      std::fprintf(stderr, "ztpde: %s is not a property list with a dictionary at its root\n", settingsFile.c_str());
      return 1;
    }
    // The file's entries are put into the dialog's print settings before frame->initialize() runs
    // further down, so the frame starts from them.
    for (const auto& [key, value] : d->entries()) ZTDictionarySetValue(panel->dialog->printSettings(), key, value.get());
  }

  // The classes are registered and the core has its bundle before baseView() is asked for the
  // frame. When that gives null, the reason is in loadError().
  rt::registerUIClasses(rt::Registry::shared());
  zt::registerCorePDEClasses(rt::Registry::shared());
  auto core = cf::make<zt::CorePDE>();
  core->setBundle(bundle.get());
  zt::MainFrame* frame = core->baseView();
  if (!frame) {
    std::fprintf(stderr, "ztpde: %s\n", core->loadError().message.c_str());
    return 1;
  }
  // The braces zero the whole record, so fields not filled in below are null or zero. The frame is
  // given its address, so it stays in scope until the drawing and listing are done.
  PluginData record{};
  (void)GetPPDReference(panel->session(), &record.PPD);
  record.ZTSession = panel->session();
  record.PluginBundle = bundle.get();
  frame->initialize(&record, &panel->core()->mainFrame.mainFrameCTable);
  frame->UIUpdate();

  // The active state belongs to the shared application and not to this window, so it is changed
  // before the first drawing and put back after the second.
  if (inactive) ui::Application::shared().deactivate();
  auto window = cf::make<ui::Window>(frame->frame(), 0u);
  window->contentView()->addSubview(frame->MainView());
  cf::Ref<gfx::Image> first = ui::renderWindow(window.get());  // applies the initial view type
  // Drawn again now that the view type is in place. This second image is the one written to the
  // file; the first is not used further.
  cf::Ref<gfx::Image> image = ui::renderWindow(window.get());
  if (inactive) ui::Application::shared().activateIgnoringOtherApps();

  std::printf("model served: %s\n", panel->core()->ppdProductName && panel->core()->printQueueName ? "yes" : "no");
  // The next two lines can differ: this one reads the state stored in the core, where 2 is detail,
  // and the other reads the row selected in the list, where 1 is detail. Other values print as
  // paper preview.
  std::printf("initial view: %s\n", panel->core()->mainFrame.initialViewState == 2 ? "detail" : "paper preview");
  std::printf("selected view: %s\n", frame->oCoMainViewTypeList->selectedRow() == 1 ? "detail" : "paper preview");
  const CTbl* table = frame->mCTLtableRef;
  for (int16_t i = 0; i < PDEControlDataTblGetCount(table); ++i) {
    PDEControlData* r = PDEControlDataGetByIndex(table, i);
    // Records without an id are left out, since the id is the only name a control has in this
    // listing.
    if (!r || !r->id) continue;
    std::printf("control %d: %s, %s\n", r->id, PDEControlDataIsEnabled(r) ? "enabled" : "disabled",
                PDEControlDataIsHidden(r) ? "hidden" : "shown");
  }
  // A missing image counts as a failed write. The listing above has been printed by then, even
  // when the command ends with 1.
  bool written = image && gfx::writePNG(*image, args[0]);
  // The frame pointer came from the core, so it is not to be used after this; the listing has to
  // come before it.
  core = nullptr;
  if (!written) {
    std::fprintf(stderr, "ztpde: cannot write %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}

}  // namespace ztpde
