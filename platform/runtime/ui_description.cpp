/*
 * Turns a parsed property list into live objects through the class registry, then wires them to
 * each other and to an owner. A Loader serves one load in three passes: build() creates each
 * object, applies its plain properties and adds its children, depth first; resolve() sets the
 * object references queued on the way; connectOwner() checks the outlets and sets them. The passes
 * share nodes_, which the other tables refer to by index. The caller's record is filled only after
 * all three have succeeded. The three loadDescription functions differ in where the property list
 * comes from and end in the same Loader.
 */
#include "runtime/ui_description.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cf/array.h"
#include "cf/dictionary.h"
#include "cf/number.h"
#include "cf/plist.h"
#include "cf/string.h"
#include "runtime/bundle.h"

namespace rt {
namespace {

// Depth is 0 for a top-level object, so one at depth 64 still loads and one at 65 fails. This
// bounds the recursion of build() and with it the stack it can use.
constexpr int kMaxDepth = 64;
// Counts nested objects too: the 20000th is still made, the next one fails the load.
constexpr size_t kMaxObjects = 20000;

// One object made by the load. The class name and path stay with it so that an error found in a
// later pass can still say which entry it came from.
struct Node {
  cf::Ref<cf::Object> object;
  std::string className;
  const cf::Dictionary* entry = nullptr;
  std::string where;  // "Objects[0].Subviews[1]"
};

struct Pending {  // an object reference, resolved once every object exists
  // An index into nodes_, not a pointer, because the vector may move its elements while it grows.
  size_t node;
  // Has to stay valid until resolve() has run, long after the apply() that stored it.
  const Property* property;
  std::string ref;
  std::string label;  // property name as written
};

// The state of a single load. The owner and the options are not copied, so both must outlive the
// Loader, and run() can serve only one call because nothing empties the tables.
class Loader {
 public:
  Loader(cf::Object* owner, const LoadOptions& o)
      : owner_(owner), reg_(o.registry ? *o.registry : Registry::shared()), opts_(o) {}

  // An entry may refer to one that comes later in the list, so resolve() has to wait until every
  // entry is built. The owner comes last, so that a failure in the first two passes returns before
  // its outlets are touched. On any error out keeps its former content.
  Error run(const cf::Object* plist, LoadedDescription& out) {
    auto* root = cf::dyn<cf::Dictionary>(plist);
    if (!root) return fail(kMalformed, "", "the description is not a dictionary");
    auto* objects = root->getAs<cf::Array>("Objects");
    if (!objects) return fail(kMalformed, "", "no 'Objects' array");
    std::vector<size_t> top;
    for (int64_t i = 0; i < objects->count(); ++i) {
      size_t idx;
      if (Error e = build(objects->at(i), "Objects[" + std::to_string(i) + "]", 0, idx)) return e;
      top.push_back(idx);
    }
    if (Error e = resolve()) return e;
    if (Error e = connectOwner()) return e;
    out.topLevel.clear();
    out.byID.clear();
    for (size_t i : top) out.topLevel.push_back(nodes_[i].object);
    // Objects at any depth are listed here if they have an ID, while topLevel holds the outermost
    // ones only.
    for (auto& [id, i] : ids_) out.byID[id] = nodes_[i].object;
    return {};
  }

 private:
  Error fail(int32_t status, const std::string& where, const std::string& what) const {
    std::string m = opts_.pathForMessages;
    if (!where.empty()) m += ": " + where;
    return Error::make(status, m + ": " + what);
  }
  // Adds the object's place to the message, giving for example "<description>:
  // Objects[0].Subviews[1] (Button) property 'title': expected a string".
  Error failAt(int32_t status, const Node& n, const std::string& property,
               const std::string& what) const {
    std::string w = n.where + " (" + n.className + ")";
    if (!property.empty()) w += " property '" + property + "'";
    return fail(status, w, what);
  }

