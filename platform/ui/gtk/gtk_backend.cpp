#include "ui/gtk/gtk_backend.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "cf/string.h"
#include "ui/application.h"
#include "ui/keep_alive.h"
#include "ui/pasteboard.h"
#include "ui/popup_button.h"
#include "ui/render.h"
#include "ui/run_loop.h"
#include "ui/window.h"
#ifdef ZT_GTK_X11
#include "ui/gtk/x11_place.h"
#endif

namespace ui::gtk {

namespace {

class GtkBackend;
GtkBackend* installed = nullptr;

// The look of an open menu, in points.
constexpr double kRowHeight = 20;
constexpr double kSeparatorHeight = 9;
constexpr double kMenuPad = 4;       // above the first row and below the last
constexpr double kCheckColumn = 20;  // left of the titles: the selected item's check mark
constexpr double kArrowBand = 16;    // the scroll arrows' bands at the ends of a scrolling menu

struct MenuRow {
  int64_t index = -1;  // of the menu item; -1 for a separator
  double y = 0;        // from the top of the rows
  double height = 0;
  bool enabled = false;
};

// The rows of a pop-up's menu and where they go: what placeMenu answers and what an open menu
// draws and hit-tests.
struct MenuLayout {
  Rect frame;
  std::vector<MenuRow> rows;
  double scroll = 0, scrollRange = 0;
  int selectedRow = -1;

