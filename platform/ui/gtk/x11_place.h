// Where a toolkit window goes on an X screen that no window manager looks after: there nothing
// places windows, and GTK 4 has no call that would.
#pragma once

// GDK's own names for its types, so that the header needs none of GDK's.
typedef struct _GdkDisplay GdkDisplay;
typedef struct _GdkSurface GdkSurface;

namespace ui::gtk::x11 {

// True on an X display without a window manager: windows stay where they are put.
bool unmanaged(GdkDisplay* display);
// The X screen's size in pixels; false on any other display.
bool screenSize(GdkDisplay* display, int* width, int* height);
// Moves the window of the mapped toplevel surface so that its top left is at x, y.
void move(GdkSurface* surface, int x, int y);

}  // namespace ui::gtk::x11
