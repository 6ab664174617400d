// How pages lie on the sheet, as the preview reads it from the paper-view block: the host's
// orientation codes and the pages-per-sheet counts of n-up.
#pragma once

#include <cstdint>

#include "printcore/page_format.h"

namespace zt::preview {

constexpr bool isPortrait(int32_t orientation) {
  return orientation == pc::kPMPortrait || orientation == pc::kPMReversePortrait;
}
constexpr bool isLandscape(int32_t orientation) {
  return orientation == pc::kPMLandscape || orientation == pc::kPMReverseLandscape;
}
// Counts whose pages fill a square grid (a single page too), and the two that fill a grid of
// twice as many columns as rows and so lie across the sheet.
constexpr bool isSquareNup(int32_t pages) { return pages == 1 || pages == 4 || pages == 9 || pages == 16; }
constexpr bool isPairNup(int32_t pages) { return pages == 2 || pages == 6; }

}  // namespace zt::preview