  double rowTop(const MenuRow& r) const { return frame.y + kMenuPad + r.y - scroll; }
  bool topArrow() const { return scroll > 0.5; }
  bool bottomArrow() const { return scroll < scrollRange - 0.5; }
  // Where rows can be seen and pointed at: inside the padding and clear of the arrows shown.
  double viewTop() const { return frame.y + kMenuPad + (topArrow() ? kArrowBand : 0); }
  double viewBottom() const { return frame.y + frame.height - kMenuPad - (bottomArrow() ? kArrowBand : 0); }
  void clampScroll() { scroll = std::clamp(scroll, 0.0, scrollRange); }
  // Scrolls as little as it takes to show the row whole.
  void reveal(int row) {
    if (row < 0 || scrollRange <= 0) return;
    const MenuRow& r = rows[size_t(row)];
    // Both arrows may show once it has moved.
    double top = frame.y + kMenuPad + kArrowBand, bottom = frame.y + frame.height - kMenuPad - kArrowBand;
    double t = rowTop(r);
    if (t < top) scroll -= top - t;
    else if (t + r.height > bottom) scroll += t + r.height - bottom;
    clampScroll();
  }
  // The row under the point, or -1 (separators count: they take the pointer without a choice).
  int rowAt(Point p) const {
    if (p.x < frame.x || p.x >= frame.x + frame.width || p.y < viewTop() || p.y >= viewBottom()) return -1;
    for (size_t i = 0; i < rows.size(); ++i) {
      double t = rowTop(rows[i]);
      if (p.y >= t && p.y < t + rows[i].height) return static_cast<int>(i);
    }
    return -1;
  }
  // -1 over the upper arrow, 1 over the lower one, else 0.
  int arrowAt(Point p) const {
    if (p.x < frame.x || p.x >= frame.x + frame.width) return 0;
    if (topArrow() && p.y >= frame.y && p.y < viewTop()) return -1;
    if (bottomArrow() && p.y >= viewBottom() && p.y < frame.y + frame.height) return 1;
    return 0;
  }
};

MenuLayout layMenuOut(const PopUpButton& p, Size content) {
  MenuLayout m;
  Menu* menu = p.menu();
  double y = 0, widest = 0;
  for (int64_t i = 0; i < menu->numberOfItems(); ++i) {
    MenuItem* item = menu->itemAtIndex(i);
    if (item->isHidden()) continue;
    MenuRow r;
    r.y = y;
    if (item->isSeparatorItem()) {
      r.height = kSeparatorHeight;
    } else {
      r.index = i;
      r.height = kRowHeight;
      r.enabled = item->isEnabled();
      widest = std::max(widest, measureText(item->title(), p.font()) + (item->image() ? 20 : 0));
      if (i == p.indexOfSelectedItem()) m.selectedRow = static_cast<int>(m.rows.size());
    }
    y += r.height;
    m.rows.push_back(r);
  }
  const double rowsHeight = y;
  Rect b = p.convertRectToWindow(p.bounds());
  // The titles line up with the pop-up's own (drawn 7 points in).
  m.frame.x = b.x + 7 - kCheckColumn;
  m.frame.width = std::max(b.width + kCheckColumn - 7, std::ceil(kCheckColumn + widest + 16));
  m.frame.height = rowsHeight + 2 * kMenuPad;
  const double selectedY = m.selectedRow >= 0 ? m.rows[size_t(m.selectedRow)].y : 0;
  const double rowAtButton = b.y + (b.height - kRowHeight) / 2;
  m.frame.y = rowAtButton - kMenuPad - selectedY;
  if (m.frame.width > content.width) {
    m.frame.x = 0;
    m.frame.width = content.width;
  } else {
    m.frame.x = std::clamp(m.frame.x, 0.0, content.width - m.frame.width);
  }
  if (m.frame.height <= content.height) {
    m.frame.y = std::clamp(m.frame.y, 0.0, content.height - m.frame.height);
  } else {
    // Taller than the window: it fills the height and scrolls, the selected row where it
    // would have been.
    m.frame.y = 0;
    m.frame.height = content.height;
    m.scrollRange = rowsHeight + 2 * kMenuPad - content.height;
    m.scroll = selectedY - (rowAtButton - kMenuPad);
    m.clampScroll();
    m.reveal(m.selectedRow);
  }
  return m;
}

// A menu open in a window: its rows, the highlighted one, and how the pointer got there.
struct OpenMenu {
  cf::Ref<PopUpButton> popup;
  MenuLayout layout;
  int hot = -1;                // the highlighted row
  bool openingPress = false;   // the press that opened it is still held
  bool dragged = false;        // ... and the pointer has moved with it
  bool pressInside = false;    // a later press began over the menu
  Point openedAt;
  guint timer = 0;             // scrolls while the pointer rests on an arrow
};

// One GTK window for one toolkit window on screen.
struct Surface {
  GtkBackend* backend = nullptr;
  cf::Ref<Window> window;
  GtkWidget* gtkWindow = nullptr;
  GtkWidget* area = nullptr;
  GtkIMContext* im = nullptr;  // composes typed text (dead keys, input methods)
  std::string title;
  int width = 0, height = 0;
  Point placed{-1e9, -1e9};  // where the window was last put, on a screen nothing else places on
  bool modal = false;
  bool shown = false;  // presented (a new window is on the loop's next turn)
  bool owned = false;  // tied to the window it was opened from
  bool buttonDown = false;
  bool swallowRelease = false;  // the press closed a menu: its release goes nowhere
  Point pointer;  // where the pointer was last seen over the content
  std::unique_ptr<OpenMenu> menu;
  std::vector<gpointer> sources;  // the objects whose signals carry this surface
};

// Closes the window's menu without a choice.
void closeMenu(Surface& s) {
  if (!s.menu) return;
  if (s.menu->timer) g_source_remove(s.menu->timer);
  s.menu.reset();
  if (s.area) gtk_widget_queue_draw(s.area);
}

uint32_t modifiersOf(GdkModifierType state) {
  uint32_t m = 0;
  if (state & GDK_SHIFT_MASK) m |= kShiftKeyMask;
  // Control stands in for the command key of the key equivalents.
  if (state & GDK_CONTROL_MASK) m |= kCommandKeyMask;
  if (state & GDK_ALT_MASK) m |= kAlternateKeyMask;
  return m;
}

// The toolkit's key characters for a GDK key; empty for keys that mean nothing to it.
std::u16string charactersOf(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return std::u16string(1, keys::Return);
    case GDK_KEY_Escape: return std::u16string(1, keys::Escape);
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab: return std::u16string(1, keys::Tab);
    case GDK_KEY_ISO_Left_Tab: return std::u16string(1, keys::BackTab);
    case GDK_KEY_BackSpace: return std::u16string(1, keys::Backspace);
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return std::u16string(1, keys::DeleteForward);
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return std::u16string(1, keys::LeftArrow);
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return std::u16string(1, keys::RightArrow);
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return std::u16string(1, keys::UpArrow);
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return std::u16string(1, keys::DownArrow);
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return std::u16string(1, keys::Home);
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return std::u16string(1, keys::End);
    default: break;
  }
  gunichar c = gdk_keyval_to_unicode(keyval);
  if (c == 0 || c < 0x20 || c == 0x7F) return {};
  char utf8[8] = {};
  g_unichar_to_utf8(c, utf8);
  return cf::toUTF16(utf8);
}

class GtkBackend final : public Backend, public EventSource {
 public:
  ~GtkBackend() override {
    auto surfaces = std::move(surfaces_);
    for (auto& [w, s] : surfaces) destroy(*s);
  }

  // ---- Backend

  // A reordering (a level changed, a window came forward) shows only through which window is
  // raised: GTK 4 has no restacking, and presenting any window would put it on top.
  void windowDidOrderIn(Window* w) override {
    Surface* s = surfaceOf(w);
    // A new window shows on the loop's next turn (syncModality), once it is known whether it
    // is a modal run's: a window manager places a dialog over its window only if it is one
    // when it first shows.
    if (!s) s = create(w);
    sync(*s);
    raiseInputWindow();
  }

