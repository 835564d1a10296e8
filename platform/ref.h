// Identity and generational handles for everything the world can destroy.
//
// Game code never keeps a raw pointer to a scene object or a component past the current
// call: it keeps a Ref<T>, which answers "is the object behind me still there?" without
// touching freed memory. A slot index is reused only with a new generation, so a stale
// Ref can never see the object that took its slot.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace ss {

class World;
class Transform;

// Generation 0 never names a live object, so a value-initialised id is null.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

// The liveness table behind every Ref. Owned by the World.
class SlotTable {
public:
    bool IsAlive(ObjectId id) const {
        return id.generation != 0 && id.index < generations_.size() &&
               generations_[id.index] == id.generation;
    }
    ObjectId Allocate();
    void Free(ObjectId id);
    size_t liveCount() const { return generations_.size() - free_.size(); }

private:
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
    Ref(const Ref<U>& other) : slots_(other.slots_), id_(other.id_), ptr_(other.ptr_) {}

    void Reset(T* p = nullptr) {
        ptr_ = p;
        slots_ = nullptr;
        id_ = {};
        if (p != nullptr) {
            const Object* identity = IdentityOf(p);
            assert(identity != nullptr && "a Ref must point at a scene object or component");
            slots_ = identity->slots();
            id_ = identity->id();
        }
    }

    T* Get() const { return ptr_ != nullptr && slots_->IsAlive(id_) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p != nullptr && "dereferencing a null or destroyed Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Set once and the object has since been destroyed.
    bool IsDestroyed() const { return ptr_ != nullptr && !slots_->IsAlive(id_); }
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
    const SlotTable* slots_ = nullptr;
    ObjectId id_{};
    T* ptr_ = nullptr;
};

}  // namespace ss
