// Dictionaries with string keys (the only keys property lists carry), values kept by reference:
// a dictionary stored inside another and changed in place is changed there too.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cf/object.h"
#include "cf/string.h"

namespace cf {

class Dictionary : public Object {
 public:
  static constexpr TypeID kTypeID = TypeID::Dictionary;
  static bool classof(const Object* o) { return o->typeID() == kTypeID; }
  using Map = std::map<std::string, Ref<Object>, std::less<>>;

  static Ref<Dictionary> create(Map entries = {});

  TypeID typeID() const override { return kTypeID; }
  int64_t count() const noexcept { return static_cast<int64_t>(m_.size()); }
  // Borrowed value, or null.
  Object* get(std::string_view key) const noexcept;
  Object* get(const String* key) const noexcept { return key ? get(key->utf8()) : nullptr; }
  bool contains(std::string_view key) const noexcept { return m_.find(key) != m_.end(); }
  // Typed look-up: null when absent or of another kind.
  template <class T>
  T* getAs(std::string_view key) const noexcept {
    return dyn<T>(get(key));
  }
  // Keys in sorted (byte) order, the order the property-list writer uses.
  std::vector<Ref<String>> keys() const;
  const Map& entries() const noexcept { return m_; }

 protected:
  explicit Dictionary(Map m) : m_(std::move(m)) {}
  template <class T, class... A>
  friend Ref<T> make(A&&...);
  Map m_;
};

class MutableDictionary : public Dictionary {
 public:
  static bool classof(const Object* o) { return o->typeID() == kTypeID && o->isMutable(); }
  static Ref<MutableDictionary> create(Map entries = {});

  bool isMutable() const override { return true; }
  // A null value removes the key.
  void set(std::string_view key, Ref<Object> value);
  void set(std::string_view key, Object* value) { set(key, Ref<Object>(value)); }
  void set(const String* key, Ref<Object> value) {
    if (key) set(key->utf8(), std::move(value));
  }
  // Adds only when the key is absent.
  void add(std::string_view key, Ref<Object> value);
  void remove(std::string_view key) { m_.erase(std::string(key)); }
  void removeAll() { m_.clear(); }

 private:
  explicit MutableDictionary(Map m) : Dictionary(std::move(m)) {}
  template <class T, class... A>
  friend Ref<T> make(A&&...);
};

}  // namespace cf