  void windowDidOrderOut(Window* w) override {
    auto it = surfaces_.find(w);
    if (it == surfaces_.end()) return;
    std::unique_ptr<Surface> s = std::move(it->second);
    surfaces_.erase(it);
    destroy(*s);
    if (raised_ == w) raised_ = nullptr;
  }

  void windowNeedsDisplay(Window* w) override {
    if (Surface* s = surfaceOf(w)) {
      // A pop-up that left the window, or can no longer be used, takes its menu along.
      if (PopUpButton* p = s->menu ? s->menu->popup.get() : nullptr;
          p && (p->window() != w || p->isHiddenOrHasHiddenAncestor() || !p->isEnabled()))
        closeMenu(*s);
      sync(*s);
      gtk_widget_queue_draw(s->area);
    }
  }

  void popUpMenu(PopUpButton* p) override;

  void pasteboardDidChange(const std::string& text) override {
    gdk_clipboard_set_text(gdk_display_get_clipboard(gdk_display_get_default()), text.c_str());
  }

  // ---- EventSource

  bool dispatchPending() override {
    bool before = input_;
    input_ = false;
    syncModality();
    // Bounded, so that a source that is always ready cannot hold the loop.
    for (int i = 0; i < 200 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
    bool got = input_;
    input_ = before || got;
    return got;
  }

  void waitAndDispatch(double maxSeconds) override {
    syncModality();
    auto ms = static_cast<guint>(std::clamp(std::ceil(maxSeconds * 1000), 1.0, 60000.0));
    // Each wait has its own flag: a nested wait (a modal run started by an event) must not
    // take this one's time-out for its own.
    bool fired = false;
    guint timeout = g_timeout_add(ms, [](gpointer flag) -> gboolean {
      *static_cast<bool*>(flag) = true;
      return G_SOURCE_REMOVE;
    }, &fired);
    g_main_context_iteration(nullptr, TRUE);
    if (!fired) g_source_remove(timeout);
    dispatchPending();
  }

  void wake() override { g_main_context_wakeup(nullptr); }

  // ---- events in

  void delivered() { input_ = true; }

  Surface* surfaceOf(const Window* w) const {
    auto it = surfaces_.find(const_cast<Window*>(w));
    return it == surfaces_.end() ? nullptr : it->second.get();
  }

 private:
  Surface* create(Window* w);
  void destroy(Surface& s) {
    if (!s.gtkWindow) return;
    // The callbacks hold the surface as user data: they go before it does.
    for (gpointer source : s.sources) g_signal_handlers_disconnect_matched(source, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &s);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(s.area), nullptr, nullptr, nullptr);
    // An open menu goes with its window.
    closeMenu(s);
    gtk_im_context_set_client_widget(s.im, nullptr);
    g_object_unref(s.im);
    s.im = nullptr;
    gtk_window_destroy(GTK_WINDOW(s.gtkWindow));
    s.gtkWindow = s.area = nullptr;
  }

  void sync(Surface& s) {
    Window* w = s.window.get();
    if (s.title != w->title()) {
      s.title = w->title();
      gtk_window_set_title(GTK_WINDOW(s.gtkWindow), s.title.c_str());
    }
    Rect r = w->contentRect();
    int width = std::max(1, static_cast<int>(std::ceil(r.width)));
    int height = std::max(1, static_cast<int>(std::ceil(r.height)));
    if (width != s.width || height != s.height) {
      s.width = width;
      s.height = height;
      gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(s.area), width);
      gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(s.area), height);
      gtk_window_set_default_size(GTK_WINDOW(s.gtkWindow), width, height);
    }
    place(s);
  }

  // Without a window manager every window would open at the screen's top left, a dialog over
  // the corner of the window it belongs to. There the windows go where the toolkit puts them
  // (centred, a sheet at the top of its window), its screen centred on the real one. A window
  // manager places windows itself.
  void place(Surface& s) {
#ifdef ZT_GTK_X11
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(s.gtkWindow));
    if (!surface || !gdk_surface_get_mapped(surface) || !x11::unmanaged(gdk_surface_get_display(surface))) return;
    int screenWidth = 0, screenHeight = 0;
    if (!x11::screenSize(gdk_surface_get_display(surface), &screenWidth, &screenHeight)) return;
    const Rect r = s.window->contentRect(), toolkit = Window::screenFrame();
    // X counts pixels, the toolkit points.
    const double scale = gdk_surface_get_scale_factor(surface);
    Point at{(r.x - toolkit.x) * scale + (screenWidth - toolkit.width * scale) / 2,
             (r.y - toolkit.y) * scale + (screenHeight - toolkit.height * scale) / 2};
    // All of it on the screen where it fits, its top left where it does not.
    at.x = std::max(0.0, std::min(std::round(at.x), screenWidth - s.width * scale));
    at.y = std::max(0.0, std::min(std::round(at.y), screenHeight - s.height * scale));
    if (at.x == s.placed.x && at.y == s.placed.y) return;
    if (s.placed.x < -1e8) gtk_widget_queue_draw(s.area);  // now with its frame line
    s.placed = at;
    x11::move(surface, int(at.x), int(at.y));
