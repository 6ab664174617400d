// Kept apart from the backend: Xlib's headers define names (Window, None, Bool...) the
// toolkit uses.
#include "ui/gtk/x11_place.h"

#include <gdk/x11/gdkx.h>

namespace ui::gtk::x11 {

bool unmanaged(GdkDisplay* display) {
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  // A window manager that follows the EWMH standard announces itself through this property. One
  // that does not follow it counts as absent here too.
  return !gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(display), "_NET_SUPPORTING_WM_CHECK");
}

bool screenSize(GdkDisplay* display, int* width, int* height) {
  // On false, width and height keep whatever the caller had in them.
  if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* d = gdk_x11_display_get_xdisplay(display);
  int screen = gdk_x11_screen_get_screen_number(gdk_x11_display_get_screen(display));
  *width = DisplayWidth(d, screen);
  *height = DisplayHeight(d, screen);
  return true;
}

void move(GdkSurface* surface, int x, int y) {
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return;
  Display* d = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  XMoveWindow(d, gdk_x11_surface_get_xid(surface), x, y);
  // XMoveWindow only queues the request in Xlib's buffer; the flush sends it now.
  XFlush(d);
}

}  // namespace ui::gtk::x11
