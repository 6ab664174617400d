// The toolkit in real windows on GTK 4.
//
// While installed, every toolkit window on screen is a GTK window whose content the toolkit's
// own renderer draws (the same drawing as the PNG, at the display's scale). GTK's pointer and
// key events become toolkit events sent through Application::sendEvent, so they take the paths
// scripted input takes. A pop-up's menu is drawn in its window, over the content, in the
// toolkit's look (no popup surface of its own: one that lies inside its window may never reach
// the screen under a compositing X server); its choice goes through chooseItemAtIndex. The run loop's waits run GTK's main loop, so timers, perform requests and
// worker wake-ups behave as headless while the windows stay live. Sheets and the window of a
// modal run are modal GTK windows; input to other windows is refused by the toolkit as ever.
//
// Main thread only. Nothing of GTK is touched until install() is called.
#pragma once

#include <string>
#include <vector>

#include "ui/geometry.h"

namespace ui {
class PopUpButton;
}

namespace ui::gtk {

// Where a pop-up's open menu shows in window content of the size: the selected item's row over
// the button and the whole menu inside the content; a menu taller than the content fills its
// height and scrolls, first to the selected item.
struct MenuPlacement {
  Rect frame;
  // Each menu item's row on the window as first shown; empty for hidden items and for rows
  // scrolled out of sight.
  std::vector<Rect> items;
  double scroll = 0;       // how far the rows are scrolled up
  double scrollRange = 0;  // 0 when the whole menu fits
};
MenuPlacement placeMenu(const PopUpButton& p, Size content);

// Opens the display and installs the backend and the run loop's event source; the run loop's
// clock turns to real time. False with a message when no display can be opened.
bool install(std::string* error);
// Closes every GTK window and leaves the toolkit headless again.
void uninstall();
bool isInstalled();

}  // namespace ui::gtk