  // Makes one object and, by recursion, everything under it. The object enters nodes_ before its
  // children, so a parent's index is lower than theirs. A failure at any level returns at once
  // through all callers and ends the load.
  Error build(const cf::Object* value, const std::string& where, int depth, size_t& index) {
    if (depth > kMaxDepth) return fail(kMalformed, where, "objects nested too deeply");
    if (nodes_.size() >= kMaxObjects) return fail(kMalformed, where, "too many objects");
    auto* entry = cf::dyn<cf::Dictionary>(value);
    if (!entry) return fail(kMalformed, where, "an object entry must be a dictionary");
    auto* cls = entry->getAs<cf::String>("Class");
    if (!cls) return fail(kMalformed, where, "no 'Class' string");
    // A key outside this set is an error, so a misspelt "Subview" is reported instead of silently
    // losing the children.
    for (const auto& [k, v] : entry->entries())
      if (k != "Class" && k != "ID" && k != "Outlet" && k != "Properties" && k != "Target" &&
          k != "Action" && k != "Subviews")
        return fail(kMalformed, where + " (" + cls->utf8() + ")", "unknown entry key '" + k + "'");
    Error ie;
    cf::Ref<cf::Object> obj = reg_.instantiate(cls->utf8(), {}, &ie);
    if (!obj) return fail(ie.status, where, ie.message);
    // Taken just before the push, so it is the position the new node gets. From here on the node
    // is reached through this index, since a reference would dangle once a child's push_back moved
    // the vector.
    index = nodes_.size();
    nodes_.push_back({obj, cls->utf8(), entry, where});

    if (cf::Object* idv = entry->get("ID")) {
      auto* id = cf::dyn<cf::String>(idv);
      // lookup() takes "owner" for the owner before it searches the IDs, and apply() refuses
      // "@nil", so an object with either name could not be referred to.
      if (!id || id->empty() || id->equals("owner") || id->equals("nil"))
        return fail(kMalformed, where, "'ID' must be a non-empty string other than owner and nil");
      // emplace leaves an existing entry alone and returns false in second, which is how a
      // repeated ID shows up, wherever in the tree the first one was.
      if (!ids_.emplace(id->utf8(), index).second)
        return fail(kMalformed, where, "duplicate ID '" + id->utf8() + "'");
    }
    if (cf::Object* ov = entry->get("Outlet")) {
      auto* o = cf::dyn<cf::String>(ov);
      if (!o || o->empty()) return fail(kMalformed, where, "'Outlet' must be a non-empty string");
      // Outlet names are unique across the whole description, not just among siblings.
      // connectOwner() can therefore count on one object per outlet.
      for (const auto& [other, name] : outlets_)
        if (name == o->utf8())
          return fail(kMalformed, where, "duplicate outlet '" + name + "' (also " + nodes_[other].where + ")");
      outlets_.push_back({index, o->utf8()});
    }

    if (cf::Object* pv = entry->get("Properties")) {
      auto* props = cf::dyn<cf::Dictionary>(pv);
      if (!props) return failAt(kMalformed, nodes_[index], "", "'Properties' must be a dictionary");
      // The loop below walks the class's properties and would pass over a name the class lacks, so
      // unknown names are caught here, before the first property is set.
      for (const auto& [k, v] : props->entries())
        if (!reg_.findProperty(cls->utf8(), k))
          return failAt(kUnknownProperty, nodes_[index], k, "no such property");
      // Declaration order, superclass first.
      for (const Property* p : reg_.properties(cls->utf8())) {
        if (cf::Object* v = props->get(p->name))
          if (Error e = apply(index, *p, p->name, v)) return e;
      }
    }
    // Target and Action come after Properties, so if both set the same property, the value given
    // here is applied last.
    if (cf::Object* t = entry->get("Target"))
      if (Error e = applyNamed(index, "target", "Target", t)) return e;
    if (cf::Object* a = entry->get("Action"))
      if (Error e = applyNamed(index, "action", "Action", a)) return e;

    if (cf::Object* sv = entry->get("Subviews")) {
      auto* subs = cf::dyn<cf::Array>(sv);
      if (!subs) return failAt(kMalformed, nodes_[index], "", "'Subviews' must be an array");
      // Picks the first class in the lineage that can take children. A class without its own
      // addChild thus uses that of a class it derives from.
      const ClassInfo* adder = nullptr;
      for (const ClassInfo* c : reg_.lineage(cls->utf8()))
        if (c->addChild) {
          adder = c;
          break;
        }
      // An empty Subviews array is accepted for every class. The loop then does not run, so the
      // null adder is not used.
      if (!adder && subs->count())
        return failAt(kWrongClass, nodes_[index], "", "this class takes no children");
      for (int64_t i = 0; i < subs->count(); ++i) {
        size_t child;
        std::string cw = where + ".Subviews[" + std::to_string(i) + "]";
        if (Error e = build(subs->at(i), cw, depth + 1, child)) return e;
        // By now the child has its own properties and children, but its object references are
        // still waiting for resolve().
        Error ae = adder->addChild(*nodes_[index].object, *nodes_[child].object);
        // An error that carries no status of its own is reported as kWrongClass, so that a failed
        // load does not return kOK.
        if (ae) return failAt(ae.status == kOK ? kWrongClass : ae.status, nodes_[child], "",
                              "cannot be a child of " + cls->utf8() + ": " + ae.message);
      }
    }
    return {};
  }

