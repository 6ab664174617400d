// The picture of the printed sheet: up to ten ready-made pictures, one per layer, stacked
// bottom first. Each layer names its picture from the preview state (preview_state.h) as
// <picture folder>/pv_tif/<layer folder><name>.tif; a layer whose state does not apply has no
// picture. The block keeps each layer's file and image between updates, so an update that
// leaves every layer's file as it was neither loads nor draws anything.
#pragma once

#include <cstdint>

#include "cf/string.h"
#include "cf/url.h"
#include "core/core_context.h"

namespace gfx {
class Image;
}

inline constexpr int32_t kPaperViewLayerCount = 10;

// Appends the layer's name to the path; false when the layer has no picture.
using PaperLayerNameProc = bool (*)(PaperViewInfoBlock* block, cf::MutableString* path);

struct PaperLayerDef {
  PaperLayerNameProc proc;  // null ends the table
  const char* folder;
};
// In drawing order, ended by a row without function.
extern const PaperLayerDef layerDef[kPaperViewLayerCount + 1];

bool DrawLayerBack(PaperViewInfoBlock* block, cf::MutableString* path);
bool DrawLayerBase(PaperViewInfoBlock* block, cf::MutableString* path);
bool DrawLayerPrint(PaperViewInfoBlock* block, cf::MutableString* path);
bool DrawLayerPoster(PaperViewInfoBlock* block, cf::MutableString* path);
bool DrawLayerBorder1(PaperViewInfoBlock* block, cf::MutableString* path);
bool DrawLayerBorder2(PaperViewInfoBlock* block, cf::MutableString* path);
bool DrawLayerDuplex(PaperViewInfoBlock* block, cf::MutableString* path);
bool DrawLayerBind(PaperViewInfoBlock* block, cf::MutableString* path);
bool DrawLayerPunch(PaperViewInfoBlock* block, cf::MutableString* path);
bool DrawLayerStaple(PaperViewInfoBlock* block, cf::MutableString* path);

// The sheet is shown turned ("H") for this orientation and number of pages per sheet.
bool IsRotateForDirNup(int32_t orientation, int32_t pagesPerSheet);

// Empty layers, the PPD's paper sizes, the initial state and eight empty icon names. -50
// without block.
int32_t PaperViewInitializeArgument(PaperViewInfoBlock* block, ZTSession* session);
// Releases the layers, the paper sizes and the icon names. 0.
int32_t PaperViewFinalize(PaperViewInfoBlock* block);
// Optionally refills the block, shows the paper names and copy count, then renames every layer
// and draws the picture when any layer's file changed. 0 (-50 without block).
int32_t PaperViewUpdate(PaperViewInfoBlock* block, bool refill);
// Composes the stored layer images at the picture view's size and hands the result to it;
// veiled when the view is disabled.
void DrawPaperPicture(PaperViewInfoBlock* block);

// The first image of the file at the URL, or null when the file is missing or not an image.
cf::Ref<gfx::Image> MyCreateImageFromURL(const cf::URL* url);
