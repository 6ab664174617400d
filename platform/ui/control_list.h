// The controls a window shows, with their frames in the window's content coordinates: what a
// person (or a test driving a real window) clicks at.
#pragma once

#include <string>
#include <vector>

#include "ui/geometry.h"

namespace ui {

class Window;

struct ControlFrame {
  std::string className;
  std::string identifier;
  std::string title;  // a button's title, a pop-up's selected item, a field's placeholder
  Rect frame;         // in the window's content coordinates
  bool enabled = true;
  bool editable = false;  // text fields that take typing
};

// Every visible control of the window's content, depth first (the order views are drawn).
std::vector<ControlFrame> listControls(const Window* w);

}  // namespace ui
