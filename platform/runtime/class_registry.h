// Classes by name. Every class that a UI description, a bundle or the framework instantiates by
// name is registered here with its factory, its superclass and a table of typed properties; the
// UI-description loader uses nothing else. Registration is explicit: each module and each bundle
// has a registerClasses(registry) function that its user calls once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "cf/object.h"
#include "graphics/image.h"
#include "runtime/status.h"

namespace rt {

// Appended to the name of every framework class, so that two frameworks in one process never
// answer the same name.
inline constexpr std::string_view kFrameworkClassSuffix = "5A1C7E03_4B2F_4E61_8D90_C3B7A64E2F18";
// "ZTPlugin" -> "ZTPlugin5A1C7E03_4B2F_4E61_8D90_C3B7A64E2F18".
std::string frameworkClassName(std::string_view plainName);

struct Font {
  std::string family = "DejaVu Sans";
  double size = 13;
  bool bold = false;
};

// How a property's value is written in a description and handed to its setter.
enum class PropertyKind {
  Bool,        // <true/> or <false/>
  Integer,     // <integer>
  Number,      // <real> or <integer>
  String,      // <string>
  StringList,  // array of strings
  Enum,        // a name out of the property's table; handed over as its Integer
  Point,       // [x, y] or "{x, y}"
  Size,        // [w, h] or "{w, h}"
  Rect,        // [x, y, w, h] or "{{x, y}, {w, h}}"
  Color,       // [r, g, b(, a)] in 0...1, or "#RRGGBB" / "#RRGGBBAA"
  Font,        // {"Family", "Size", "Bold"} or a number (the system font of that size)
  Image,       // name of an image resource of the bundle
  Object,      // "@id" of another object of the description, or "@owner"; an outlet
  Value,       // any property-list value, as it stands
};

using PropertyValue = std::variant<std::monostate, bool, int64_t, double, std::string,
                                   std::vector<std::string>, gfx::Point, gfx::Size, gfx::Rect,
                                   gfx::Color, Font, cf::Ref<gfx::Image>, cf::Ref<cf::Object>>;

struct Property {
  std::string name;
  PropertyKind kind = PropertyKind::String;
  // The value's setter; returns false (a bad value) when the object refuses it.
  std::function<bool(cf::Object& target, const PropertyValue& value)> set;
  // Enum: names and their values.
  std::vector<std::pair<std::string, int64_t>> enumValues;
  // Object: the class the referenced object must be of (empty: any).
  std::string objectClass;
  // Object: an outlet of an owner that every description must connect.
  bool required = false;
};

class Registry;

struct ClassInfo {
  std::string name;
  std::string superName;  // empty for a root class
  std::function<cf::Ref<cf::Object>()> factory;  // empty for an abstract class
  std::optional<std::type_index> type;
  std::vector<Property> properties;  // in the order they are applied
  // Puts a child object of a description inside this object (views into views, items into
  // menus); empty: inherited from the superclass.
  std::function<Error(cf::Object& parent, cf::Object& child)> addChild;
  // Selectors the class answers, for respondsTo().
  std::vector<std::string> selectors;
};

class Registry {
 public:
  Registry() = default;
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // The process's registry, empty until modules register their classes.
  static Registry& shared();

  // Adds or replaces a class (a later bundle may not replace a class silently: false when the
  // name is taken by a class of another C++ type).
  bool add(ClassInfo info);
  const ClassInfo* find(std::string_view name) const;
  // The most derived registered class of the object's C++ type.
  const ClassInfo* classOf(const cf::Object* o) const;
  // The class and its superclasses, most derived first.
  std::vector<const ClassInfo*> lineage(std::string_view name) const;
  bool isSubclass(std::string_view name, std::string_view base) const;
  // Looks the property up in the class and its superclasses.
  const Property* findProperty(std::string_view className, std::string_view property) const;
  // The properties of the class and its superclasses, superclass first.
  std::vector<const Property*> properties(std::string_view className) const;

  // A new object of the class; null for an unknown or abstract class, or when base is given
  // and the class is not the base or one of its subclasses.
  cf::Ref<cf::Object> instantiate(std::string_view name, std::string_view base = {},
                                  Error* error = nullptr) const;
  template <class T>
  cf::Ref<T> instantiateAs(std::string_view name, std::string_view base = {},
                           Error* error = nullptr) const {
    cf::Ref<cf::Object> o = instantiate(name, base, error);
    T* t = dynamic_cast<T*>(o.get());
    if (o && !t && error) *error = Error::make(kWrongClass, "class '" + std::string(name) + "' is of another kind");
    return cf::Ref<T>(t);
  }

  // Whether the object's class (or a superclass) lists the selector.
  bool classResponds(const cf::Object* o, std::string_view selector) const;

