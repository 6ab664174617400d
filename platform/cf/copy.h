// Equality and deep copies across every value kind.
#pragma once

#include "cf/object.h"

namespace cf {

enum class Mutability {
  Immutable = 0,          // every container and leaf immutable
  MutableContainers = 1,  // arrays and dictionaries mutable, leaves immutable
  MutableContainersAndLeaves = 2,
};

// Structural equality; numbers compare by value; objects of other layers by identity.
bool equal(const Object* a, const Object* b);

// A deep copy in the given mutability. Objects of other layers are shared, not copied.
Ref<Object> deepCopy(const Object* o, Mutability m);

template <class T>
Ref<T> deepCopyAs(const Object* o, Mutability m) {
  Ref<Object> c = deepCopy(o, m);
  return Ref<T>(dyn<T>(c.get()));
}

}  // namespace cf
