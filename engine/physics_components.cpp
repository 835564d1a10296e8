// Rigidbody and the colliders: designer fields, and the hand-over to the physics service.
// Without an installed service (a bare test world) they keep their values and do nothing.
#include <cmath>
#include <string>

#include "engine/bullet_convert.h"
#include "engine/bullet_physics.h"

namespace ss {

namespace {

// Keeps the designer's values in component fields and carries them to the Bullet service.
// Enabling, disabling and destroying are reported to the service, while shape edits and the
// kinematic switch mark the affected state dirty for a later build. Velocities and forces go
// straight to Bullet when the body is simulated, and otherwise gather in the fields. The state_
// pointer links a component to the service's record of it and may be null, so it is checked before
// use.
BulletPhysics* ServiceOf(const Component& c) {
    return dynamic_cast<BulletPhysics*>(c.world().TryService<Physics>());
}

// Gives the Bullet body only when it is both built and in the world. Callers take null as the sign
// to work on the stored fields.
btRigidBody* Simulated(detail::BodyState* state) {
    if (state == nullptr || !state->inWorld || state->rb == nullptr) return nullptr;
    return state->rb.get();
}

}  // namespace

// ---- Rigidbody -------------------------------------------------------------------------------

Rigidbody::~Rigidbody() {
    // Sent here as well as from OnDestroy, so the service hears of the loss even when the
    // component goes without that call.
    if (state_ != nullptr) state_->physics->BodyDestroyed(*this);
}

glm::vec3 Rigidbody::velocity() const {
    if (btRigidBody* rb = Simulated(state_)) return ToGlm(rb->getLinearVelocity());
    return velocity_;
}

void Rigidbody::velocity(glm::vec3 value) {
    velocity_ = value;
    // The state's flag tells how the body was last built, which can differ from isKinematic_ until
    // the next build.
    if (btRigidBody* rb = Simulated(state_); rb != nullptr && !state_->kinematic) {
        rb->setLinearVelocity(ToBt(value));
        // Setting a velocity does not wake a sleeping Bullet body, so a non-zero one wakes it
        // here. Zero leaves a resting body asleep.
        if (value != glm::vec3(0.0f)) rb->activate(true);
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* rb = Simulated(state_)) return ToGlm(rb->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::angularVelocity(glm::vec3 value) {
    angularVelocity_ = value;
    if (btRigidBody* rb = Simulated(state_); rb != nullptr && !state_->kinematic) {
        rb->setAngularVelocity(ToBt(value));
        if (value != glm::vec3(0.0f)) rb->activate(true);
    }
}

void Rigidbody::useGravity(bool value) {
    useGravity_ = value;
}

void Rigidbody::isKinematic(bool value) {
    // Setting the same value again must not cost a rebuild.
    if (isKinematic_ == value) return;
    // The body's velocity is kept across the switch, as the next build reads velocity_.
    velocity_ = velocity();
    angularVelocity_ = angularVelocity();
    isKinematic_ = value;
    if (state_ != nullptr && state_->live) state_->physics->MarkDirty(*state_);
}

void Rigidbody::mass(float value) {
    // The negated comparison also catches NaN, which compares false with everything, and isfinite
    // catches infinity. The old mass stays in force.
    if (!(value > 0.0f) || !std::isfinite(value)) {
        log().Error("Rigidbody on \"" + gameObject().name() + "\": mass " + std::to_string(value) +
                    " is not positive; kept " + std::to_string(mass_));
        return;
    }
    mass_ = value;
}

void Rigidbody::freezeRotation(bool value) {
    freezeRotation_ = value;
}

void Rigidbody::AddForce(glm::vec3 force) {
    if (isKinematic_) return;
    if (btRigidBody* rb = Simulated(state_)) {
        // Bullet keeps the force through a pending rebuild and clears it after the step.
        rb->applyCentralForce(ToBt(force));
        rb->activate(true);
        return;
    }
    // Forces given before the body is simulated add up, so several calls count together.
    pendingForce_ += force;
}

void Rigidbody::AddImpulse(glm::vec3 impulse) {
    if (isKinematic_) return;
    btRigidBody* rb = Simulated(state_);
    // This tests the built state, since isKinematic_ has already been found false above. The two
    // differ between a switch to dynamic and the rebuild that follows it.
    if (rb != nullptr && !state_->kinematic) {
        rb->applyCentralImpulse(ToBt(impulse));
        rb->activate(true);
    } else if (rb != nullptr) {
        // Still kinematic inside Bullet until the next build: the same change of velocity,
        // delivered as a force over that first step.
        rb->applyCentralForce(ToBt(impulse / Time::kFixedDeltaTime));
    } else {
        // With no simulated body the impulse becomes a velocity change at once: an impulse of 10
        // on mass 2 adds 5. The fallback of 1 keeps the division valid.
        const float m = mass_ > 0.0f ? mass_ : 1.0f;
        velocity_ += impulse / m;
    }
}

void Rigidbody::VisitFields(FieldVisitor& v) {
    v("mass", mass_);
    v("useGravity", useGravity_);
    v("isKinematic", isKinematic_);
    v("freezeRotation", freezeRotation_);
    // During simulation the fields lag behind Bullet, so they are refreshed before the visitor
    // sees them.
    velocity_ = velocity();
    angularVelocity_ = angularVelocity();
    v.State("velocity", velocity_);
    v.State("angularVelocity", angularVelocity_);
}

void Rigidbody::OnEnable() {
    if (BulletPhysics* p = ServiceOf(*this)) p->BodyLive(*this, true);
}

void Rigidbody::OnDisable() {
    if (BulletPhysics* p = ServiceOf(*this)) p->BodyLive(*this, false);
}

void Rigidbody::OnDestroy() {
    if (state_ != nullptr) state_->physics->BodyDestroyed(*this);
}

// ---- Collider --------------------------------------------------------------------------------

Collider::~Collider() {
    if (state_ != nullptr) state_->physics->ColliderDestroyed(*this);
}

void Collider::isTrigger(bool value) {
    isTrigger_ = value;
    ShapeChanged();
}

void Collider::center(glm::vec3 value) {
    center_ = value;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // A live collider answers from the body the service assigned it, with null for a static one.
    // Otherwise the hierarchy is searched.
    if (state_ != nullptr && state_->live)
        return state_->home != nullptr ? state_->home->rigidbody : nullptr;
    return gameObject().GetComponentInParent<Rigidbody>();
}

void Collider::ShapeChanged() {
    if (state_ == nullptr || !state_->live) return;
    BulletPhysics& p = *state_->physics;
    // A collider with a home is built as part of that body, so the body is marked. One without a
    // home is marked alone.
    if (state_->home != nullptr) {
        p.MarkDirty(*state_->home);
    } else {
        p.MarkStaticDirty(*state_);
    }
}

void Collider::VisitFields(FieldVisitor& v) {
    v("center", center_);
    v("isTrigger", isTrigger_);
}

void Collider::OnEnable() {
    if (BulletPhysics* p = ServiceOf(*this)) p->ColliderLive(*this, true);
}

void Collider::OnDisable() {
    if (BulletPhysics* p = ServiceOf(*this)) p->ColliderLive(*this, false);
}

void Collider::OnDestroy() {
    if (state_ != nullptr) state_->physics->ColliderDestroyed(*this);
}

void BoxCollider::size(glm::vec3 value) {
    size_ = value;
    ShapeChanged();
}

void BoxCollider::VisitFields(FieldVisitor& v) {
    // The shared fields are visited first, giving the order center, isTrigger, size.
    Collider::VisitFields(v);
    v("size", size_);
}

void SphereCollider::radius(float value) {
    radius_ = value;
    ShapeChanged();
}

void SphereCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("radius", radius_);
}

void CapsuleCollider::radius(float value) {
    radius_ = value;
    ShapeChanged();
}

void CapsuleCollider::height(float value) {
    height_ = value;
    ShapeChanged();
}

void CapsuleCollider::direction(int value) {
    // The value is an axis index. A 3 is logged and leaves both the direction and the shape as
    // they were.
    if (value < 0 || value > 2) {
        log().Error("CapsuleCollider on \"" + gameObject().name() + "\": direction " +
                    std::to_string(value) + " is not 0, 1 or 2");
        return;
    }
    direction_ = value;
    ShapeChanged();
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    v("radius", radius_);
    v("height", height_);
    v("direction", direction_);
}

}  // namespace ss
