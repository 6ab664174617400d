// Notifications: a name, the object that posts it and an optional userInfo dictionary, handed
// synchronously to every matching observer on the posting thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cf/dictionary.h"
#include "ui/responder.h"

namespace ui {

class Notification : public cf::Object {
 public:
  static cf::Ref<Notification> create(std::string name, cf::Object* object = nullptr,
                                      cf::Dictionary* userInfo = nullptr);
  cf::TypeID typeID() const override { return cf::TypeID::Other; }

  const std::string& name() const { return name_; }
  cf::Object* object() const { return objectPtr_; }
  cf::Dictionary* userInfo() const { return userInfo_.get(); }

 private:
  Notification() = default;
  std::string name_;
  cf::Ref<cf::Object> object_;
  cf::Object* objectPtr_ = nullptr;
  cf::Ref<cf::Dictionary> userInfo_;
};

class NotificationCenter {
 public:
  using Token = uint64_t;
  static NotificationCenter& defaultCenter();
  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The observer (borrowed; remove it before it goes away) performs the selector with the
  // notification. An empty name or a null sender matches any.
  void addObserver(Responder* observer, std::string selector, std::string name,
                   const cf::Object* sender);
  Token addObserver(std::string name, const cf::Object* sender,
                    std::function<void(Notification*)> block);
  void removeObserver(const Responder* observer);
  void removeObserver(const Responder* observer, std::string_view name, const cf::Object* sender);
  void removeObserver(Token token);
  size_t observerCount() const;

  void postNotification(Notification* n);
  void postNotificationName(std::string name, cf::Object* object = nullptr,
                            cf::Dictionary* userInfo = nullptr);

 private:
  struct Entry {
    Token token;
    Responder* observer;
    std::string selector;
    std::string name;
    const cf::Object* sender;
    std::function<void(Notification*)> block;
  };
  mutable std::mutex mu_;
  std::vector<Entry> entries_;
  Token next_ = 1;
};

}  // namespace ui