#else
    (void)s;
#endif
  }

  // The window that takes input comes to the front (and takes the keyboard) when that
  // changes: without a window manager nothing else raises it.
  void raiseInputWindow() {
    Window* in = Application::shared().inputWindow();
    if (in == raised_) return;
    if (Surface* s = surfaceOf(in); s && s->shown) {
      raised_ = in;
      gtk_window_present(GTK_WINDOW(s->gtkWindow));
    }
  }

  // Sheets and the window of a modal run are modal over the window they belong to.
  void syncModality() {
    Application& app = Application::shared();
    Window* modal = app.modalWindow();
    for (auto& [w, s] : surfaces_) {
      // A modal run or a sheet that began under an open menu closes it.
      if (s->menu && !app.acceptsInputFor(w)) closeMenu(*s);
      bool want = w->isSheet() || w == modal;
      if (want && !s->owned) {
        // A dialog belongs to the window it was opened from, the one in front when its run
        // began, for as long as it is open: a window manager puts it over that one, and keeps
        // the two in order when either comes forward.
        s->owned = true;
        Window* owner = w->isSheet() ? w->sheetParent() : raised_;
        if (Surface* p = owner && owner != w ? surfaceOf(owner) : nullptr)
          gtk_window_set_transient_for(GTK_WINDOW(s->gtkWindow), GTK_WINDOW(p->gtkWindow));
      }
      if (want == s->modal) continue;
      s->modal = want;
      gtk_window_set_modal(GTK_WINDOW(s->gtkWindow), want);
    }
    std::vector<Window*> fresh;
    for (auto& [w, s] : surfaces_)
      if (!s->shown) fresh.push_back(w);
    for (Window* w : fresh)
      if (Surface* s = surfaceOf(w)) {
        s->shown = true;
        gtk_window_present(GTK_WINDOW(s->gtkWindow));
        raised_ = w;
        place(*s);
      }
    raiseInputWindow();
  }

  std::map<Window*, std::unique_ptr<Surface>> surfaces_;
  bool input_ = false;
  Window* raised_ = nullptr;  // compared only, never followed
};

// ---- the open menu

void drawArrow(Painter& p, Point c, double dir, Color col) {
  cairo_t* cr = p.cairo();
  cairo_move_to(cr, c.x - 5, c.y - 3 * dir);
  cairo_line_to(cr, c.x + 5, c.y - 3 * dir);
  cairo_line_to(cr, c.x, c.y + 3 * dir);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, col.r, col.g, col.b, col.a);
  cairo_fill(cr);
}

void drawMenu(Painter& p, const OpenMenu& m) {
  const MenuLayout& l = m.layout;
  const Rect f = l.frame;
  Menu* menu = m.popup->menu();
  const Font& font = m.popup->font();
  p.fillRoundedRect({f.x + 1, f.y + 2, f.width, f.height}, 5, {0, 0, 0, 0.18});
  p.fillRoundedRect(f, 4, {1, 1, 1, 1});
  p.save();
  p.clip({f.x, l.viewTop(), f.width, l.viewBottom() - l.viewTop()});
  for (size_t i = 0; i < l.rows.size(); ++i) {
    const MenuRow& r = l.rows[i];
    const double y = l.rowTop(r);
    if (y + r.height < l.viewTop() || y > l.viewBottom()) continue;
    if (r.index < 0) {
      p.line({f.x + 1, y + r.height / 2}, {f.x + f.width - 1, y + r.height / 2}, {0.82, 0.82, 0.82, 1});
      continue;
    }
    MenuItem* item = menu->itemAtIndex(r.index);
    if (!item) continue;
    const bool hot = static_cast<int>(i) == m.hot;
    if (hot) p.fillRect({f.x + 1, y, f.width - 2, r.height}, colors::selection);
    Color ink = hot ? Color{1, 1, 1, 1} : r.enabled ? colors::text : colors::disabledText;
    if (r.index == m.popup->indexOfSelectedItem()) p.drawText("\u2713", {f.x + 5, y, kCheckColumn - 5, r.height}, font, ink);
    Rect text{f.x + kCheckColumn, y, f.width - kCheckColumn - 8, r.height};
    if (item->image()) {
      p.drawImage(*item->image(), {text.x, y + 2, 16, 16}, r.enabled ? 1 : 0.5);
      text.x += 20;
      text.width -= 20;
    }
    p.drawText(item->title(), text, font, ink);
  }
  p.restore();
  if (l.topArrow()) {
    p.fillRect({f.x + 1, f.y + 1, f.width - 2, kMenuPad + kArrowBand - 1}, {1, 1, 1, 1});
    drawArrow(p, {f.x + f.width / 2, f.y + kMenuPad + kArrowBand / 2}, -1, colors::text);
  }
  if (l.bottomArrow()) {
    p.fillRect({f.x + 1, l.viewBottom(), f.width - 2, kMenuPad + kArrowBand - 1}, {1, 1, 1, 1});
    drawArrow(p, {f.x + f.width / 2, l.viewBottom() + kArrowBand / 2}, 1, colors::text);
  }
  p.strokeRoundedRect({f.x + 0.5, f.y + 0.5, f.width - 1, f.height - 1}, 4, {0.6, 0.6, 0.6, 1});
}

