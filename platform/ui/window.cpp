/*
 * Implements windows: their geometry and order on screen, key and main status, keyboard focus,
 * sheets and the delivery of events. Focus changes go through makeFirstResponder, where the old
 * responder may refuse, while closing, destruction and forced release end a field's editing
 * without asking. sendEvent is the entry for input: it tries key equivalents before Tab and
 * typing, and settles focus before a click reaches its view. Order and status changes are passed
 * on to the shared Application, which holds the window list. Handlers can close a window or remove
 * a view, so the code holds references across such calls.
 */
#include "ui/window.h"
#include "ui/keep_alive.h"

#include <algorithm>
#include <cmath>

#include "ui/application.h"
#include "ui/button.h"
#include "ui/scroll_view.h"
#include "ui/text_field.h"

namespace ui {

// Several keys share a level, and a value outside the enumeration falls through to the normal
// level.
int64_t windowLevelForKey(WindowLevelKey key) {
  switch (key) {
    case WindowLevelKey::Base:
    case WindowLevelKey::Minimum: return -2147483648LL;
    case WindowLevelKey::Desktop: return -2147483623LL;
    case WindowLevelKey::Backstop: return -20;
    case WindowLevelKey::Normal: return kNormalWindowLevel;
    case WindowLevelKey::Floating:
    case WindowLevelKey::TornOffMenu: return kFloatingWindowLevel;
    case WindowLevelKey::ModalPanel: return kModalPanelWindowLevel;
    case WindowLevelKey::Utility: return 19;
    case WindowLevelKey::Dock: return 20;
    case WindowLevelKey::MainMenu: return kMainMenuWindowLevel;
    case WindowLevelKey::Status: return kStatusWindowLevel;
    case WindowLevelKey::PopUpMenu: return kPopUpMenuWindowLevel;
    case WindowLevelKey::Overlay: return 102;
    case WindowLevelKey::Help: return 200;
    case WindowLevelKey::Dragging: return 500;
    case WindowLevelKey::ScreenSaver: return 1000;
    case WindowLevelKey::Maximum: return 2147483631LL;
  }
  return kNormalWindowLevel;
}

Window::Window() : Window(Rect{100, 100, 400, 300}, kTitledWindowMask | kClosableWindowMask) {}

// The given rectangle is the content area; a title bar is added above it, outside the rectangle.
Window::Window(Rect contentRect, uint32_t styleMask) : style_(styleMask), content_(contentRect) {
  setContentView(cf::make<View>(Rect{0, 0, contentRect.width, contentRect.height}).get());
  makeTitleButtons();
  registerAction("performClose:", [this](cf::Object*) { performClose(); });
  registerAction("orderOut:", [this](cf::Object*) { orderOut(); });
}

Window::~Window() {
  auto& app = Application::shared();
  if (app.key_ == this) app.key_ = nullptr;
  if (app.main_ == this) app.main_ = nullptr;
  // The sheet may outlive this window, so its borrowed link back is cleared, as the application's
  // key and main pointers are above.
  if (sheet_) sheet_->sheetParent_ = nullptr;
  // A field still editing keeps its text: the field editor goes with the window.
  if (auto* f = as<TextField>(firstResponder_)) f->abortEditing();
  firstResponder_ = nullptr;
  if (contentView_) contentView_->setWindowTree(nullptr);
}

void Window::makeTitleButtons() {
  // The order must match the values of WindowButton, since standardWindowButton uses them as
  // indexes.
  static const char* names[] = {"close", "miniaturize", "zoom", "toolbar", "documentIcon"};
  for (int i = 0; i < 5; ++i) {
    auto b = cf::make<Button>(Rect{8.0 + i * 20, 4, 14, 14});
    b->setIdentifier(names[i]);
    b->setBordered(false);
    b->setTarget(this);
    titleButtons_[i] = b;
  }
  titleButtons_[0]->setAction("performClose:");
  // Applies the style to the buttons, so it can only run once all five exist.
  setStyleMask(style_);
}

void Window::setStyleMask(uint32_t s) {
  style_ = s;
  bool titled = s & kTitledWindowMask;
  titleButtons_[0]->setEnabled(s & kClosableWindowMask);
  titleButtons_[1]->setEnabled(s & kMiniaturizableWindowMask);
  titleButtons_[2]->setEnabled(s & kResizableWindowMask);
  for (int i = 0; i < 3; ++i) titleButtons_[i]->setHidden(!titled);
  // The toolbar and document-icon buttons only appear with a toolbar or a represented file.
  titleButtons_[3]->setHidden(true);
  titleButtons_[4]->setHidden(true);
}

Button* Window::standardWindowButton(WindowButton b) const {
  if (!(style_ & kTitledWindowMask)) return nullptr;
  return titleButtons_[static_cast<int>(b)].get();
}

Rect Window::frame() const {
  double bar = (style_ & kTitledWindowMask) ? kTitleBarHeight : 0;
  // The title bar lies above the content: with y growing downwards, the frame starts one bar
  // height before content_.y.
  return {content_.x, content_.y - bar, content_.width, content_.height + bar};
}

void Window::setFrame(Rect f) {
  double bar = (style_ & kTitledWindowMask) ? kTitleBarHeight : 0;
  // The inverse of frame(). A frame lower than the title bar gives content of height 0, not a
  // negative one.
  content_ = {f.x, f.y + bar, f.width, std::max(0.0, f.height - bar)};
  if (contentView_) contentView_->setFrame({0, 0, content_.width, content_.height});
}

void Window::setFrameOrigin(Point p) {
  Rect f = frame();
  setFrame({p.x, p.y, f.width, f.height});
}

void Window::setContentSize(Size s) {
  content_.width = s.width;
  content_.height = s.height;
  if (contentView_) contentView_->setFrame({0, 0, s.width, s.height});
}

// Does nothing when the focus is outside the subtree. Otherwise the responder is first asked to
// resign; if it refuses, it keeps the focus unless force is set, in which case a field's editing
// is aborted and the focus is dropped.
void Window::releaseFocusIn(const View* subtree, bool force) {
  auto* v = dynamic_cast<View*>(firstResponder_);
  if (!v || !v->isDescendantOf(subtree)) return;
  if (makeFirstResponder(nullptr) || !force) return;
  if (auto* f = as<TextField>(v)) f->abortEditing();
  firstResponder_ = nullptr;
}

void Window::setContentView(View* v) {
  if (contentView_) {
    releaseFocusIn(contentView_.get(), true);
    contentView_->setWindowTree(nullptr);
  }
  // The reference is taken before the view leaves its old superview, whose list may hold the only
  // other one.
  contentView_ = cf::Ref<View>(v);
  if (v) {
    v->removeFromSuperview();
    v->setFrame({0, 0, content_.width, content_.height});
    v->setWindowTree(this);
  }
}

void Window::setLevel(int64_t l) {
  level_ = l;
  if (visible_) Application::shared().windowOrdered(this, true);
}

void Window::orderFront() { orderWindow(WindowOrderingMode::Above, nullptr); }
void Window::orderBack() { orderWindow(WindowOrderingMode::Below, nullptr); }
void Window::orderOut() { orderWindow(WindowOrderingMode::Out, nullptr); }

void Window::orderWindow(WindowOrderingMode place, Window* other) {
  auto& app = Application::shared();
  // Erasing the window from the list below may drop its last other reference; this one is also
  // what gets inserted again.
  cf::Ref<Window> keep(this);
  if (place == WindowOrderingMode::Out) {
    if (!visible_) return;
    visible_ = false;
    app.windowOrdered(this, false);
    return;
  }
  visible_ = true;
  auto& list = app.windows_;
  // Erased before the search for a position, because erasing would invalidate an iterator found
  // earlier.
  std::erase_if(list, [&](const cf::Ref<Window>& w) { return w.get() == this; });
  auto pos = list.end();
  if (other && other != this) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->get() == other) {
        // The list runs from front to back. With A, B, C, placing D above B gives A, D, B, C, and
        // placing it below gives A, B, D, C.
        pos = place == WindowOrderingMode::Above ? it : it + 1;
        break;
      }
  } else if (place == WindowOrderingMode::Above) {
    pos = list.begin();
  }
  list.insert(pos, keep);
  app.windowOrdered(this, true);
}

