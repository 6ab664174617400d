// The toolkit in real windows on GTK 4.
//
// While installed, every toolkit window on screen is a GTK window whose content the toolkit's
// own renderer draws (the same drawing as the PNG, at the display's scale). GTK's pointer and
// key events become toolkit events sent through Application::sendEvent, so they take the paths
// scripted input takes; a pop-up's menu is a GTK popover whose choice goes through
// chooseItemAtIndex. The run loop's waits run GTK's main loop, so timers, perform requests and
// worker wake-ups behave as headless while the windows stay live. Sheets and the window of a
// modal run are modal GTK windows; input to other windows is refused by the toolkit as ever.
//
// Main thread only. Nothing of GTK is touched until install() is called.
#pragma once

#include <string>

namespace ui::gtk {

// Opens the display and installs the backend and the run loop's event source; the run loop's
// clock turns to real time. False with a message when no display can be opened.
bool install(std::string* error);
// Closes every GTK window and leaves the toolkit headless again.
void uninstall();
bool isInstalled();

}  // namespace ui::gtk
