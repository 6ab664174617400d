/*
 * Keeps class descriptions by name, with a second index from C++ type to name, and answers
 * questions about inheritance, properties and selectors from them. lineage follows the superclass
 * names upwards, and the inherited lookups are built on it. Each lookup takes the lock only
 * briefly, so a walk up the chain is a series of separate finds, not one snapshot.
 */
#include "runtime/class_registry.h"

#if ZT_RUNTIME_WITH_UI
#include "ui/responder.h"
#endif

namespace rt {

std::string frameworkClassName(std::string_view plainName) {
  std::string s(plainName);
  s += kFrameworkClassSuffix;
  return s;
}

Registry& Registry::shared() {
  static Registry* r = new Registry();  // never destroyed: bundles may outlive static teardown
  return *r;
}

// Refuses an empty name, and a name already held by a different C++ type. Otherwise a second
// registration replaces the first.
bool Registry::add(ClassInfo info) {
  if (info.name.empty()) return false;
  std::lock_guard lock(mu_);
  auto it = classes_.find(info.name);
  if (it != classes_.end() && it->second->type && info.type && *it->second->type != *info.type)
    return false;
  if (info.type) byType_[*info.type] = info.name;
  // The name is copied because info is moved from in the statement that uses it as the key.
  std::string name = info.name;
  // Pointers handed out earlier stay valid after a replacement.
  if (it != classes_.end()) retired_.push_back(it->second);
  classes_[name] = std::make_shared<ClassInfo>(std::move(info));
  return true;
}

const ClassInfo* Registry::find(std::string_view name) const {
  std::lock_guard lock(mu_);
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second.get();
}

// Matches the object's exact dynamic type: an instance of an unregistered subclass gives null,
// even if its base is registered.
const ClassInfo* Registry::classOf(const cf::Object* o) const {
  if (!o) return nullptr;
  std::string name;
  {
    // The lock ends with this scope because find takes it again.
    std::lock_guard lock(mu_);
    auto it = byType_.find(std::type_index(typeid(*o)));
    if (it == byType_.end()) return nullptr;
    name = it->second;
  }
  return find(name);
}

// Nearest class first, starting with the named class itself. An unregistered superclass ends the
// walk, and an unknown name gives an empty list.
std::vector<const ClassInfo*> Registry::lineage(std::string_view name) const {
  std::vector<const ClassInfo*> out;
  const ClassInfo* c = find(name);
  // Bounded: a superclass cycle in a bad registration ends the walk.
  for (int depth = 0; c && depth < 64; ++depth) {
    out.push_back(c);
    if (c->superName.empty()) break;
    c = find(c->superName);
  }
  return out;
}

// A registered class counts as a subclass of itself.
bool Registry::isSubclass(std::string_view name, std::string_view base) const {
  for (const ClassInfo* c : lineage(name))
    if (c->name == base) return true;
  return false;
}

const Property* Registry::findProperty(std::string_view className,
                                       std::string_view property) const {
  // The walk starts at the class itself, so a redefined property wins over the inherited one.
  for (const ClassInfo* c : lineage(className))
    for (const Property& p : c->properties)
      if (p.name == property) return &p;
  return nullptr;
}

std::vector<const Property*> Registry::properties(std::string_view className) const {
  std::vector<const Property*> out;
  auto chain = lineage(className);
  // Walks from the root down, so inherited properties come first. With a base holding a, b and a
  // subclass holding b, c, the result is a, the subclass's b, then c.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const Property& p : (*it)->properties) {
      // A subclass's property of the same name replaces the inherited one in place.
      bool replaced = false;
      for (auto& q : out)
        if (q->name == p.name) q = &p, replaced = true;
      if (!replaced) out.push_back(&p);
    }
  return out;
}

cf::Ref<cf::Object> Registry::instantiate(std::string_view name, std::string_view base,
                                          Error* error) const {
  auto fail = [&](int32_t s, std::string m) {
    if (error) *error = Error::make(s, std::move(m));
    return cf::Ref<cf::Object>();
  };
  const ClassInfo* c = find(name);
  if (!c) return fail(kUnknownClass, "unknown class '" + std::string(name) + "'");
  // An empty base skips the kind check, as instantiatePrincipal does.
  if (!base.empty() && !isSubclass(name, base))
    return fail(kWrongClass, "class '" + std::string(name) + "' is not a kind of '" +
                                 std::string(base) + "'");
  if (!c->factory) return fail(kWrongClass, "class '" + std::string(name) + "' is abstract");
  // Runs without the lock held, so a factory may itself use the registry.
  cf::Ref<cf::Object> o = c->factory();
  if (!o) return fail(kWrongClass, "class '" + std::string(name) + "' made no object");
  return o;
}

bool Registry::classResponds(const cf::Object* o, std::string_view selector) const {
  const ClassInfo* c = classOf(o);
  if (!c) return false;
  for (const ClassInfo* k : lineage(c->name))
    for (const auto& s : k->selectors)
      if (s == selector) return true;
  return false;
}

std::vector<std::string> Registry::classNames() const {
  std::lock_guard lock(mu_);
  std::vector<std::string> out;
  for (const auto& [n, c] : classes_) out.push_back(n);
  return out;
}

bool respondsTo(const cf::Object* o, std::string_view selector, const Registry& registry) {
  if (!o) return false;
  // Selectors registered for the class or its ancestors are enough; only when none matches is a UI
  // responder asked itself, and its answer is then final.
  if (registry.classResponds(o, selector)) return true;
#if ZT_RUNTIME_WITH_UI
  if (auto* r = dynamic_cast<const ui::Responder*>(o)) return r->respondsToAction(selector);
#endif
  return false;
}

}  // namespace rt
