#include "ui/responder.h"

namespace ui {

Responder::~Responder() = default;

bool Responder::performAction(std::string_view selector, cf::Object* argument) {
  auto it = actions_.find(selector);
  if (it == actions_.end() || !it->second) return false;
  // A handler may replace itself; run a copy.
  auto fn = it->second;
  fn(argument);
  return true;
}

bool Responder::respondsToAction(std::string_view selector) const {
  auto it = actions_.find(selector);
  return it != actions_.end() && it->second;
}

void Responder::registerAction(std::string selector, std::function<void(cf::Object*)> handler) {
  actions_[std::move(selector)] = std::move(handler);
}

void Responder::mouseDown(const Event& e) {
  if (next_) next_->mouseDown(e);
}

void Responder::keyDown(const Event& e) {
  if (next_) next_->keyDown(e);
}

}  // namespace ui
