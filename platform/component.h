// The base of every game and engine component.
//
// Lifecycle, as the world runs it:
//   OnAttach    once, when the component joins its object (inactive objects and templates
//               too), before anything else; a copy's designer fields are already set;
//   Awake       once, when the object first becomes active in the hierarchy (at once when
//               created or instantiated active, else at its first activation);
//   OnEnable    each time the component becomes enabled on an active object (after Awake);
//   Start       once, early in the next frame (before its physics steps; after them for
//               components woken during the steps), before the first Update;
//   Update      every frame while enabled on an active object (the frame walks only the
//               components whose type overrides it, still in creation order);
//   OnDisable   each time that stops being true; OnDestroy once, when destroyed.
// Physics delivers OnTriggerEnter / OnCollisionEnter after the step in which a contact
// began, to the components of both objects.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/fields.h"
#include "platform/ref.h"
#include "platform/routine.h"

namespace ss {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Time;
class Input;
class Log;
class Random;

class Component : public Object {
public:
    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void enabled(bool value);
    // Enabled, on an object active in the hierarchy, and past Awake.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Runs the routine up to its first wait, then each frame as its waits allow. Logs an
    // error and runs nothing when the object is not active in the hierarchy.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Designer fields first, then state fields; see platform/fields.h.
    virtual void VisitFields(FieldVisitor&) {}

    // Engine services most components need.
    Time& time() const;
    Input& input() const;
    const Log& log() const;
    Random& random() const;

protected:
    virtual void OnAttach() {}
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

private:
    friend class World;
    friend class GameObject;
    friend struct ComponentHooks;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyQueued_ = false;
    bool updates_ = false;    // its type overrides Update (set where it is created)
    size_t worldIndex_ = 0;   // position in the world's creation-order list
    size_t updateIndex_ = 0;  // position in the world's list of those with an Update
};

// The engine's door to the protected hooks (physics delivers contacts through it).
struct ComponentHooks {
    // True when T or a class between it and Component overrides Update. An override this
    // friend of Component cannot name is a protected or private one in a derived class;
    // one it can name is either the base's own (no override) or a public one.
    template <class T>
    static constexpr bool HasUpdate() {
        if constexpr (requires { &T::Update; })
            return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        else
            return true;
    }
    // Every component is made here, so the world knows from its type whether to update it.
    template <class T>
    static std::unique_ptr<Component> Create() {
        std::unique_ptr<Component> component = std::make_unique<T>();
        component->updates_ = HasUpdate<T>();
        return component;
    }

    static void TriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
    static void CollisionEnter(Component& c, const Collision& collision) {
        c.OnCollisionEnter(collision);
    }
};

}  // namespace ss