void Window::makeKeyAndOrderFront() {
  // Must come first, because a window that is not visible can become neither key nor main.
  orderFront();
  makeKeyWindow();
  if (canBecomeMainWindow() && !isSheet()) makeMainWindow();
}

void Window::makeKeyWindow() {
  // Only a window on screen can take the keyboard.
  if (!canBecomeKeyWindow() || !visible_) return;
  Application::shared().setKeyWindow(this);
}

void Window::makeMainWindow() {
  if (!canBecomeMainWindow() || !visible_) return;
  Application::shared().setMainWindow(this);
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }
bool Window::isMainWindow() const { return Application::shared().mainWindow() == this; }

// The delegate hears of the event before the observers do, and both get the same notification
// object.
void Window::postAndTell(const char* name, void (WindowDelegate::*fn)(Notification*)) {
  auto n = Notification::create(name, this);
  if (delegate_) (delegate_->*fn)(n.get());
  NotificationCenter::defaultCenter().postNotification(n.get());
}

static std::vector<View*> keyViewLoop(View* content);

void Window::becomeKeyWindow() {
  // Without a focus of its own the window focuses the first view of its key-view loop that
  // takes it (fields and lists; buttons only by Tab), so typing at once is not lost.
  if (!firstResponder_ && initialFirstResponder_) {
    makeFirstResponder(initialFirstResponder_);
  } else if (!firstResponder_) {
    for (View* v : keyViewLoop(contentView_.get()))
      if (v->acceptsFirstResponder()) {
        // Becoming first responder can run code that removes the view, which is still used
        // afterwards.
        auto keep = detail::hold(v);
        if (makeFirstResponder(v)) v->setNeedsDisplay();
        break;
      }
  }
  postAndTell(kWindowDidBecomeKeyNotification, &WindowDelegate::windowDidBecomeKey);
}
void Window::resignKeyWindow() { postAndTell(kWindowDidResignKeyNotification, &WindowDelegate::windowDidResignKey); }
void Window::becomeMainWindow() { postAndTell(kWindowDidBecomeMainNotification, &WindowDelegate::windowDidBecomeMain); }
void Window::resignMainWindow() { postAndTell(kWindowDidResignMainNotification, &WindowDelegate::windowDidResignMain); }