void drawSurface(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  Painter p(cr);
  drawWindowContent(p, s->window.get());
  if (s->menu) drawMenu(p, *s->menu);
  // Without a window manager there is no frame: the frame line of the toolkit's own windows
  // keeps a dialog apart from the window under it.
  if (s->placed.x > -1e8) {
    Rect r = s->window->contentRect();
    p.strokeRect({0.5, 0.5, r.width - 1, r.height - 1}, {0.45, 0.45, 0.45, 1});
  }
}

// The item of the row becomes the pop-up's choice, as a scripted choice: the field being edited
// commits first; a disabled item is refused by the pop-up, which says why.
void chooseFromMenu(Surface& s, int row) {
  cf::Ref<PopUpButton> p = s.menu->popup;
  const int64_t index = s.menu->layout.rows[size_t(row)].index;
  closeMenu(s);
  if (index < 0) return;
  Window* w = p->window();
  Application& app = Application::shared();
  if (!installed || w != s.window.get() || !app.acceptsInputFor(w)) return;
  installed->delivered();
  auto keep = detail::hold(w);
  if (w->endEditing()) p->chooseItemAtIndex(index);
}

// The highlight follows the pointer over the choosable rows.
void hoverMenu(Surface& s, Point at);

gboolean scrollMenuTick(gpointer data) {
  auto* s = static_cast<Surface*>(data);
  OpenMenu& m = *s->menu;
  int dir = m.layout.arrowAt(s->pointer);
  double before = m.layout.scroll;
  m.layout.scroll += dir * kRowHeight / 2;
  m.layout.clampScroll();
  if (dir == 0 || m.layout.scroll == before) {
    m.timer = 0;
    return G_SOURCE_REMOVE;
  }
  gtk_widget_queue_draw(s->area);
  return G_SOURCE_CONTINUE;
}

void hoverMenu(Surface& s, Point at) {
  OpenMenu& m = *s.menu;
  int row = m.layout.rowAt(at);
  int hot = row >= 0 && m.layout.rows[size_t(row)].enabled ? row : -1;
  if (hot != m.hot) {
    m.hot = hot;
    gtk_widget_queue_draw(s.area);
  }
  if (m.layout.arrowAt(at) && !m.timer) m.timer = g_timeout_add(50, scrollMenuTick, &s);
}

void scrollMenu(Surface& s, double dy) {
  MenuLayout& l = s.menu->layout;
  if (l.scrollRange <= 0) return;
  l.scroll += dy * 2 * kRowHeight;
  l.clampScroll();
  gtk_widget_queue_draw(s.area);
  hoverMenu(s, s.pointer);
}

// The next choosable row from the row that way (1 or -1); the row itself when there is none.
int nextChoosable(const MenuLayout& l, int from, int dir) {
  for (int i = from + dir; i >= 0 && i < static_cast<int>(l.rows.size()); i += dir)
    if (l.rows[size_t(i)].enabled) return i;
  return from;
}

// Keys while a menu is open are the menu's.
void menuKey(Surface& s, guint keyval) {
  OpenMenu& m = *s.menu;
  const int n = static_cast<int>(m.layout.rows.size());
  int hot = m.hot;
  switch (keyval) {
    case GDK_KEY_Escape: return closeMenu(s);
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      if (m.hot >= 0) chooseFromMenu(s, m.hot);
      return;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: hot = hot < 0 ? nextChoosable(m.layout, n, -1) : nextChoosable(m.layout, hot, -1); break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: hot = nextChoosable(m.layout, hot, 1); break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: hot = nextChoosable(m.layout, -1, 1); break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: hot = nextChoosable(m.layout, n, -1); break;
    default: return;
  }
  if (hot < 0 || hot >= n) return;
  m.hot = hot;
  m.layout.reveal(hot);
  gtk_widget_queue_draw(s.area);
}