  // Sets a property through a key of the entry itself. The label is that key as written, "Target"
  // for the property "target", so that messages match the text of the description.
  Error applyNamed(size_t index, const char* property, const char* label, const cf::Object* v) {
    const Property* p = reg_.findProperty(nodes_[index].className, property);
    if (!p) return failAt(kUnknownProperty, nodes_[index], label, "this class has no " + std::string(property));
    return apply(index, *p, label, v);
  }

  // Coordinates and sizes beyond this are no layout a window could show.
  static constexpr double kMaxCoordinate = 100000;

  // Tests each number by itself and on both sides of zero: -100000 passes, 100000.5 does not. A
  // rectangle's far edge, x plus width, may therefore lie beyond the limit.
  static bool inRange(const double* d, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (std::fabs(d[i]) > kMaxCoordinate) return false;
    return true;
  }

  // Reads exactly count finite numbers from an array or a string. One too few or too many is a
  // failure, as is an element that is not a number.
  static bool numbers(const cf::Object* v, size_t count, double* out) {
    if (auto* a = cf::dyn<cf::Array>(v)) {
      if (size_t(a->count()) != count) return false;
      for (size_t i = 0; i < count; ++i) {
        auto* n = cf::dyn<cf::Number>(a->at(int64_t(i)));
        if (!n || !std::isfinite(n->doubleValue())) return false;
        out[i] = n->doubleValue();
      }
      return true;
    }
    if (auto* s = cf::dyn<cf::String>(v)) {
      // "{x, y}" or "{{x, y}, {w, h}}"
      std::string t = s->utf8();
      // With braces and commas blanked, "{{10, 20}, {300, 40}}" leaves four numbers between
      // spaces, and strtod skips the spaces. The grouping itself is not checked: "10 20 300 40"
      // reads the same.
      for (char& c : t)
        if (c == '{' || c == '}' || c == ',') c = ' ';
      const char* p = t.c_str();
      for (size_t i = 0; i < count; ++i) {
        char* end;
        out[i] = std::strtod(p, &end);
        // end stays at p when strtod finds no number, which covers text that runs out early as
        // well as stray letters.
        if (end == p || !std::isfinite(out[i])) return false;
        p = end;
      }
      while (*p == ' ') ++p;
      // Anything left over means too many numbers or trailing text, so "{1, 2, 3}" is not a point.
      return *p == 0;
    }
    return false;
  }