void Window::center() {
  Rect s = screenFrame(), f = frame();
  // A third of the spare height goes above the window: on a screen 900 high starting at 0, a
  // window 300 high is placed at 200, leaving 400 below.
  setFrameOrigin({s.x + (s.width - f.width) / 2, s.y + (s.height - f.height) / 3});
}

// The user's way to close: the style must allow it and the delegate may refuse. close() itself
// asks neither.
void Window::performClose() {
  if (!(style_ & kClosableWindowMask)) return;
  if (delegate_ && !delegate_->windowShouldClose(this)) return;
  close();
}

void Window::close() {
  auto keep = detail::hold(this);
  if (auto* f = as<TextField>(firstResponder_)) f->abortEditing();
  // Focus and mouse tracking are dropped before the notification, so its receivers find no editing
  // in progress. The window is taken off the screen only after they have run.
  firstResponder_ = nullptr;
  tracking_.reset();
  postAndTell(kWindowWillCloseNotification, &WindowDelegate::windowWillClose);
  orderOut();
}

// The old responder must let go before the new one starts, since fields share the window's one
// editor. A false result has two meanings: the old responder refused and keeps the focus, or the
// new one refused and nothing has it.
bool Window::makeFirstResponder(Responder* r) {
  if (r == firstResponder_) return true;
  if (firstResponder_ && !firstResponder_->resignFirstResponder()) return false;
  firstResponder_ = nullptr;
  if (r && r->becomeFirstResponder()) {
    firstResponder_ = r;
    return true;
  }
  return r == nullptr;
}

FieldEditor* Window::fieldEditor() {
  if (!fieldEditor_) fieldEditor_ = cf::make<FieldEditor>();
  return fieldEditor_.get();
}