// A press while a menu is open: over the menu it chooses on release; anywhere else it closes
// the menu and goes no further.
void menuPress(Surface& s, Point at) {
  OpenMenu& m = *s.menu;
  if (contains(m.layout.frame, at)) {
    m.pressInside = true;
    hoverMenu(s, at);
    return;
  }
  closeMenu(s);
  s.swallowRelease = true;
}

// The release of the press that opened the menu chooses only after a drag onto an item (press,
// drag, let go); a plain click leaves the menu open. A later press chooses where it is let go.
void menuRelease(Surface& s, Point at) {
  OpenMenu& m = *s.menu;
  hoverMenu(s, at);
  int row = m.layout.rowAt(at);
  if (m.openingPress) {
    m.openingPress = false;
    if (!m.dragged) return;
    if (row >= 0) return chooseFromMenu(s, row);
    if (!contains(m.layout.frame, at)) closeMenu(s);
    return;
  }
  if (!m.pressInside) return;
  m.pressInside = false;
  if (row >= 0) chooseFromMenu(s, row);
}

// A click makes the window key, as on the platform, when input may reach it.
void takeFocus(Surface& s) {
  Application& app = Application::shared();
  Window* w = s.window.get();
  if (!app.acceptsInputFor(w) || w->isKeyWindow()) return;
  w->makeKeyWindow();
  if (!w->isSheet()) w->makeMainWindow();
}

void send(Surface& s, const Event& e) {
  Application& app = Application::shared();
  auto keep = detail::hold(s.window.get());
  if (!app.acceptsInputFor(s.window.get())) {
    // Behind a modal run or under a sheet.
    if (e.type == Event::Type::MouseDown || e.type == Event::Type::KeyDown) gtk_widget_error_bell(s.area);
    return;
  }
  s.backend->delivered();
  app.sendEvent(e);
}

Event mouseEvent(Surface& s, Event::Type type, double x, double y, int clicks, GtkEventController* c) {
  Event e;
  e.type = type;
  e.location = {x, y};
  e.clickCount = std::max(1, clicks);
  e.modifierFlags = modifiersOf(gtk_event_controller_get_current_event_state(c));
  e.timestamp = gtk_event_controller_get_current_event_time(c) / 1000.0;
  e.window = s.window.get();
  return e;
}

void onPressed(GtkGestureClick* g, int n, double x, double y, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  s->pointer = {x, y};
  if (s->menu) return menuPress(*s, {x, y});
  if (gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(g)) != GDK_BUTTON_PRIMARY) return;
  auto keep = detail::hold(s->window.get());
  gtk_widget_grab_focus(s->area);
  takeFocus(*s);
  s->buttonDown = true;
  send(*s, mouseEvent(*s, Event::Type::MouseDown, x, y, n, GTK_EVENT_CONTROLLER(g)));
}

void onReleased(GtkGestureClick* g, int n, double x, double y, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  s->pointer = {x, y};
  if (s->swallowRelease) {
    s->swallowRelease = false;
    return;
  }
  if (s->buttonDown) {
    s->buttonDown = false;
    Window* w = s->window.get();
    auto keep = detail::hold(w);
    GtkBackend* backend = s->backend;
    // The pop-up that opened the menu ends its tracking as ever.
    send(*s, mouseEvent(*s, Event::Type::MouseUp, x, y, n, GTK_EVENT_CONTROLLER(g)));
    // The release may have closed the window.
    if (installed != backend || backend->surfaceOf(w) != s) return;
  }
  if (s->menu) menuRelease(*s, {x, y});
}

void onMotion(GtkEventControllerMotion* m, double x, double y, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  s->pointer = {x, y};
  if (s->menu) {
    OpenMenu& m = *s->menu;
    if (m.openingPress && std::hypot(x - m.openedAt.x, y - m.openedAt.y) > 4) m.dragged = true;
    hoverMenu(*s, {x, y});
    return;
  }
  if (!s->buttonDown) return;
  if (!(gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(m)) & GDK_BUTTON1_MASK)) {
    s->buttonDown = false;
    return;
  }
  send(*s, mouseEvent(*s, Event::Type::MouseDragged, x, y, 1, GTK_EVENT_CONTROLLER(m)));
}

gboolean onScroll(GtkEventControllerScroll* c, double dx, double dy, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  if (s->menu) {
    scrollMenu(*s, dy);
    return TRUE;
  }
  Event e = mouseEvent(*s, Event::Type::ScrollWheel, s->pointer.x, s->pointer.y, 1, GTK_EVENT_CONTROLLER(c));
  e.deltaX = dx;
  e.deltaY = dy;
  send(*s, e);
  return TRUE;
}

