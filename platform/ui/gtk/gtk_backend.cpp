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

namespace ui::gtk {

namespace {

class GtkBackend;
GtkBackend* installed = nullptr;

// One GTK window for one toolkit window on screen.
struct Surface {
  GtkBackend* backend = nullptr;
  cf::Ref<Window> window;
  GtkWidget* gtkWindow = nullptr;
  GtkWidget* area = nullptr;
  GtkIMContext* im = nullptr;  // composes typed text (dead keys, input methods)
  std::string title;
  int width = 0, height = 0;
  bool modal = false;
  bool buttonDown = false;
  Point pointer;  // where the pointer was last seen over the content
  std::vector<gpointer> sources;  // the objects whose signals carry this surface
};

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
    if (!s) {
      s = create(w);
      sync(*s);
      gtk_window_present(GTK_WINDOW(s->gtkWindow));
      raised_ = w;
    }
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
    while (GtkWidget* child = gtk_widget_get_first_child(s.area)) gtk_widget_unparent(child);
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
  }

  // The window that takes input comes to the front (and takes the keyboard) when that
  // changes: without a window manager nothing else raises it.
  void raiseInputWindow() {
    Window* in = Application::shared().inputWindow();
    if (in == raised_) return;
    if (Surface* s = surfaceOf(in)) {
      raised_ = in;
      gtk_window_present(GTK_WINDOW(s->gtkWindow));
    }
  }

  // Sheets and the window of a modal run are modal over the window they belong to.
  void syncModality() {
    Application& app = Application::shared();
    raiseInputWindow();
    Window* modal = app.modalWindow();
    for (auto& [w, s] : surfaces_) {
      bool want = w->isSheet() || w == modal;
      if (want == s->modal) continue;
      s->modal = want;
      GtkWindow* parent = nullptr;
      // A modal run's window belongs to no other (tying it to one would raise that one).
      Window* owner = w->isSheet() ? w->sheetParent() : nullptr;
      if (Surface* p = owner && owner != w ? surfaceOf(owner) : nullptr) parent = GTK_WINDOW(p->gtkWindow);
      gtk_window_set_transient_for(GTK_WINDOW(s->gtkWindow), want ? parent : nullptr);
      gtk_window_set_modal(GTK_WINDOW(s->gtkWindow), want);
    }
  }

  std::map<Window*, std::unique_ptr<Surface>> surfaces_;
  bool input_ = false;
  Window* raised_ = nullptr;  // compared only, never followed
};

void drawSurface(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  Painter p(cr);
  drawWindowContent(p, s->window.get());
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
  if (gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(g)) != GDK_BUTTON_PRIMARY) return;
  auto keep = detail::hold(s->window.get());
  gtk_widget_grab_focus(s->area);
  takeFocus(*s);
  s->buttonDown = true;
  send(*s, mouseEvent(*s, Event::Type::MouseDown, x, y, n, GTK_EVENT_CONTROLLER(g)));
}

void onReleased(GtkGestureClick* g, int n, double x, double y, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  if (!s->buttonDown) return;
  s->buttonDown = false;
  send(*s, mouseEvent(*s, Event::Type::MouseUp, x, y, n, GTK_EVENT_CONTROLLER(g)));
}

void onMotion(GtkEventControllerMotion* m, double x, double y, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  s->pointer = {x, y};
  if (!s->buttonDown) return;
  if (!(gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(m)) & GDK_BUTTON1_MASK)) {
    s->buttonDown = false;
    return;
  }
  send(*s, mouseEvent(*s, Event::Type::MouseDragged, x, y, 1, GTK_EVENT_CONTROLLER(m)));
}

gboolean onScroll(GtkEventControllerScroll* c, double dx, double dy, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  Event e = mouseEvent(*s, Event::Type::ScrollWheel, s->pointer.x, s->pointer.y, 1, GTK_EVENT_CONTROLLER(c));
  e.deltaX = dx;
  e.deltaY = dy;
  send(*s, e);
  return TRUE;
}

// The tool tip of the innermost view under the pointer that has one.
gboolean onQueryTooltip(GtkWidget*, int x, int y, gboolean, GtkTooltip* tip, gpointer data) {
  auto* s = static_cast<Surface*>(data);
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
  if (Application::shared().acceptsInputFor(w)) {
    s->backend->delivered();
    w->performClose();
  }
  return TRUE;
}