bool Window::endEditing() {
  auto* f = as<TextField>(firstResponder_);
  if (!f || !f->isEditing()) return true;
  // Called on the field directly, not through makeFirstResponder, so firstResponder_ still names
  // the field throughout.
  if (!f->resignFirstResponder()) return false;
  // Editing ended; the field stays the keyboard focus with a fresh session.
  f->becomeFirstResponder();
  return true;
}

void Window::beginSheet(Window* sheet, std::function<void(int64_t)> completion) {
  auto& app = Application::shared();
  if (!sheet || sheet == this) return;
  if (sheet_) {
    app.recordFailure("beginSheet: window \"" + title_ + "\" already has a sheet");
    return;
  }
  cf::Ref<Window> keep(sheet);
  sheet_ = keep;
  sheet->sheetParent_ = this;
  sheetCompletion_ = std::move(completion);
  Rect f = frame(), sf = sheet->frame();
  // Centred across the parent, with its top at the top of the parent's content. A parent at x 100
  // and 400 wide puts a sheet 200 wide at 100 + (400 - 200) / 2 = 200.
  sheet->setFrameOrigin({f.x + (f.width - sf.width) / 2, content_.y});
  NotificationCenter::defaultCenter().postNotificationName(kWindowWillBeginSheetNotification, this);
  sheet->orderWindow(WindowOrderingMode::Above, this);
  sheet->makeKeyWindow();
}

void Window::endSheet(Window* sheet, int64_t returnCode) {
  if (!sheet || sheet_.get() != sheet) return;
  auto keep = detail::hold(sheet);
  // The sheet's state is taken out and cleared before the completion runs, so the completion may
  // begin another sheet at once.
  auto completion = std::move(sheetCompletion_);
  sheetCompletion_ = nullptr;
  sheet_.reset();
  sheet->sheetParent_ = nullptr;
  sheet->orderOut();
  if (visible_) makeKeyWindow();
  if (completion) completion(returnCode);
  postAndTell(kWindowDidEndSheetNotification, &WindowDelegate::windowDidEndSheet);
}

// Depth first, and the first match wins. A hidden view rules out its whole subtree, while a
// disabled button is just passed over.
static Button* findKeyButton(View* v, std::string_view key) {
  if (!v || v->isHidden()) return nullptr;
  if (auto* b = as<Button>(v); b && b->isEnabled() && b->keyEquivalent() == key) return b;
  for (auto& s : v->subviews())
    if (Button* b = findKeyButton(s.get(), key)) return b;
  return nullptr;
}

Button* Window::buttonWithKeyEquivalent(std::string_view key) const {
  // An empty key would match any button that has no key equivalent.
  return key.empty() ? nullptr : findKeyButton(contentView_.get(), key);
}

bool Window::performKeyEquivalent(const Event& e) {
  std::string key = cf::toUTF8(e.characters);
  // Return and Escape work without a modifier.
  bool plain = key == "\r" || key == "\x1b";
  if (!plain && !(e.modifierFlags & (1u << 20))) return false;  // others need the command key
  Button* b = buttonWithKeyEquivalent(key);
  if (!b) return false;
  auto keep = detail::hold(b);
  // The field's edit is committed before the button acts on it; a refusal keeps the focus.
  if (!endEditing()) return true;
  b->performClick();
  return true;
}

static void collectKeyViews(View* v, std::vector<View*>& out) {
  if (!v || v->isHidden()) return;
  if (v->canBecomeKeyView()) out.push_back(v);
  for (auto& s : v->subviews()) collectKeyViews(s.get(), out);
}

// The views Tab visits, in its order.
static std::vector<View*> keyViewLoop(View* content) {
  std::vector<View*> views;
  collectKeyViews(content, views);
  std::stable_sort(views.begin(), views.end(), [](View* a, View* b) {
    // Frames are relative to different superviews, so positions are compared in window
    // coordinates. The stable sort leaves views at the same place in tree order.
    Rect ra = a->convertRectToWindow(a->bounds()), rb = b->convertRectToWindow(b->bounds());
    // Views whose tops are within a few points share a line.
    if (std::abs(ra.y - rb.y) > 4) return ra.y < rb.y;
    return ra.x < rb.x;
  });
  return views;
}