  // Checks the value against the property's kind, converts it and calls the setter. Object
  // references are the exception: they are only queued here. The reference n holds for the whole
  // call because nothing is added to nodes_ meanwhile.
  Error apply(size_t index, const Property& p, const std::string& label, const cf::Object* v) {
    Node& n = nodes_[index];
    auto bad = [&](const std::string& what) { return failAt(kBadValue, n, label, what); };
    PropertyValue value;
    switch (p.kind) {
      case PropertyKind::Bool: {
        auto* b = cf::dyn<cf::Boolean>(v);
        if (!b) return bad("expected a boolean");
        value = b->value();
        break;
      }
      case PropertyKind::Integer: {
        auto* x = cf::dyn<cf::Number>(v);
        // A real with no fraction counts as an integer: 3.0 is taken as 3, while 3.5 is refused.
        if (!x || (x->isReal() && x->doubleValue() != std::floor(x->doubleValue())))
          return bad("expected an integer");
        value = x->int64Value();
        break;
      }
      case PropertyKind::Number: {
        auto* x = cf::dyn<cf::Number>(v);
        if (!x || !std::isfinite(x->doubleValue())) return bad("expected a number");
        value = x->doubleValue();
        break;
      }
      case PropertyKind::String: {
        auto* s = cf::dyn<cf::String>(v);
        if (!s) return bad("expected a string");
        value = s->utf8();
        break;
      }
      case PropertyKind::StringList: {
        auto* a = cf::dyn<cf::Array>(v);
        if (!a) return bad("expected an array of strings");
        std::vector<std::string> list;
        for (const auto& item : a->items()) {
          auto* s = cf::dyn<cf::String>(item.get());
          if (!s) return bad("expected an array of strings");
          list.push_back(s->utf8());
        }
        value = std::move(list);
        break;
      }
      case PropertyKind::Enum: {
        bool found = false;
        if (auto* s = cf::dyn<cf::String>(v)) {
          for (const auto& [name, val] : p.enumValues)
            if (s->equals(name)) value = val, found = true;
        } else if (auto* x = cf::dyn<cf::Number>(v)) {
          // Here a real is refused even when it is whole, unlike for Integer, and the number must
          // equal one of the listed values.
          for (const auto& [name, val] : p.enumValues)
            if (!x->isReal() && x->int64Value() == val) value = val, found = true;
        }
        if (!found) {
          std::string names;
          for (const auto& [name, val] : p.enumValues) names += (names.empty() ? "" : ", ") + name;
          return bad("expected one of: " + names);
        }
        break;
      }
      case PropertyKind::Point: {
        double d[2];
        if (!numbers(v, 2, d)) return bad("expected a point [x, y]");
        if (!inRange(d, 2)) return bad("coordinates beyond 100000");
        value = gfx::Point{d[0], d[1]};
        break;
      }
      case PropertyKind::Size: {
        double d[2];
        // numbers() has already refused infinities and NaN, so these comparisons are meaningful.
        // Zero is a valid width or height.
        if (!numbers(v, 2, d) || d[0] < 0 || d[1] < 0) return bad("expected a size [w, h]");
        if (!inRange(d, 2)) return bad("a size beyond 100000");
        value = gfx::Size{d[0], d[1]};
        break;
      }
      case PropertyKind::Rect: {
        double d[4];
        if (!numbers(v, 4, d) || d[2] < 0 || d[3] < 0) return bad("expected a rectangle [x, y, w, h]");
        if (!inRange(d, 4)) return bad("a rectangle beyond 100000");
        value = gfx::Rect{d[0], d[1], d[2], d[3]};
        break;
      }
      case PropertyKind::Color: {
        // The fourth component starts at 1, so an array of three numbers gives an opaque colour.
        double d[4] = {0, 0, 0, 1};
        bool ok = numbers(v, 4, d) || numbers(v, 3, d);
        // Tried only when the value was not read as numbers. The length counts the "#": 7 for
        // RRGGBB, 9 when two digits of alpha follow.
        if (auto* s = cf::dyn<cf::String>(v); !ok && s && s->hasPrefix("#") &&
                                              (s->utf8().size() == 7 || s->utf8().size() == 9)) {
          ok = true;
          // Each digit is checked first because strtol would stop quietly at a bad one and return
          // what it had read so far.
          for (size_t i = 1; i < s->utf8().size(); ++i)
            ok = ok && std::isxdigit(static_cast<unsigned char>(s->utf8()[i]));
          if (ok)
            for (size_t i = 0; i * 2 + 1 < s->utf8().size(); ++i)
              d[i] = std::strtol(s->utf8().substr(1 + i * 2, 2).c_str(), nullptr, 16) / 255.0;
        }
        if (ok)
          for (double c : d) ok = ok && c >= 0 && c <= 1;
        if (!ok) return bad("expected a colour [r, g, b, a] in 0...1 or \"#RRGGBB\"");
        value = gfx::Color{d[0], d[1], d[2], d[3]};
        break;
      }
      case PropertyKind::Font: {
        Font f;
        // A bare number sets the size alone. The family and weight, like any key left out of the
        // dictionary form, keep the defaults of Font.
        if (auto* x = cf::dyn<cf::Number>(v)) {
          f.size = x->doubleValue();
        } else if (auto* d = cf::dyn<cf::Dictionary>(v)) {
          if (cf::Object* fam = d->get("Family")) {
            auto* s = cf::dyn<cf::String>(fam);
            if (!s) return bad("font 'Family' must be a string");
            f.family = s->utf8();
          }
          if (cf::Object* sz = d->get("Size")) {
            auto* x2 = cf::dyn<cf::Number>(sz);
            if (!x2) return bad("font 'Size' must be a number");
            f.size = x2->doubleValue();
          }
          if (cf::Object* b = d->get("Bold")) {
            auto* bb = cf::dyn<cf::Boolean>(b);
            if (!bb) return bad("font 'Bold' must be a boolean");
            f.bold = bb->value();
          }
        } else {
          return bad("expected a font size or {Family, Size, Bold}");
        }
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(f.size > 0 && f.size < 1000)) return bad("font size out of range");
        value = f;
        break;
      }
      case PropertyKind::Image: {
        auto* s = cf::dyn<cf::String>(v);
        if (!s) return bad("expected an image name");
        // Without a bundle in the options no image can be found, so every image property then
        // fails.
        cf::Ref<gfx::Image> img = opts_.bundle ? opts_.bundle->imageForResource(s->utf8()) : nullptr;
        if (!img) return bad("no image resource '" + s->utf8() + "'");
        value = img;
        break;
      }
      case PropertyKind::Object: {
        auto* s = cf::dyn<cf::String>(v);
        if (!s || !s->hasPrefix("@")) return bad("expected a reference \"@id\" or \"@owner\"");
        // An outlet left out is already unconnected; "@nil" would only hide a typo.
        if (s->equals("@nil")) return bad("'@nil' connects nothing; leave the outlet out");
        // Stores "@main" as "main". The object may not exist yet, so success here means only that
        // the reference is well formed.
        pending_.push_back({index, &p, s->utf8().substr(1), label});
        return {};
      }
      case PropertyKind::Value:
        // The setter gets the object from the property list itself, not a copy. The cast is needed
        // because Ref holds a non-const object.
        value = cf::Ref<cf::Object>(const_cast<cf::Object*>(v));
        break;
    }
    // A property that has no setter is reported in the same way as a value its setter turns down.
    if (!p.set || !p.set(*n.object, value)) return bad("value refused");
    return {};
  }

