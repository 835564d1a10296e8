// Identity and generational handles for everything the world can destroy.
//
// Game code never keeps a raw pointer to a scene object or a component past the current
// call: it keeps a Ref<T>, which answers "is the object behind me still there?" without
// touching freed memory. A slot index is reused only with a new generation, so a stale
// Ref can never see the object that took its slot.
#pragma once

#include "platform/assert.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace ss {

class World;
class Transform;

// Which world a handle belongs to. Each world takes a slot in a small process-wide table
// and leaves it with a new generation, so a handle kept past its world's end can tell
// without touching the world's freed memory. Worlds begin and end on the main thread.
struct WorldTag {
    uint32_t index = 0;
    uint32_t generation = 0;
};

namespace detail {
inline constexpr uint32_t kMaxWorlds = 1024;
// The current generation of each world slot (engine/world.cpp).
extern uint32_t worldGenerations[kMaxWorlds];
inline bool WorldLive(WorldTag tag) {
    return tag.generation != 0 && tag.index < kMaxWorlds &&
           worldGenerations[tag.index] == tag.generation;
}
}  // namespace detail

// Generation 0 never names a live object, so a value-initialised id is null.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

// The liveness table behind every Ref. Owned by the World.
class SlotTable {
public:
    WorldTag world() const { return world_; }
    bool IsAlive(ObjectId id) const {
        return id.generation != 0 && id.index < generations_.size() &&
               generations_[id.index] == id.generation;
    }
    ObjectId Allocate();
    void Free(ObjectId id);
    size_t liveCount() const { return generations_.size() - free_.size(); }

private:
    friend class World;
    WorldTag world_;
    std::vector<uint32_t> generations_;
    std::vector<uint32_t> free_;
};

// Base of scene objects and components: the identity a Ref points at.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    World& world() const { return *world_; }
    ObjectId id() const { return id_; }
    const SlotTable* slots() const { return slots_; }

private:
    friend class World;
    World* world_ = nullptr;
    const SlotTable* slots_ = nullptr;
    ObjectId id_{};
};

// A node lives exactly as long as its scene object, so it shares the object's identity.
const Object* IdentityOf(const Transform* node);

template <class T>
const Object* IdentityOf(const T* p) {
    if constexpr (std::is_base_of_v<Object, T>) {
        return p;
    } else {
        // Interfaces (a damage interface, a pool hook) are implemented by components.
        return dynamic_cast<const Object*>(p);
    }
}

// A weak, generational reference. Null by default; after the object is destroyed (at the
// end of the frame in which Destroy was called) it reports IsDestroyed() and Get() null.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other)
        : slots_(other.slots_), world_(other.world_), id_(other.id_), ptr_(other.ptr_) {}

    void Reset(T* p = nullptr) {
        ptr_ = p;
        slots_ = nullptr;
        world_ = {};
        id_ = {};
        if (p != nullptr) {
            const Object* identity = IdentityOf(p);
            SS_ASSERT(identity != nullptr, "a Ref must point at a scene object or component");
            if (identity == nullptr) {
                ptr_ = nullptr;
                return;
            }
            slots_ = identity->slots();
            world_ = slots_->world();
            id_ = identity->id();
        }
    }

    T* Get() const { return ptr_ != nullptr && Alive() ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = Get();
        SS_ASSERT(p != nullptr, "dereferencing a null or destroyed Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Set once and the object has since been destroyed.
    bool IsDestroyed() const { return ptr_ != nullptr && !Alive(); }
    // Never set (or reset to null).
    bool IsNull() const { return ptr_ == nullptr; }
    ObjectId id() const { return id_; }

    // Two refs are equal when they name the same live object, or are both dead or null.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    template <class U>
    friend class Ref;
    // The world first: once it has ended, its table is gone too.
    bool Alive() const { return detail::WorldLive(world_) && slots_->IsAlive(id_); }
    const SlotTable* slots_ = nullptr;
    WorldTag world_;
    ObjectId id_{};
    T* ptr_ = nullptr;
};

}  // namespace ss
