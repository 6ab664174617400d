// ztpde preview [--root DIR] [--queue NAME] [--settings FILE] [--orientation 1-4] [--size WxH]
// OUT.png: the sheet preview the main pane would show for a ticket, composed from the driver's
// layer pictures and written as PNG, with the paper names, copy count and each layer's picture
// listed (a picture that is named but missing or unreadable is marked so).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cf/cf.h"
#include "cf/plist.h"
#include "command.h"
#include "graphics/image.h"
#include "host_open.h"
#include "preview/paper_view.h"
#include "store/ticket.h"
#include "sys/system.h"
#include "ui/image_view.h"
#include "ui/text_field.h"

namespace ztpde {

// Composes the print sheet preview without a window and writes it to a PNG. The orientation and
// the settings file go into the host dialog first, because the preview block is then set up from
// that dialog's session. The block is pointed at off-screen controls, one update fills them, and
// the listing is read back from the same controls and from the block's layer arrays. A bad
// argument returns 2, and a queue, settings or output failure returns 1.
int previewCommand(const Args& argsIn) {
  Args args = argsIn;
  const char* usage =
      "usage: ztpde preview [--root DIR] [--queue NAME] [--settings FILE] [--orientation 1-4] [--size WxH] OUT.png\n";
  std::string settingsFile = takeOption(args, "--settings");
  std::string orientation = takeOption(args, "--orientation");
  std::string size = takeOption(args, "--size");
  std::string error;
  if (!applyRootOption(args, error)) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  std::string queue = takeOption(args, "--queue");
  // Both numbers must convert: "300x200" gives 300 and 200, while "300" converts only one and is
  // refused. Without --size the sheet is 240 by 240.
  int width = 240, height = 240;
  if (!size.empty() && (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width < 1 || height < 1 ||
                        width > 4096 || height > 4096)) {
    std::fprintf(stderr, "ztpde: --size wants WxH in pixels (1 to 4096)\n");
    return 2;
  }
  // Runs after the options have been taken out of args, so what is left must be the output path
  // alone; a leftover "--" word is an unknown option.
  if (args.size() != 1 || args[0].starts_with("--")) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  auto panel = openHostPanel(queue, error);
  if (!panel) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  (void)PDECoreOnInitialize(panel->session());
  if (!orientation.empty()) {
    // Text that is not a number becomes 0 here and so fails the range test. A page the dialog
    // refuses gets the same message.
    int o = std::atoi(orientation.c_str());
    if (o < 1 || o > 4 || !panel->dialog->setOrientation(pc::PMOrientation(o))) {
      std::fprintf(stderr, "ztpde: --orientation wants 1 (portrait) to 4 (reverse landscape)\n");
      return 2;
    }
  }
  if (!settingsFile.empty()) {
    cf::Ref<cf::Object> file = cf::plist::readFile(settingsFile);
    auto* d = cf::dyn<cf::Dictionary>(file.get());
    if (!d) {
      std::fprintf(stderr, "ztpde: %s is not a property list with a dictionary at its root\n", settingsFile.c_str());
      return 1;
    }
    // Entries are set one by one, so print settings the file does not name stay as they were.
    for (const auto& [key, value] : d->entries()) ZTDictionarySetValue(panel->dialog->printSettings(), key, value.get());
  }

  PaperViewInfoBlock* block = &panel->core()->paperView;
  (void)PaperViewInitializeArgument(block, panel->session());
  auto picture = cf::make<ui::ImageView>(ui::Rect{0, 0, double(width), double(height)});
  auto source = cf::make<ui::TextField>(), target = cf::make<ui::TextField>(), copies = cf::make<ui::TextField>();
  // The block gets plain pointers; the local references above own the controls and must outlive
  // the block's use of them.
  block->paperLayoutPict = picture.get();
  block->sourcePaperText = source.get();
  block->targetPaperText = target.get();
  block->copiesText = copies.get();
  (void)PaperViewUpdate(block, true);

  std::printf("source paper: %s\n", source->stringValue()->utf8().c_str());
  std::printf("target paper: %s\n", target->stringValue()->utf8().c_str());
  std::printf("copies: %s\n", copies->isHidden() ? "(hidden)" : copies->stringValue()->utf8().c_str());
  const std::string pict = sys::resolve(PDECoreCopyPictDirectoryPathString()->utf8() + "/");
  for (int32_t i = 0; i < kPaperViewLayerCount; ++i) {
    const cf::URL* url = block->drawImageURLs[size_t(i)].get();
    std::string shown = url ? url->path() : "-";
    // Pictures inside the driver's picture directory are listed relative to it, others with their
    // full path.
    if (url && shown.starts_with(pict)) shown = shown.substr(pict.size());
    std::printf("layer %d %s: %s%s\n", i, layerDef[i].folder, shown.c_str(),
                url && !block->drawImageRefs[size_t(i)] ? " (missing)" : "");
  }
  gfx::Image* image = picture->image();
  // The picture is written before the block is finalized, and a failure is reported only
  // afterwards, so finalizing happens either way. A view without an image counts as not written.
  bool written = image && gfx::writePNG(*image, args[0]);
  (void)PaperViewFinalize(block);
  if (!written) {
    std::fprintf(stderr, "ztpde: cannot write %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}

}  // namespace ztpde