// The tool tip of the innermost view under the pointer that has one.
gboolean onQueryTooltip(GtkWidget*, int x, int y, gboolean, GtkTooltip* tip, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  if (s->menu) return FALSE;
  View* content = s->window->contentView();
  for (View* v = content ? content->hitTest({double(x), double(y)}) : nullptr; v; v = v->superview())
    if (!v->toolTip().empty()) {
      gtk_tooltip_set_text(tip, v->toolTip().c_str());
      return TRUE;
    }
  return FALSE;
}

struct PasteRequest {
  cf::Ref<Window> window;
  GtkBackend* backend;
};

void pasteRead(GObject* clipboard, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PasteRequest> req(static_cast<PasteRequest*>(data));
  char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(clipboard), result, nullptr);
  if (!text) return;
  Pasteboard::general().takeString(text);
  g_free(text);
  Window* w = req->window.get();
  // The window may have closed, or a modal run begun, while the clipboard answered.
  if (installed != req->backend || !w->isVisible() || !Application::shared().acceptsInputFor(w)) return;
  if (Responder* r = w->firstResponder(); r && r->respondsToAction("paste:")) {
    auto keep = detail::hold(r);
    r->performAction("paste:", nullptr);
  }
}

gboolean onKeyPressed(GtkEventControllerKey* c, guint keyval, guint, GdkModifierType state, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  Window* w = s->window.get();
  auto keep = detail::hold(w);
  if (s->menu) {
    menuKey(*s, keyval);
    return TRUE;
  }
  uint32_t mods = modifiersOf(state);
  if (state & GDK_CONTROL_MASK) {
    guint lower = gdk_keyval_to_lower(keyval);
    const char* action = lower == GDK_KEY_c ? "copy:" : lower == GDK_KEY_x ? "cut:" : lower == GDK_KEY_a ? "selectAll:" : nullptr;
    Application& app = Application::shared();
    if (lower == GDK_KEY_v) {
      if (!app.acceptsInputFor(w)) return TRUE;
      s->backend->delivered();
      auto* req = new PasteRequest{cf::Ref<Window>(w), s->backend};
      gdk_clipboard_read_text_async(gdk_display_get_clipboard(gdk_display_get_default()), nullptr, pasteRead, req);
      return TRUE;
    }
    if (action) {
      if (!app.acceptsInputFor(w)) return TRUE;
      if (Responder* r = w->firstResponder(); r && r->respondsToAction(action)) {
        s->backend->delivered();
        auto keepR = detail::hold(r);
        r->performAction(action, nullptr);
      }
      return TRUE;
    }
  }
  std::u16string chars = charactersOf(keyval);
  if (chars.empty()) return FALSE;
  Event e;
  e.type = Event::Type::KeyDown;
  e.characters = std::move(chars);
  e.modifierFlags = mods;
  e.timestamp = gtk_event_controller_get_current_event_time(GTK_EVENT_CONTROLLER(c)) / 1000.0;
  e.window = w;
  send(*s, e);
  return TRUE;
}

gboolean onCloseRequest(GtkWindow*, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  Window* w = s->window.get();
  auto keep = detail::hold(w);
  // The close button, as the toolkit's own: the delegate may refuse; a modal run elsewhere or
  // a sheet keeps the window.
  Application& app = Application::shared();
  if (!app.acceptsInputFor(w)) return TRUE;
  // A dialog's run ends only through its own buttons (closing the window would leave the run
  // going, and every other window refusing input): there the close button is the dialog's
  // Cancel, Escape, as in GTK's own dialogs. One without a Cancel stays.
  if (w == app.modalWindow() || w->isSheet()) {
    Event e;
    e.type = Event::Type::KeyDown;
    e.characters = std::u16string(1, u'\x1b');
    e.window = w;
    send(*s, e);
    return TRUE;
  }
  s->backend->delivered();
  w->performClose();
  return TRUE;
}

void onActive(GObject* obj, GParamSpec*, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  if (gtk_window_is_active(GTK_WINDOW(obj))) {
    gtk_im_context_focus_in(s->im);
    takeFocus(*s);
  } else {
    gtk_im_context_focus_out(s->im);
    closeMenu(*s);
  }
}

// Text the input method composed: one key event carrying it, as typing a key does.
void onCommit(GtkIMContext*, const char* text, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  if (s->menu) return;
  std::u16string chars = cf::toUTF16(text ? text : "");
  if (chars.empty()) return;
  Event e;
  e.type = Event::Type::KeyDown;
  e.characters = std::move(chars);
  e.window = s->window.get();
  send(*s, e);
}

