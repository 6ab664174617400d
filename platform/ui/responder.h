// The root of every toolkit object: shared by reference like all platform objects, dispatches
// actions by selector name, and takes part in the responder chain that events travel along.
//
// Actions are named like the platform's selectors ("actEvent:", "mTimerTimer:"): a control keeps
// a target and an action name, and sending it asks the target to perform that selector with the
// sender as argument. A class answers selectors by registering handlers (usually in its
// constructor) or by overriding performAction(). UI descriptions connect actions by the same
// names, so both paths reach the same code.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>

#include "cf/object.h"
#include "ui/geometry.h"

namespace ui {

class Window;
class Notification;

// Unicode values the key events use for the arrow and function keys.
namespace keys {
inline constexpr char16_t Return = 0x0D;
inline constexpr char16_t Escape = 0x1B;
inline constexpr char16_t Tab = 0x09;
inline constexpr char16_t Backspace = 0x7F;
inline constexpr char16_t UpArrow = 0xF700;
inline constexpr char16_t DownArrow = 0xF701;
inline constexpr char16_t LeftArrow = 0xF702;
inline constexpr char16_t RightArrow = 0xF703;
inline constexpr char16_t BackTab = 0x19;
inline constexpr char16_t Space = 0x20;
inline constexpr char16_t DeleteForward = 0xF728;
inline constexpr char16_t Home = 0xF729;
inline constexpr char16_t End = 0xF72B;
}  // namespace keys

// Modifier flags of events.
inline constexpr uint32_t kShiftKeyMask = 1u << 17;
inline constexpr uint32_t kControlKeyMask = 1u << 18;
inline constexpr uint32_t kAlternateKeyMask = 1u << 19;
inline constexpr uint32_t kCommandKeyMask = 1u << 20;

struct Event {
  enum class Type { MouseDown, MouseUp, MouseDragged, KeyDown, KeyUp, ScrollWheel };
  Type type = Type::MouseDown;
  Point location;  // in the window's content coordinates
  int32_t clickCount = 1;
  std::u16string characters;  // key events
  uint32_t modifierFlags = 0;
  double deltaX = 0, deltaY = 0;  // scroll wheel, in lines (positive: right, down)
  double timestamp = 0;
  Window* window = nullptr;
};

class Responder : public cf::Object {
 public:
  static constexpr const char* kClassName = "Responder";
  Responder() = default;
  ~Responder() override;

  cf::TypeID typeID() const override { return cf::TypeID::Other; }
  // The stable class name the runtime and UI descriptions know this class by.
  virtual const char* className() const { return kClassName; }

  // Performs the selector with the argument; false when this object does not answer it.
  virtual bool performAction(std::string_view selector, cf::Object* argument);
  virtual bool respondsToAction(std::string_view selector) const;
  // Makes this object answer the selector (replacing an earlier handler).
  void registerAction(std::string selector, std::function<void(cf::Object* argument)> handler);
  // A category: every object of the class T (and its subclasses) answers the selector, unless it
  // registered its own handler for it. Added at start-up; adding it again for the class replaces it, and the newest
  // registration for a selector wins.
  template <class T>
  static void addClassAction(std::string selector, std::function<void(T&, cf::Object* argument)> handler) {
    addClassActionFor(
        std::move(selector), typeid(T), [](const Responder& r) { return dynamic_cast<const T*>(&r) != nullptr; },
        [h = std::move(handler)](Responder& r, cf::Object* a) { h(dynamic_cast<T&>(r), a); });
  }

  // The name UI descriptions and scripts find the object by.
  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string id) { identifier_ = std::move(id); }

  // Events travel to the next responder when not handled.
  Responder* nextResponder() const { return next_; }
  void setNextResponder(Responder* r) { next_ = r; }
  virtual void mouseDown(const Event& e);
  // The pointer moving with the button held, and its release, after a mouseDown here.
  virtual void mouseDragged(const Event&) {}
  virtual void mouseUp(const Event&) {}
  virtual void keyDown(const Event& e);
  virtual bool acceptsFirstResponder() const { return false; }
  virtual bool becomeFirstResponder() { return true; }
  virtual bool resignFirstResponder() { return true; }

 private:
  static void addClassActionFor(std::string selector, std::type_index type, std::function<bool(const Responder&)> matches,
                                std::function<void(Responder&, cf::Object*)> handler);
  std::string identifier_;
  Responder* next_ = nullptr;  // not owned
  std::map<std::string, std::function<void(cf::Object*)>, std::less<>> actions_;
};

// Checked cast between toolkit classes (null when the object is of another class).
template <class T>
T* as(const cf::Object* o) {
  return const_cast<T*>(dynamic_cast<const T*>(o));
}

}  // namespace ui