  std::vector<std::string> classNames() const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::shared_ptr<ClassInfo>, std::less<>> classes_;
  std::map<std::type_index, std::string> byType_;
  std::vector<std::shared_ptr<ClassInfo>> retired_;
};

// Builds a ClassInfo for the C++ class T with typed setters:
//   rt::ClassBuilder<ui::Button>("Button", "Control")
//       .property<std::string>("title", [](ui::Button& b, const std::string& v) { b.setTitle(v); })
//       .add(registry);
template <class T>
class ClassBuilder {
 public:
  ClassBuilder(std::string name, std::string superName) {
    info_.name = std::move(name);
    info_.superName = std::move(superName);
    info_.type = std::type_index(typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info_.factory = [] { return cf::Ref<cf::Object>(new T()); };
  }
  ClassBuilder& factory(std::function<cf::Ref<cf::Object>()> f) {
    info_.factory = std::move(f);
    return *this;
  }
  ClassBuilder& abstract() {
    info_.factory = nullptr;
    return *this;
  }
  ClassBuilder& boolean(std::string name, std::function<void(T&, bool)> f) {
    return typed<bool>(std::move(name), PropertyKind::Bool, std::move(f));
  }
  ClassBuilder& integer(std::string name, std::function<void(T&, int64_t)> f) {
    return typed<int64_t>(std::move(name), PropertyKind::Integer, std::move(f));
  }
  ClassBuilder& number(std::string name, std::function<void(T&, double)> f) {
    return typed<double>(std::move(name), PropertyKind::Number, std::move(f));
  }
  ClassBuilder& string(std::string name, std::function<void(T&, const std::string&)> f) {
    return typed<std::string>(std::move(name), PropertyKind::String, std::move(f));
  }
  ClassBuilder& stringList(std::string name,
                           std::function<void(T&, const std::vector<std::string>&)> f) {
    return typed<std::vector<std::string>>(std::move(name), PropertyKind::StringList, std::move(f));
  }
  ClassBuilder& enumeration(std::string name, std::vector<std::pair<std::string, int64_t>> values,
                            std::function<void(T&, int64_t)> f) {
    typed<int64_t>(std::move(name), PropertyKind::Enum, std::move(f));
    info_.properties.back().enumValues = std::move(values);
    return *this;
  }
  ClassBuilder& point(std::string name, std::function<void(T&, gfx::Point)> f) {
    return typed<gfx::Point>(std::move(name), PropertyKind::Point, std::move(f));
  }
  ClassBuilder& size(std::string name, std::function<void(T&, gfx::Size)> f) {
    return typed<gfx::Size>(std::move(name), PropertyKind::Size, std::move(f));
  }
  ClassBuilder& rect(std::string name, std::function<void(T&, gfx::Rect)> f) {
    return typed<gfx::Rect>(std::move(name), PropertyKind::Rect, std::move(f));
  }
  ClassBuilder& color(std::string name, std::function<void(T&, gfx::Color)> f) {
    return typed<gfx::Color>(std::move(name), PropertyKind::Color, std::move(f));
  }
  ClassBuilder& font(std::string name, std::function<void(T&, const Font&)> f) {
    return typed<Font>(std::move(name), PropertyKind::Font, std::move(f));
  }
  ClassBuilder& image(std::string name, std::function<void(T&, gfx::Image*)> f) {
    Property p{std::move(name), PropertyKind::Image, {}, {}, {}, false};
    p.set = [f = std::move(f)](cf::Object& o, const PropertyValue& v) {
      auto* img = std::get_if<cf::Ref<gfx::Image>>(&v);
      if (!img) return false;
      f(static_cast<T&>(o), img->get());
      return true;
    };
    info_.properties.push_back(std::move(p));
    return *this;
  }
  ClassBuilder& value(std::string name, std::function<bool(T&, cf::Object*)> f) {
    Property p{std::move(name), PropertyKind::Value, {}, {}, {}, false};
    p.set = [f = std::move(f)](cf::Object& o, const PropertyValue& v) {
      auto* r = std::get_if<cf::Ref<cf::Object>>(&v);
      return r && f(static_cast<T&>(o), r->get());
    };
    info_.properties.push_back(std::move(p));
    return *this;
  }
  // A reference to another object (an outlet, a delegate, a data source). The setter gets the
  // object cast to U; the loader checks the class first.
  template <class U = cf::Object>
  ClassBuilder& outlet(std::string name, std::string objectClass, std::function<void(T&, U*)> f,
                       bool required = false) {
    Property p{std::move(name), PropertyKind::Object, {}, {}, std::move(objectClass), required};
    p.set = [f = std::move(f)](cf::Object& o, const PropertyValue& v) {
      auto* r = std::get_if<cf::Ref<cf::Object>>(&v);
      if (!r) return false;
      U* u = dynamic_cast<U*>(r->get());
      if (r->get() && !u) return false;
      f(static_cast<T&>(o), u);
      return true;
    };
    info_.properties.push_back(std::move(p));
    return *this;
  }
  template <class U>
  ClassBuilder& children(std::function<Error(T&, U&)> f) {
    info_.addChild = [f = std::move(f)](cf::Object& parent, cf::Object& child) {
      U* u = dynamic_cast<U*>(&child);
      if (!u) return Error::make(kWrongClass, "child of the wrong kind");
      return f(static_cast<T&>(parent), *u);
    };
    return *this;
  }
  ClassBuilder& selectors(std::vector<std::string> s) {
    info_.selectors = std::move(s);
    return *this;
  }
  bool add(Registry& r) { return r.add(std::move(info_)); }
  ClassInfo take() { return std::move(info_); }

 private:
  template <class V, class F>
  ClassBuilder& typed(std::string name, PropertyKind kind, F f) {
    Property p{std::move(name), kind, {}, {}, {}, false};
    p.set = [f = std::move(f)](cf::Object& o, const PropertyValue& v) {
      auto* x = std::get_if<V>(&v);
      if (!x) return false;
      f(static_cast<T&>(o), *x);
      return true;
    };
    info_.properties.push_back(std::move(p));
    return *this;
  }
  ClassInfo info_;
};

// Whether the object answers the selector: its class (in the registry) lists it, or the object
// answers it as a toolkit action. Optional hooks of the framework's bases are virtual functions
// whose base version answers "not implemented" (an empty optional, or false); callers test that
// answer where the platform would test whether the object responds.
bool respondsTo(const cf::Object* o, std::string_view selector,
                const Registry& registry = Registry::shared());

}  // namespace rt