bool Window::moveKeyView(bool forward) {
  std::vector<View*> views = keyViewLoop(contentView_.get());
  if (views.empty()) return false;
  auto* current = dynamic_cast<View*>(firstResponder_);
  auto at = std::find(views.begin(), views.end(), current);
  size_t n = views.size(), i;
  if (at == views.end())
    i = forward ? 0 : n - 1;
  else
    i = (static_cast<size_t>(at - views.begin()) + (forward ? 1 : n - 1)) % n;
  View* next = views[i];
  if (next == current) return true;
  auto keepNext = detail::hold(next);
  if (!makeFirstResponder(next)) return false;
  if (auto* f = as<TextField>(next)) f->selectText();
  next->setNeedsDisplay();
  if (current) current->setNeedsDisplay();
  return true;
}

bool Window::selectNextKeyView() { return moveKeyView(true); }
bool Window::selectPreviousKeyView() { return moveKeyView(false); }

void Window::sendEvent(const Event& in) {
  Event e = in;
  e.window = this;
  auto keep = detail::hold(this);
  if (e.type == Event::Type::MouseDragged || e.type == Event::Type::MouseUp) {
    cf::Ref<View> t = tracking_;
    // Released before mouseUp is delivered, with t keeping the view alive for the call. A view
    // that has left this window since the press gets nothing.
    if (e.type == Event::Type::MouseUp) tracking_.reset();
    if (!t || t->window() != this) return;
    if (e.type == Event::Type::MouseUp)
      t->mouseUp(e);
    else
      t->mouseDragged(e);
    return;
  }
  if (e.type == Event::Type::KeyDown) {
    if (performKeyEquivalent(e)) return;
    if (e.characters == u"\t" || e.characters == std::u16string(1, keys::BackTab)) {
      bool back = e.characters[0] == keys::BackTab || (e.modifierFlags & kShiftKeyMask);
      back ? selectPreviousKeyView() : selectNextKeyView();
      return;
    }
    std::string key = cf::toUTF8(e.characters);
    // Reached only when no enabled, visible button claimed Return. The field's action is sent once
    // its edit has been accepted.
    if (auto* f = as<TextField>(firstResponder_); f && key == "\r") {
      if (endEditing()) f->sendAction();
      return;
    }
    if (firstResponder_) firstResponder_->keyDown(e);
    return;
  }
  if (e.type == Event::Type::ScrollWheel) {
    // The innermost scroll view under the pointer scrolls.
    View* hit = contentView_ ? contentView_->hitTest(e.location) : nullptr;
    for (View* v = hit; v; v = v->superview())
      if (auto* s = as<ScrollView>(v)) {
        auto keepS = detail::hold(s);
        s->scrollWheel(e);
        return;
      }
    return;
  }
  if (e.type != Event::Type::MouseDown) return;
  // Event positions count from the top of the content, so a negative y is in the title bar. The
  // bar's height is added because the buttons' frames count from the top of the bar.
  if (e.location.y < 0) {
    for (auto& b : titleButtons_)
      if (!b->isHidden() && contains(b->frame(), {e.location.x, e.location.y + kTitleBarHeight})) {
        b->performClick();
        return;
      }
    return;
  }
  View* hit = contentView_ ? contentView_->hitTest(e.location) : nullptr;
  if (!hit) return;
  auto keepHit = detail::hold(hit);
  // A view that takes the focus must get it before it sees the click. Other enabled controls, such
  // as buttons, only need the current edit to end, so that they act on the committed text. A
  // refusal drops the click in both cases.
  if (hit->acceptsFirstResponder()) {
    if (firstResponder_ != hit && !makeFirstResponder(hit)) return;
  } else if (as<Control>(hit) && hit->isEnabled() && !endEditing()) {
    return;
  }
  // Set before the call, because mouseDown may close the window and close() clears the tracking;
  // setting it afterwards would bring it back.
  tracking_ = cf::Ref<View>(hit);
  hit->mouseDown(e);
}

}  // namespace ui
