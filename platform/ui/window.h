// Windows: a title bar, a content view, a level, key and main state, sheets.
//
// Levels order the windows on screen (higher in front); within a level the most recently
// ordered window is in front. The key window takes keyboard input, the main window is the
// document the user works in; each change posts its notification and tells the delegate. A
// sheet is a window attached to another: while it is attached, user input for its parent is
// refused.
#pragma once

#include <functional>

#include "ui/view.h"

namespace ui {

class Button;
class FieldEditor;
class Notification;

// Style bits.
inline constexpr uint32_t kBorderlessWindowMask = 0;
inline constexpr uint32_t kTitledWindowMask = 1u << 0;
inline constexpr uint32_t kClosableWindowMask = 1u << 1;
inline constexpr uint32_t kMiniaturizableWindowMask = 1u << 2;
inline constexpr uint32_t kResizableWindowMask = 1u << 3;
inline constexpr uint32_t kDocModalWindowMask = 1u << 6;

// Window levels, and the keys the platform looks levels up by.
inline constexpr int64_t kNormalWindowLevel = 0;
inline constexpr int64_t kFloatingWindowLevel = 3;
inline constexpr int64_t kModalPanelWindowLevel = 8;
inline constexpr int64_t kMainMenuWindowLevel = 24;
inline constexpr int64_t kStatusWindowLevel = 25;
inline constexpr int64_t kPopUpMenuWindowLevel = 101;
enum class WindowLevelKey : int32_t {
  Base = 0, Minimum = 1, Desktop = 2, Backstop = 3, Normal = 4, Floating = 5, TornOffMenu = 6,
  Dock = 7, MainMenu = 8, Status = 9, ModalPanel = 10, PopUpMenu = 11, Dragging = 12,
  ScreenSaver = 13, Maximum = 14, Overlay = 15, Help = 16, Utility = 17,
};
int64_t windowLevelForKey(WindowLevelKey key);

// The five standard title-bar buttons.
enum class WindowButton { Close, Miniaturize, Zoom, Toolbar, DocumentIcon };
enum class WindowOrderingMode { Below = -1, Out = 0, Above = 1 };

inline constexpr const char* kWindowDidBecomeKeyNotification = "WindowDidBecomeKeyNotification";
inline constexpr const char* kWindowDidResignKeyNotification = "WindowDidResignKeyNotification";
inline constexpr const char* kWindowDidBecomeMainNotification = "WindowDidBecomeMainNotification";
inline constexpr const char* kWindowDidResignMainNotification = "WindowDidResignMainNotification";
inline constexpr const char* kWindowWillCloseNotification = "WindowWillCloseNotification";
inline constexpr const char* kWindowWillBeginSheetNotification = "WindowWillBeginSheetNotification";
inline constexpr const char* kWindowDidEndSheetNotification = "WindowDidEndSheetNotification";

class Window;

class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  virtual bool windowShouldClose(Window*) { return true; }
  // The notification's object is the window.
  virtual void windowWillClose(Notification*) {}
  virtual void windowDidBecomeKey(Notification*) {}
  virtual void windowDidResignKey(Notification*) {}
  virtual void windowDidBecomeMain(Notification*) {}
  virtual void windowDidResignMain(Notification*) {}
  virtual void windowDidEndSheet(Notification*) {}
};

class Window : public Responder {
 public:
  static constexpr const char* kClassName = "Window";
  static constexpr double kTitleBarHeight = 22;
  Window();
  Window(Rect contentRect, uint32_t styleMask);
  ~Window() override;
  const char* className() const override { return kClassName; }

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  uint32_t styleMask() const { return style_; }
  void setStyleMask(uint32_t s);
  // Frame on the screen (title bar included) and the content's rectangle.
  Rect frame() const;
  void setFrame(Rect frame);
  void setFrameOrigin(Point p);
  Rect contentRect() const { return content_; }
  void setContentSize(Size s);
  View* contentView() const { return contentView_.get(); }
  void setContentView(View* v);
  static Rect screenFrame() { return {0, 0, 1440, 900}; }

  WindowDelegate* delegate() const { return delegate_; }
  void setDelegate(WindowDelegate* d) { delegate_ = d; }