  // The object a reference names; false when there is none.
  bool lookup(const std::string& ref, cf::Object*& out) const {
    // Without an owner "@owner" is an unknown reference, not a null one, and fails the load.
    if (ref == "owner") return (out = owner_) != nullptr;
    auto it = ids_.find(ref);
    if (it == ids_.end()) return false;
    out = nodes_[it->second].object.get();
    return true;
  }

  bool kindOK(const cf::Object* o, const std::string& objectClass) const {
    // A property that names no class takes any object.
    if (!o || objectClass.empty()) return true;
    const ClassInfo* c = reg_.classOf(o);
    // Objects of unregistered classes are checked by the setter's own cast.
    return !c || reg_.isSubclass(c->name, objectClass);
  }

  // Runs in the order the references were queued, so when two set the same property of an object,
  // the later one stands.
  Error resolve() {
    for (const Pending& p : pending_) {
      Node& n = nodes_[p.node];
      cf::Object* target = nullptr;
      if (!lookup(p.ref, target))
        return failAt(kBadValue, n, p.label, "unknown reference '@" + p.ref + "'");
      if (!kindOK(target, p.property->objectClass))
        return failAt(kWrongClass, n, p.label, "'@" + p.ref + "' is not a " + p.property->objectClass);
      if (!p.property->set(*n.object, cf::Ref<cf::Object>(target)))
        return failAt(kBadValue, n, p.label, "'@" + p.ref + "' refused");
    }
    return {};
  }