void onActive(GObject* obj, GParamSpec*, gpointer data) {
  auto* s = static_cast<Surface*>(data);
  if (gtk_window_is_active(GTK_WINDOW(obj))) {
    gtk_im_context_focus_in(s->im);
    takeFocus(*s);
  } else {
    gtk_im_context_focus_out(s->im);
  }
}

// Text the input method composed: one key event carrying it, as typing a key does.
void onCommit(GtkIMContext*, const char* text, gpointer data) {
  auto* s = static_cast<Surface*>(data);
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
  syncModality();
  return raw;
}

// ---- pop-up menus

struct MenuChoice {
  cf::Ref<PopUpButton> popup;
  int64_t index;
  GtkWidget* popover;
};

void onMenuItem(GtkButton*, gpointer data) {
  auto* c = static_cast<MenuChoice*>(data);
  cf::Ref<PopUpButton> p = c->popup;
  int64_t index = c->index;
  gtk_popover_popdown(GTK_POPOVER(c->popover));
  Window* w = p->window();
  Application& app = Application::shared();
  if (!installed || !w || !app.acceptsInputFor(w)) return;
  installed->delivered();
  auto keep = detail::hold(w);
  // As a scripted choice: the field being edited commits first.
  if (w->endEditing()) p->chooseItemAtIndex(index);
}

void onMenuClosed(GtkPopover* popover, gpointer) {
  // Unparented once GTK is done with the popover's own signal.
  g_idle_add_once(
      [](gpointer w) {
        if (gtk_widget_get_parent(static_cast<GtkWidget*>(w))) gtk_widget_unparent(static_cast<GtkWidget*>(w));
        g_object_unref(w);
      },
      g_object_ref(popover));
}

void GtkBackend::popUpMenu(PopUpButton* p) {
  Window* w = p ? p->window() : nullptr;
  Surface* s = w ? surfaceOf(w) : nullptr;
  if (!s || !Application::shared().acceptsInputFor(w)) return;
  Menu* menu = p->menu();
  menu->update(p->target());
  GtkWidget* popover = gtk_popover_new();
  gtk_widget_set_parent(popover, s->area);
  gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
  gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
  Rect f = p->convertRectToWindow(p->bounds());
  GdkRectangle at{static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.width), static_cast<int>(f.height)};
  gtk_popover_set_pointing_to(GTK_POPOVER(popover), &at);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* selected = nullptr;
  GtkWidget* first = nullptr;
  for (int64_t i = 0; i < menu->numberOfItems(); ++i) {
    MenuItem* item = menu->itemAtIndex(i);
    if (item->isHidden()) continue;
    if (item->isSeparatorItem()) {
      gtk_box_append(GTK_BOX(box), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
      continue;
    }
    bool current = i == p->indexOfSelectedItem();
    std::string label = (current ? "\u2713 " : "\u2003 ") + item->title();
    GtkWidget* b = gtk_button_new_with_label(label.c_str());
    gtk_button_set_has_frame(GTK_BUTTON(b), FALSE);
    if (GtkWidget* l = gtk_button_get_child(GTK_BUTTON(b)); l && GTK_IS_LABEL(l)) gtk_label_set_xalign(GTK_LABEL(l), 0);
    // A disabled item stays clickable, only dimmed and out of the arrows' way: choosing it reaches
    // the pop-up, which refuses it and says so.
    if (!item->isEnabled()) {
      gtk_widget_add_css_class(b, "dim-label");
      gtk_widget_set_focusable(b, FALSE);
    }
    auto* choice = new MenuChoice{cf::Ref<PopUpButton>(p), i, popover};
    g_signal_connect_data(b, "clicked", G_CALLBACK(onMenuItem), choice,
                          [](gpointer d, GClosure*) { delete static_cast<MenuChoice*>(d); }, GConnectFlags(0));
    gtk_box_append(GTK_BOX(box), b);
    if (item->isEnabled() && !first) first = b;
    if (current && item->isEnabled()) selected = b;
  }
  gtk_popover_set_child(GTK_POPOVER(popover), box);
  g_signal_connect(popover, "closed", G_CALLBACK(onMenuClosed), nullptr);
  gtk_popover_popup(GTK_POPOVER(popover));
  if (GtkWidget* focus = selected ? selected : first) gtk_widget_grab_focus(focus);
}

}  // namespace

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
