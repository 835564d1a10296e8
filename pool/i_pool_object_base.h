// The hooks through which a pooled clone's own component hears about its life in the pool.
//
// The pool looks for the first component on the clone's root object that implements this
// interface (never on its children) and calls, in a clone's life:
//   OnInstant      once, right after cloning, before the clone is labelled and reset;
//   OnSpawnBefore  every spawn, placed but still inactive;
//   OnSpawnEnd     every spawn, right after activation;
//   OnDeSpawn      every return, and before the pool destroys a handed-out clone; the clone
//                  is still as its user left it.
#pragma once

namespace ss {

class IPoolObjectBase {
public:
    virtual ~IPoolObjectBase() = default;
    virtual void OnInstant() = 0;
    virtual void OnSpawnBefore() = 0;
    virtual void OnSpawnEnd() = 0;
    virtual void OnDeSpawn() = 0;
};

}  // namespace ss
