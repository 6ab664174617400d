// Geometry, colours and fonts of the toolkit. Coordinates are points with the origin at the
// top-left corner of the window's content and y growing downwards (one point is one pixel when
// rendered).
#pragma once

#include <string>

#include "graphics/image.h"

namespace ui {

using Point = gfx::Point;
using Size = gfx::Size;
using Rect = gfx::Rect;
using Color = gfx::Color;

inline bool contains(const Rect& r, Point p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}
inline Point center(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

namespace colors {
inline constexpr Color text{0, 0, 0, 1};
inline constexpr Color disabledText{0.55, 0.55, 0.55, 1};
inline constexpr Color textBackground{1, 1, 1, 1};
// A field the user cannot type in sits on grey behind a lighter border.
inline constexpr Color disabledTextBackground{0.9, 0.9, 0.9, 1};
inline constexpr Color disabledBorder{0.75, 0.75, 0.75, 1};
inline constexpr Color control{0.93, 0.93, 0.93, 1};
inline constexpr Color selection{0.23, 0.46, 0.85, 1};
inline constexpr Color red{0.85, 0.1, 0.1, 1};
}  // namespace colors

// A font by family, size and weight. Rendering uses DejaVu Sans for every family it lacks.
struct Font {
  std::string family = "DejaVu Sans";
  double size = 13;
  bool bold = false;

  static Font systemFont(double size = 13) { return {"DejaVu Sans", size, false}; }
  static Font boldSystemFont(double size = 13) { return {"DejaVu Sans", size, true}; }
  static Font smallSystemFont() { return systemFont(11); }
  static Font labelFont() { return systemFont(10); }
  friend bool operator==(const Font&, const Font&) = default;
};

enum class TextAlignment { Left, Right, Center, Justified, Natural };

}  // namespace ui