  int64_t level() const { return level_; }
  void setLevel(int64_t l);
  bool isVisible() const { return visible_; }
  int64_t windowNumber() const { return number_; }
  void orderFront();
  void orderBack();
  void orderOut();
  // Puts the window just above or below another (or in front / behind all of its level when
  // other is null); Out hides it.
  void orderWindow(WindowOrderingMode place, Window* other);
  void makeKeyAndOrderFront();
  void makeKeyWindow();
  void makeMainWindow();
  bool isKeyWindow() const;
  bool isMainWindow() const;
  virtual bool canBecomeKeyWindow() const { return true; }
  virtual bool canBecomeMainWindow() const { return (style_ & kTitledWindowMask) != 0; }
  // Called when the state changes; overrides call these first.
  virtual void becomeKeyWindow();
  virtual void resignKeyWindow();
  virtual void becomeMainWindow();
  virtual void resignMainWindow();
  void center();
  // Asks the delegate first, as the close button does.
  void performClose();
  // Closes without asking: ends editing, posts the will-close notice and orders out.
  virtual void close();

  Button* standardWindowButton(WindowButton b) const;
  bool showsResizeIndicator() const { return showsResize_; }
  void setShowsResizeIndicator(bool show) { showsResize_ = show; }

  // Keyboard focus. Changing it ends the current field's editing first (which may refuse).
  Responder* firstResponder() const { return firstResponder_; }
  bool makeFirstResponder(Responder* r);
  // The view focused when the window becomes key without a first responder; unset, the first
  // view of the key-view loop that accepts first responder.
  View* initialFirstResponder() const { return initialFirstResponder_; }
  void setInitialFirstResponder(View* v) { initialFirstResponder_ = v; }
  // Tab and Shift-Tab: the focus moves to the next (previous) view that can become key view,
  // in reading order (top to bottom, then left to right), wrapping around. False when no view
  // takes it or the current field refuses to end editing.
  bool selectNextKeyView();
  bool selectPreviousKeyView();
  FieldEditor* fieldEditor();
  // Ends the editing of the first responder field: false when it refuses.
  bool endEditing();

  // Sheets. beginSheet attaches the sheet to this window (which must be visible); endSheet
  // detaches it and calls the completion handler with the code. Without a handler the code is
  // simply dropped.
  void beginSheet(Window* sheet, std::function<void(int64_t returnCode)> completion = {});
  void endSheet(Window* sheet, int64_t returnCode = 0);
  Window* attachedSheet() const { return sheet_.get(); }
  Window* sheetParent() const { return sheetParent_; }
  bool isSheet() const { return sheetParent_ != nullptr; }

  // The first enabled, visible button (depth first) whose key equivalent is the text.
  Button* buttonWithKeyEquivalent(std::string_view key) const;
  Button* defaultButton() const { return buttonWithKeyEquivalent("\r"); }

  // Event delivery from a backend or the script: key equivalents first, then Tab, then the
  // first responder for keys; clicks to the view under the point (a click on a control that
  // does not take the focus commits the field being edited first), drags and the release to
  // the view the click went to.
  void sendEvent(const Event& e);
  bool performKeyEquivalent(const Event& e);

 private:
  friend class Application;
  friend class TextField;
  friend class View;
  void postAndTell(const char* name, void (WindowDelegate::*fn)(Notification*));
  // Drops the keyboard focus when it lies in the subtree, asking the field first and ending
  // its editing regardless when force is set (the view is leaving the window).
  void releaseFocusIn(const View* subtree, bool force);
  void makeTitleButtons();
  bool moveKeyView(bool forward);

  std::string title_;
  uint32_t style_ = kTitledWindowMask;
  Rect content_{100, 100, 400, 300};
  cf::Ref<View> contentView_;
  WindowDelegate* delegate_ = nullptr;
  int64_t level_ = kNormalWindowLevel;
  bool visible_ = false;
  int64_t number_ = 0;
  Responder* firstResponder_ = nullptr;
  View* initialFirstResponder_ = nullptr;
  cf::Ref<FieldEditor> fieldEditor_;
  cf::Ref<Window> sheet_;
  Window* sheetParent_ = nullptr;
  std::function<void(int64_t)> sheetCompletion_;
  cf::Ref<Button> titleButtons_[5];
  bool showsResize_ = true;
  cf::Ref<View> tracking_;  // the view a held mouse button went down on
};

}  // namespace ui