template <class F>
void connect(Surface& s, gpointer instance, const char* signal, F* fn) {
  g_signal_connect(instance, signal, G_CALLBACK(fn), &s);
  if (std::find(s.sources.begin(), s.sources.end(), instance) == s.sources.end()) s.sources.push_back(instance);
}

Surface* GtkBackend::create(Window* w) {
  auto owned = std::make_unique<Surface>();
  Surface& s = *owned;
  s.backend = this;
  s.window = cf::Ref<Window>(w);
  s.gtkWindow = gtk_window_new();
  gtk_window_set_resizable(GTK_WINDOW(s.gtkWindow), FALSE);
  gtk_window_set_decorated(GTK_WINDOW(s.gtkWindow), (w->styleMask() & kTitledWindowMask) != 0);
  s.area = gtk_drawing_area_new();
  gtk_widget_set_focusable(s.area, TRUE);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(s.area), drawSurface, &s, nullptr);
  gtk_window_set_child(GTK_WINDOW(s.gtkWindow), s.area);

  GtkGesture* click = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
  connect(s, click, "pressed", onPressed);
  connect(s, click, "released", onReleased);
  gtk_widget_add_controller(s.area, GTK_EVENT_CONTROLLER(click));
  GtkEventController* motion = gtk_event_controller_motion_new();
  connect(s, motion, "motion", onMotion);
  gtk_widget_add_controller(s.area, motion);
  GtkEventController* scroll = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
  connect(s, scroll, "scroll", onScroll);
  gtk_widget_add_controller(s.area, scroll);
  gtk_widget_set_has_tooltip(s.area, TRUE);
  connect(s, s.area, "query-tooltip", onQueryTooltip);
  GtkEventController* key = gtk_event_controller_key_new();
  s.im = gtk_im_multicontext_new();
  gtk_im_context_set_client_widget(s.im, s.area);
  gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(key), s.im);
  connect(s, s.im, "commit", onCommit);
  connect(s, key, "key-pressed", onKeyPressed);
  gtk_widget_add_controller(s.gtkWindow, key);
  connect(s, s.gtkWindow, "close-request", onCloseRequest);
  connect(s, s.gtkWindow, "notify::is-active", onActive);

  Surface* raw = owned.get();
  surfaces_[w] = std::move(owned);
  return raw;
}

// ---- pop-up menus

void GtkBackend::popUpMenu(PopUpButton* p) {
  Window* w = p ? p->window() : nullptr;
  Surface* s = w ? surfaceOf(w) : nullptr;
  if (!s || !Application::shared().acceptsInputFor(w)) return;
  // One menu open at a time.
  for (auto& [other, surface] : surfaces_) closeMenu(*surface);
  p->menu()->update(p->target());
  auto m = std::make_unique<OpenMenu>();
  m->popup = cf::Ref<PopUpButton>(p);
  m->layout = layMenuOut(*p, {double(s->width), double(s->height)});
  m->hot = m->layout.selectedRow >= 0 && m->layout.rows[size_t(m->layout.selectedRow)].enabled ? m->layout.selectedRow : -1;
  m->openingPress = s->buttonDown;
  m->openedAt = s->pointer;
  s->menu = std::move(m);
  gtk_widget_queue_draw(s->area);
}

}  // namespace

MenuPlacement placeMenu(const PopUpButton& p, Size content) {
  MenuLayout l = layMenuOut(p, content);
  MenuPlacement out;
  out.frame = l.frame;
  out.scroll = l.scroll;
  out.scrollRange = l.scrollRange;
  out.items.resize(size_t(p.numberOfItems()));
  for (const MenuRow& r : l.rows) {
    double top = l.rowTop(r);
    if (r.index >= 0 && top >= l.viewTop() && top + r.height <= l.viewBottom())
      out.items[size_t(r.index)] = {l.frame.x, top, l.frame.width, r.height};
  }
  return out;
}

bool install(std::string* error) {
  if (installed) return true;
  // The windows' class, by which window managers (and tests) know them.
  if (!g_get_prgname()) g_set_prgname("ztpde");
  if (!gtk_init_check()) {
    if (error) *error = "cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)";
    return false;
  }
  installed = new GtkBackend();
  Application& app = Application::shared();
  app.setBackend(installed);
  app.runLoop().setEventSource(installed);
  // The user's time: timers follow the clock on the wall.
  app.runLoop().setRealTime(true);
  return true;
}

void uninstall() {
  if (!installed) return;
  Application& app = Application::shared();
  if (app.backend() == installed) app.setBackend(nullptr);
  app.runLoop().setEventSource(nullptr);
  GtkBackend* b = installed;
  installed = nullptr;
  delete b;
  // Lets GTK finish with the windows it was told to destroy.
  for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

bool isInstalled() { return installed != nullptr; }

}  // namespace ui::gtk
