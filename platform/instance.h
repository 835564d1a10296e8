// The designer's one-per-scene managers (`instance` / `Instance`), kept by the world.
//
// A manager registers itself on creation unless one of its kind is already registered in
// its world; the others find it through the world they live in, so two worlds in one
// process each keep their own. A destroyed manager is never returned, and once it has gone
// the next one created registers in its place. A kind is the class named in the call, not
// the object's own class: every living entity registers as a LivingEntity.
#pragma once

#include <typeinfo>

#include "platform/world.h"

namespace ss {

// The registered manager of kind T in the world; null when there is none.
template <class T>
T* RegisteredInstance(const World& world) {
    return static_cast<T*>(world.FindInstance(typeid(T)));
}

// Registers the manager as its world's T unless a live one is registered; true when the
// manager is the registered one afterwards.
template <class T>
bool RegisterInstance(T& manager) {
    return manager.world().AddInstance(typeid(T), manager);
}

}  // namespace ss
