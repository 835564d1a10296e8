// Scene objects and the component base: the parts that need the world.
#include "engine/routine_scheduler.h"
#include "platform/world.h"

namespace ss {

// Stores the state of objects and components and passes each change on to their world. Setters
// write the new value first and then notify, so the world's handlers already see it. Routines are
// started and stopped through the world's scheduler, with the component as their owner.
GameObject::~GameObject() = default;

void GameObject::layer(int value) {
    if (value < 0 || value > 31) {
        world().log().Error("layer " + std::to_string(value) + " is outside 0..31 on \"" + name_ +
                            "\"");
        return;
    }
    layer_ = value;
}

void GameObject::SetActive(bool active) {
    // Setting the same value again is not a change, so the world is not notified twice.
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world().OnActiveChanged(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component, const std::type_info& type,
                        Factory factory) {
    world().componentTypes().Add({}, type, factory);
    // Taken before the move below, which leaves the unique_ptr empty. The object owns the
    // component by the time the world hears of it.
    Component* raw = component.get();
    components_.push_back(std::move(component));
    world().OnComponentAttached(*this, *raw);
}

void Component::enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    world().OnComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    // Reads a stored flag and does not combine enabled_ with the object's active state, so a
    // change to either shows here only once that flag is updated.
    return enabledCalled_;
}

RoutineId Component::StartRoutine(Routine routine) {
    if (!gameObject_->activeInHierarchy()) {
        world().log().Error("a routine cannot start on \"" + gameObject_->name() +
                            "\": the object is not active");
        // The refused routine is dropped, and the caller gets a default id.
        return {};
    }
    World& w = world();
    return w.routines().Start(*this, std::move(routine), w.time().time(), w.time().frameCount());
}

void Component::StopRoutine(RoutineId id) {
    world().routines().Stop(id);
}
void Component::StopAllRoutines() {
    world().routines().StopAllOf(*this);
}

Time& Component::time() const {
    return world().time();
}
Input& Component::input() const {
    return world().input();
}
const Log& Component::log() const {
    return world().log();
}
Random& Component::random() const {
    return world().random();
}

}  // namespace ss