  Error connectOwner() {
    // With an owner the checks go on even if no entry names an outlet, because the owner's class
    // may have required ones.
    if (outlets_.empty() && !owner_) return {};
    const ClassInfo* oc = owner_ ? reg_.classOf(owner_) : nullptr;
    std::string ownerName = oc ? oc->name : std::string("owner");
    std::vector<std::pair<const Property*, size_t>> todo;
    for (const auto& [index, name] : outlets_) {
      const Node& n = nodes_[index];
      if (!owner_) return failAt(kMissingOutlet, n, "", "outlet '" + name + "' but no owner");
      // An owner whose class is not registered has no known outlets, so any Outlet key fails for
      // it.
      const Property* p = oc ? reg_.findProperty(oc->name, name) : nullptr;
      if (!p || p->kind != PropertyKind::Object)
        return failAt(kMissingOutlet, n, "", "the owner (" + ownerName + ") has no outlet '" + name + "'");
      if (!kindOK(n.object.get(), p->objectClass))
        return failAt(kWrongClass, n, "", "outlet '" + name + "' of " + ownerName + " takes a " + p->objectClass);
      // Collected instead of set at once, so that a mismatch in a later outlet or a missing
      // required one returns with the owner untouched.
      todo.emplace_back(p, index);
    }
    if (oc)
      for (const Property* p : reg_.properties(oc->name)) {
        // Only object properties can be connected by an Outlet key, so required is not checked for
        // other kinds.
        if (!p->required || p->kind != PropertyKind::Object) continue;
        bool connected = false;
        for (const auto& t : todo) connected = connected || t.first == p;
        if (!connected)
          return fail(kMissingOutlet, "", "required outlet '" + p->name + "' of " + ownerName + " is not connected");
      }
    // Everything checked: only now does the owner change.
    for (const auto& [p, index] : todo)
      if (!p->set(*owner_, nodes_[index].object))
        return failAt(kWrongClass, nodes_[index], "", "outlet '" + p->name + "' refused the object");
    return {};
  }

  cf::Object* owner_;
  const Registry& reg_;
  const LoadOptions& opts_;
  std::vector<Node> nodes_;
  // IDs to indexes in nodes_.
  std::map<std::string, size_t, std::less<>> ids_;
  std::vector<std::pair<size_t, std::string>> outlets_;
  std::vector<Pending> pending_;
};

}  // namespace

// The property list is only borrowed and has to stay alive until this returns.
Error loadDescription(const cf::Object* plist, cf::Object* owner, LoadedDescription& out,
                      const LoadOptions& options) {
  return Loader(owner, options).run(plist, out);
}

// The parsed list is held by the local Ref for the whole load, since build() works on bare
// pointers into it.
Error loadDescriptionData(std::span<const uint8_t> bytes, cf::Object* owner,
                          LoadedDescription& out, const LoadOptions& options) {
  cf::Ref<cf::Object> plist = cf::plist::parse(bytes);
  if (!plist)
    return Error::make(kMalformed, options.pathForMessages + ": not a well-formed property list");
  return loadDescription(plist.get(), owner, out, options);
}

// The bundle serves twice: it locates the description and then supplies the images named inside
// it. Messages carry the full path of the file found.
Error loadDescriptionNamed(const Bundle& bundle, std::string_view name, cf::Object* owner,
                           LoadedDescription& out, const Registry* registry) {
  if (name.empty()) return Error::make(kParamErr, "empty description name");
  std::string path = bundle.pathForResource(name, kDescriptionExtension);
  if (path.empty())
    return Error::make(kNotFound, bundle.path() + ": no description '" + std::string(name) + "'");
  cf::Ref<cf::Object> plist = cf::plist::readFile(path);
  if (!plist) return Error::make(kMalformed, path + ": not a well-formed property list");
  LoadOptions o;
  o.registry = registry;
  o.bundle = &bundle;
  o.pathForMessages = path;
  return loadDescription(plist.get(), owner, out, o);
}

}  // namespace rt
