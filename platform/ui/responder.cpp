/*
 * Dispatches actions by selector and passes unhandled events up the responder chain. An object's
 * own handlers are looked up first, then a process-wide list of class handlers guarded by a mutex.
 * Events go from responder to responder until one overrides the method or the chain ends.
 */
#include "ui/responder.h"

#include <mutex>
#include <vector>

namespace ui {

namespace {

struct ClassAction {
  std::string selector;
  std::type_index type;
  std::function<bool(const Responder&)> matches;
  std::function<void(Responder&, cf::Object*)> handler;
};

std::mutex& classActionsMutex() {
  static std::mutex mu;
  return mu;
}
std::vector<ClassAction>& classActions() {
  static std::vector<ClassAction> actions;
  return actions;
}

// The category handler the object answers the selector with, or empty.
std::function<void(Responder&, cf::Object*)> classActionFor(const Responder& r, std::string_view selector) {
  std::lock_guard lock(classActionsMutex());
  // The handler is returned as a copy and called after the lock is released, so it can itself add
  // class actions without deadlock.
  for (auto& a : classActions())
    if (a.selector == selector && a.matches(r)) return a.handler;
  return {};
}

}  // namespace

Responder::~Responder() = default;

void Responder::addClassActionFor(std::string selector, std::type_index type,
                                  std::function<bool(const Responder&)> matches,
                                  std::function<void(Responder&, cf::Object*)> handler) {
  std::lock_guard lock(classActionsMutex());
  auto& all = classActions();
  // Keeps one entry per selector and type. Entries of other types stay, and the first whose
  // matches() accepts the object wins, even if a later one names a more derived class.
  std::erase_if(all, [&](const ClassAction& a) { return a.selector == selector && a.type == type; });
  // The newest registration for a selector is found first.
  all.insert(all.begin(), ClassAction{std::move(selector), type, std::move(matches), std::move(handler)});
}

bool Responder::performAction(std::string_view selector, cf::Object* argument) {
  auto it = actions_.find(selector);
  // An empty function registered for a selector counts as no handler, so the class handlers get
  // their turn.
  if (it == actions_.end() || !it->second) {
    auto category = classActionFor(*this, selector);
    if (!category) return false;
    category(*this, argument);
    return true;
  }
  // A handler may replace itself; run a copy.
  auto fn = it->second;
  fn(argument);
  return true;
}

bool Responder::respondsToAction(std::string_view selector) const {
  auto it = actions_.find(selector);
  if (it != actions_.end() && it->second) return true;
  return static_cast<bool>(classActionFor(*this, selector));
}

void Responder::registerAction(std::string selector, std::function<void(cf::Object*)> handler) {
  actions_[std::move(selector)] = std::move(handler);
}

void Responder::mouseDown(const Event& e) {
  // At the end of the chain the event is dropped.
  if (next_) next_->mouseDown(e);
}

void Responder::keyDown(const Event& e) {
  if (next_) next_->keyDown(e);
}

}  // namespace ui
