/*
 * Keeps a list of observers and calls those whose name and sender filters fit a posted
 * notification. Entries are either a responder with a selector or a block, and are told apart by
 * which of the two is set. A mutex guards the list, and posting works from tokens and copies so
 * that no observer runs while it is held.
 */
#include "ui/notification_center.h"

#include <algorithm>

#include "ui/keep_alive.h"

namespace ui {

cf::Ref<Notification> Notification::create(std::string name, cf::Object* object, cf::Dictionary* userInfo) {
  cf::Ref<Notification> n(new Notification());
  n->name_ = std::move(name);
  // The sender is kept only when references own it; a sender living elsewhere is borrowed.
  n->object_ = detail::hold(object);
  n->objectPtr_ = object;
  // Unlike the sender, a dictionary that is not owned by references leaves no pointer behind:
  // userInfo() then returns null.
  n->userInfo_ = detail::hold(userInfo);
  return n;
}

NotificationCenter& NotificationCenter::defaultCenter() {
  // The center is never destroyed, so it can still be used while the program's statics are torn
  // down.
  static NotificationCenter* c = new NotificationCenter();
  return *c;
}

void NotificationCenter::addObserver(Responder* observer, std::string selector, std::string name,
                                     const cf::Object* sender) {
  if (!observer || selector.empty()) return;
  std::lock_guard lock(mu_);
  // Registering the same observer twice makes two entries, and it is then told twice.
  entries_.push_back({next_++, observer, std::move(selector), std::move(name), sender, {}});
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const cf::Object* sender,
                                                          std::function<void(Notification*)> block) {
  // Tokens start at 1, so 0 never names an entry.
  if (!block) return 0;
  std::lock_guard lock(mu_);
  Token t = next_++;
  entries_.push_back({t, nullptr, {}, std::move(name), sender, std::move(block)});
  return t;
}

void NotificationCenter::removeObserver(const Responder* observer) {
  std::lock_guard lock(mu_);
  // Block entries have a null observer; the first test keeps a null argument from removing them
  // all.
  std::erase_if(entries_, [&](const Entry& e) { return e.observer && e.observer == observer; });
}

void NotificationCenter::removeObserver(const Responder* observer, std::string_view name, const cf::Object* sender) {
  std::lock_guard lock(mu_);
  std::erase_if(entries_, [&](const Entry& e) {
    return e.observer == observer && (name.empty() || e.name == name) && (!sender || e.sender == sender);
  });
}

void NotificationCenter::removeObserver(Token token) {
  std::lock_guard lock(mu_);
  std::erase_if(entries_, [&](const Entry& e) { return e.token == token; });
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

void NotificationCenter::postNotification(Notification* n) {
  if (!n) return;
  cf::Ref<Notification> keep(n);
  // Tokens are gathered first, so an observer added during this post is not told of it.
  std::vector<Token> matching;
  {
    std::lock_guard lock(mu_);
    for (auto& e : entries_)
      if ((e.name.empty() || e.name == n->name()) && (!e.sender || e.sender == n->object()))
        matching.push_back(e.token);
  }
  // Observers may add or remove observers while being told; each is looked up again so a
  // removed one is not called.
  for (Token t : matching) {
    Responder* observer = nullptr;
    std::string selector;
    std::function<void(Notification*)> block;
    {
      // The lock covers only the lookup and the copies. The mutex is not recursive, so an observer
      // that added or removed entries while it was held would deadlock. The copied block also
      // survives the removal of its own entry.
      std::lock_guard lock(mu_);
      auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == t; });
      if (it == entries_.end()) continue;
      observer = it->observer;
      selector = it->selector;
      block = it->block;
    }
    if (block)
      block(n);
    else if (observer)
      observer->performAction(selector, n);
  }
}

void NotificationCenter::postNotificationName(std::string name, cf::Object* object, cf::Dictionary* userInfo) {
  auto n = Notification::create(std::move(name), object, userInfo);
  postNotification(n.get());
}

}  // namespace ui
