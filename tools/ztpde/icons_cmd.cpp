// ztpde icons [--root DIR] [--queue NAME] [--settings FILE] [--bundle DIR] OUT.png: the row of
// setting icons the main pane would show for a ticket, written as PNG (a hidden slot is an empty
// frame), with each slot's icon listed (an icon that is named but missing or unreadable is
// marked so) and the pages-per-sheet text (from the bundle's "Core" table when one is given).
#include <cstdio>
#include <string>

#include "cf/cf.h"
#include "cf/plist.h"
#include "command.h"
#include "graphics/image.h"
#include "host_open.h"
#include "preview/icon_view.h"
#include "preview/paper_view.h"
#include "preview/preview_state.h"
#include "runtime/bundle.h"
#include "store/ticket.h"
#include "sys/system.h"
#include "ui/image_view.h"
#include "ui/text_field.h"

namespace ztpde {

namespace {

// With these sizes a slot's left edge is 6 + slot * 54, so slots start at x = 6, 60, 114 and so
// on, and the picture is 48 + 2 * 6 = 60 high.
constexpr int kIconSize = 48, kGap = 6;

// Takes the bytes from the most significant down, so 0x41424344 gives "ABCD". The braces build the
// string from exactly four characters, even if one of them is zero.
std::string fourChars(uint32_t tag) {
  return {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
}

}  // namespace

// Returns 2 for wrong arguments, 1 when something cannot be opened, read or written, and 0 once
// the picture is on disk. A missing icon is marked in the output and does not change the status.
int iconsCommand(const Args& argsIn) {
  Args args = argsIn;
  const char* usage = "usage: ztpde icons [--root DIR] [--queue NAME] [--settings FILE] [--bundle DIR] OUT.png\n";
  std::string settingsFile = takeOption(args, "--settings");
  std::string bundlePath = takeOption(args, "--bundle");
  std::string error;
  if (!applyRootOption(args, error)) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  std::string queue = takeOption(args, "--queue");
  // The options are gone from args by now, so only the output path may remain. A mistyped option,
  // or one left without its value, ends up here as a usage error.
  if (args.size() != 1 || args[0].starts_with("--")) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  // Declared before panel, so it is destroyed after the panel whose session is given its pointer.
  cf::Ref<rt::Bundle> bundle;
  if (!bundlePath.empty()) {
    rt::Error e;
    bundle = rt::Bundle::open(bundlePath, &e);
    if (!bundle) {
      std::fprintf(stderr, "ztpde: %s\n", e.message.c_str());
      return 1;
    }
  }
  auto panel = openHostPanel(queue, error);
  if (!panel) {
    std::fprintf(stderr, "ztpde: %s\n", error.c_str());
    return 1;
  }
  // Set before PDECoreOnInitialize, so the session already carries the bundle while it is set up.
  // The pointer is null without "--bundle".
  panel->session()->Bundle = bundle.get();
  (void)PDECoreOnInitialize(panel->session());
  if (!settingsFile.empty()) {
    cf::Ref<cf::Object> file = cf::plist::readFile(settingsFile);
    auto* d = cf::dyn<cf::Dictionary>(file.get());
    if (!d) {
      std::fprintf(stderr, "ztpde: %s is not a property list with a dictionary at its root\n", settingsFile.c_str());
      return 1;
    }
    // The file's entries are set one at a time over the settings the queue was opened with, so the
    // file may hold just the keys that matter. This has to happen before the paper view block is
    // filled below.
    for (const auto& [key, value] : d->entries()) ZTDictionarySetValue(panel->dialog->printSettings(), key, value.get());
  }

  PaperViewInfoBlock* block = &panel->core()->paperView;
  (void)PaperViewInitializeArgument(block, panel->session());
  (void)GetPaperViewInfo(block);
  cf::Ref<ui::ImageView> views[kIconSlotCount];
  // The array has one entry more than there are slots. The loop leaves that last one zeroed, which
  // marks the end for IconViewCreateTable, as it is given no count.
  IconControlPair pairs[kIconSlotCount + 1] = {};
  // The position in this list is the slot number, and the first two IDs are not in numerical
  // order. The drawing loop uses the same index for views, cfIconFileName and iconDef, so sorting
  // the list would pair icons with the wrong names.
  const uint32_t ids[kIconSlotCount] = {2212, 2211, 2213, 2214, 2215, 2216, 2217, 2218};
  for (int i = 0; i < kIconSlotCount; ++i) {
    views[i] = cf::make<ui::ImageView>(ui::Rect{0, 0, kIconSize, kIconSize});
    pairs[i] = {ids[i], views[i].get()};
  }
  IconViewTable table;
  IconViewCreateTable(pairs, &table);
  auto faces = cf::make<ui::TextField>();
  // The block needs the field before IconViewUpdate runs, because the text and hidden state read
  // further down come from that field.
  block->numFacesText = faces.get();
  (void)IconViewUpdate(block, panel->session(), &table);

  const std::string icons = sys::resolve(PDECoreCopyIconDirectoryPathString()->utf8() + "/");
  const std::string text = faces->isHidden() ? "" : faces->stringValue()->utf8();
  // The last 80 pixels are room for the pages-per-sheet text. With eight slots the width is 6 +
  // 384 + 48 + 80 = 518.
  const int width = kGap + kIconSize * kIconSlotCount + kGap * kIconSlotCount + 80, height = kIconSize + 2 * kGap;
  auto ctx = gfx::BitmapContext::create(width, height, gfx::BitmapContext::Format::RGB);
  ctx->clear(gfx::Color::gray(0.93));
  for (int slot = 0; slot < kIconSlotCount; ++slot) {
    const double x = kGap + slot * (kIconSize + kGap);
    const gfx::Rect frame{x, double(kGap), kIconSize, kIconSize};
    ui::ImageView* view = views[slot].get();
    std::string path = block->cfIconFileName[slot] ? sys::resolve(block->cfIconFileName[slot]->utf8()) : "";
    // Icons in the icon folder are listed relative to it; a path elsewhere is printed whole.
    if (path.starts_with(icons)) path = path.substr(icons.size());
    const char* state = "";
    // Hidden is tested first, so a hidden slot gets a grey frame and "-" even if an icon name is
    // set for it. A red frame means the slot is visible but has no image.
    if (view->isHidden()) {
      ctx->strokeRect(frame, gfx::Color::gray(0.8));
      state = " (hidden)";
    } else if (view->image()) {
      ctx->drawImage(*view->image(), frame);
    } else {
      ctx->strokeRect(frame, {0.85, 0.1, 0.1, 1});
      state = " (missing)";
    }
    std::printf("slot %d %s: %s%s\n", slot, fourChars(iconDef[slot].tag).c_str(),
                view->isHidden() ? "-" : path.c_str(), state);
  }
  if (!text.empty())
    ctx->drawText(text, {kGap + kIconSlotCount * double(kIconSize + kGap) + 4, height / 2.0 + 5}, 13,
                  gfx::Color::gray(0.2));
  std::printf("pages per sheet: %s\n", text.empty() ? "(hidden)" : text.c_str());
  IconViewReleaseTable(&table);
  // The result is kept until PaperViewFinalize has run, so the block is finalized on failure as
  // well.
  bool written = gfx::writePNG(*ctx->makeImage(), args[0]);
  (void)PaperViewFinalize(block);
  if (!written) {
    std::fprintf(stderr, "ztpde: cannot write %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}

}  // namespace ztpde
