// Private to the toolkit. Targets, delegates, senders and observers are borrowed and may live
// anywhere (on the stack, inside other objects); only objects that are owned by references
// (count above zero) can be kept alive across a call that might release them.
#pragma once

#include "cf/object.h"

namespace ui::detail {

template <class T>
cf::Ref<T> hold(T* p) {
  return p && p->retainCount() > 0 ? cf::Ref<T>(p) : cf::Ref<T>();
}

}  // namespace ui::detail
