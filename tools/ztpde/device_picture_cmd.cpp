// ztpde device-picture [--root DIR] [--queue NAME] [--option KEY=VALUE]... [--ticket KEY=VALUE]...
// [--disabled] OUT.png:
// the printer picture the device-information dialog would show, composed from the remembered
// acquisition of installed options (the user preferences), else the PPD's configured choices,
// with each --option standing in for an acquired value and each --ticket setting a choice in
// the job ticket first (as the dialog's panes would have). Lists the layers (a missing or
// unreadable one is marked), the three texts, the PPD's file version and the version logo.
#include <cstdio>
#include <filesystem>
#include <string>

#include "command.h"
#include "controls/control_kind.h"
#include "controls/control_table.h"
#include "device/device_options.h"
#include "device/device_picture.h"
#include "graphics/image.h"
#include "host_open.h"
#include "ppd/ppd_writers.h"
#include "sys/system.h"
#include "ui/image_view.h"
#include "ui/text_field.h"

namespace ztpde {

namespace {

constexpr const char* kUsage =
    "usage: ztpde device-picture [--root DIR] [--queue NAME] [--option KEY=VALUE]... [--ticket KEY=VALUE]... [--disabled] OUT.png\n";
constexpr double kPictureWidth = 240, kPictureHeight = 180;

// A null string and an empty one both come back as "(none)", so the report lines always have
// something to print.
std::string textOf(ui::TextField* field) {
  cf::Ref<cf::String> s = field->stringValue();
  return s && !s->empty() ? s->utf8() : "(none)";
}

}  // namespace

// Options are taken out of the argument copy first, openHostPanel then gets the rest, and what is
// left must be the output path. Usage errors return 2. Once the device view block exists, failures
// only set the status, so control still reaches the release calls at the end.
int devicePictureCommand(const Args& argsIn) {
  Args args = argsIn;
  std::vector<std::string> options;
  // takeOption removes one pair per call and returns an empty string when none is left, which ends
  // the loop. An empty VALUE ends it too.
  for (std::string o; !(o = takeOption(args, "--option")).empty();) options.push_back(o);
  std::vector<std::string> settings;
  for (std::string o; !(o = takeOption(args, "--ticket")).empty();) settings.push_back(o);
  const bool disabled = takeFlag(args, "--disabled");
  std::string error;
  auto panel = openHostPanel(args, error);
  if (!panel) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  // A single leftover that starts with "--" is an option nobody took, not a file name.
  if (args.size() != 1 || args[0].starts_with("--")) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  (void)PDECoreOnInitialize(panel->session());
  // Each setting splits at its first "=": "A=B=C" sets A to "B=C", "A=" passes an empty string,
  // and "=B" or "A" is a usage error.
  for (const std::string& t : settings) {
    const size_t eq = t.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
    (void)PDECustomSetJobTicketPPDDict(panel->session(), cf::str(t.substr(0, eq)).get(), cf::str(t.substr(eq + 1)).get());
  }

  auto picture = cf::make<ui::ImageView>(ui::Rect{0, 0, kPictureWidth, kPictureHeight});
  picture->setEnabled(!disabled);
  auto name = cf::make<ui::TextField>(ui::Rect{0, 0, 300, 20});
  auto source = cf::make<ui::TextField>(ui::Rect{0, 0, 300, 20});
  auto tray = cf::make<ui::TextField>(ui::Rect{0, 0, 300, 20});
  // The table ties each control ID to a view made above, through raw pointers, so the local
  // references must stay alive while the block is in use. The size passed on is 5: four controls
  // and the empty last entry.
  CTLDefinition defs[] = {{kDeviceViewPrinterNameTextID, name.get(), kCtlKindStaticText, nullptr},
                          {kDeviceViewPaperSourceTextID, source.get(), kCtlKindStaticText, nullptr},
                          {kDeviceViewOutputTrayTextID, tray.get(), kCtlKindStaticText, nullptr},
                          {kDeviceViewPictureID, picture.get(), kCtlKindPicture, nullptr},
                          {}};
  CTbl* raw = nullptr;
  CTblCreate(&raw, defs, int16_t(std::size(defs)), nullptr, nullptr, panel->session());
  // The smart pointer takes over the table, and success is judged by the pointer, which starts as
  // null, not by the returned status.
  zt::CTblPtr table(raw);
  if (!table) {
    std::fprintf(stderr, "ztpde: out of memory\n");
    return 1;
  }

  DeviceViewInfoBlock block{};
  DeviceViewInit(&block, panel->session());
  block.CTLtableRef = table.get();
  (void)DeviceViewCreateInstallableOptionGroup(&block);
  (void)DeviceViewCreateMibOidTable(&block);
  (void)DeviceViewRefreshOptionInfo(&block, 1, nullptr);
  int status = 0;
  // The overrides follow the refresh so that it cannot replace them. "Duplex=True" gives eq = 6
  // and puts "True" in each row whose keyword is "Duplex". An unmatched option doesn't stop the
  // loop, so every bad one is reported in a single run.
  for (const std::string& o : options) {
    const size_t eq = o.find('=');
    bool set = false;
    for (DeviceViewOptDataBrowserBlock& row : block.pOptData)
      if (eq != std::string::npos && row.keyword && row.keyword->utf8() == o.substr(0, eq)) {
        row.value = cf::str(o.substr(eq + 1));
        set = true;
      }
    if (!set) {
      std::fprintf(stderr, "ztpde: %s names no installable option of the queue's PPD (KEY=VALUE)\n", o.c_str());
      status = 1;
    }
  }

  if (status == 0) {
    (void)DeviceViewDrawNameText(&block);
    (void)DeviceViewDrawSourceText(&block);
    (void)DeviceViewDrawOutputTrayText(&block);
    (void)DeviceViewDrawImage(&block);
    for (const DeviceViewOptDataBrowserBlock& row : block.pOptData)
      if (row.keyword && !row.keyword->empty()) {
        cf::Ref<cf::String> value = DeviceViewGetInstallableOptionValueArgument(&block, row.keyword.get());
        std::printf("option %s: %s\n", row.keyword->c_str(), value ? value->c_str() : "-");
      }
    // Layer paths inside the base folder are printed without it: with base "/r/Pics",
    // "/r/Pics/a.png" becomes "/a.png". Others are printed whole.
    const std::string base = sys::resolve(block.cfBaseFolder->utf8());
    for (const cf::Ref<cf::Object>& layer : block.drawImageFileArray->items()) {
      auto* url = cf::dyn<cf::URL>(layer.get());
      std::string path = url ? url->path() : "";
      // The image is loaded only to test it and then dropped, before the path is shortened for
      // printing.
      const bool readable = url && gfx::loadImage(path);
      if (path.starts_with(base)) path = path.substr(base.size());
      std::printf("layer %s%s\n", path.c_str(), readable ? "" : " (missing)");
    }
    std::printf("printer name: %s\npaper source: %s\noutput tray: %s\n", textOf(name.get()).c_str(),
                textOf(source.get()).c_str(), textOf(tray.get()).c_str());
    cf::Ref<cf::String> version = GetPpdVersionArgument(panel->session());
    std::printf("file version: %s\n", version ? version->c_str() : "(none)");
    cf::Ref<cf::URL> logo;
    (void)DeviceViewGetVersionPictPath(&block, &logo);
    std::printf("version logo: %s\n", logo ? logo->path().c_str() : "(none)");
    if (!picture->image() || !gfx::writePNG(*picture->image(), args[0])) {
      std::fprintf(stderr, "ztpde: cannot write %s\n", args[0].c_str());
      status = 1;
    }
  }
  // Also reached after an unmatched option or a failed write. The OID table is released before the
  // block that holds it is terminated.
  DeviceViewReleaseMibOidTable(&block);
  DeviceViewTerm(&block);
  return status;
}

}  // namespace ztpde
