// The physics service's structure: which Bullet object stands for which collider and
// body, and rebuilding them when a collider, a body or a designer value changes.
#include "engine/bullet_physics.h"
#include "engine/frame_driver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/bullet_convert.h"

namespace ss {

using detail::BodyState;
using detail::ColliderState;
using detail::InfoOf;
using detail::PhysicsObject;
using detail::ShapeKey;

namespace {

// Turns enable, disable, destroy and settings events into queued rebuilds of Bullet objects.
// ColliderLive and BodyLive use FindHome and SetHome to decide whether a collider is static or
// part of a body, then queue what changed in dirtyBodies_ or dirtyStatics_. Flush empties both
// queues through RebuildBody and BuildStatic, which derive shapes, flags and filter bits again
// from the components. Removal from the world is immediate, while adding back waits for Flush. The
// states own the Bullet objects and the world holds raw pointers to them, so an object leaves the
// world before its shape is replaced or freed.
constexpr float kBoxMargin = 0.04f;
constexpr float kMinExtent = 1e-4f;

// Pairs only what can raise a contact: layers that touch, not two static colliders, not
// two parts of one body, and for solid pairs at least one simulated body.
class PairFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const PhysicsObject* a = InfoOf(p0);
        const PhysicsObject* b = InfoOf(p1);
        if (a == nullptr || b == nullptr) return false;
        // Both directions must agree. A body's group is the union of its colliders' layers, so a
        // pair can pass here although some of its parts do not touch.
        if ((a->group & b->mask) == 0 || (b->group & a->mask) == 0) return false;
        // A null body means static. After this test at least one side has a body, so the equality
        // below can only mean one shared body, not two statics.
        if (a->body == nullptr && b->body == nullptr) return false;
        if (a->body == b->body) return false;
        // A trigger pairs with kinematic bodies and static colliders too; the simulated-body rule
        // below is for solid pairs.
        if (a->trigger || b->trigger) return true;
        return (a->body != nullptr && !a->body->kinematic) ||
               (b->body != nullptr && !b->body->kinematic);
    }
};

// Bullet's world without its search for continuous-collision contacts while no body asks for
// continuous collision (the engine sets no body's motion threshold): the search predicts
// every moving body's next pose each step only to find none past a threshold of zero. What
// else it does, clearing the last step's predicted contacts and resetting every body's hit
// fraction, it still does.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Set through BulletPhysics::alwaysSearchContinuousContacts; true hands each step to Bullet's
    // own search whatever the thresholds are.
    bool alwaysSearch = false;

protected:
    void createPredictiveContacts(btScalar timeStep) override {
        if (alwaysSearch) {
            btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
            return;
        }
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            // One body with a threshold is enough to need the full search, which then covers the
            // whole world.
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0.0f) {
                btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
                return;
            }
        }
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
        }
    }
};

// Magnitudes per axis, so a mirrored node with a negative scale still gives shapes positive sizes.
glm::vec3 AbsScale(const Transform& node) {
    return glm::abs(node.lossyScale());
}

// Scale is left out because a Bullet pose should hold rotation and translation only; KeyOf reads
// the scale and BuildShape bakes it into the dimensions.
btTransform NodePose(const Transform& node) {
    return Pose(node.position(), node.rotation());
}

// The collider's own pose in the world: its node's pose moved by the scaled centre.
btTransform ColliderPose(const ColliderState& c) {
    // Reads centre and scale from c.built, so BuildShape must have run first. With centre (0, 1,
    // 0) and scale 2 the shape sits 2 units along the node's own Y axis.
    const Transform& node = c.collider->transform();
    const glm::vec3 offset = node.rotation() * (c.built.center * c.built.scale);
    return Pose(node.position() + offset, node.rotation());
}

}  // namespace

// Maps a child index from Bullet back to a collider. Without a compound the single solid is the
// whole shape, so the index is ignored; with one, solids and the compound's children share the
// same order. A body without colliders gives null.
ColliderState* BodyState::Resolve(int childIndex) const {
    if (solids.empty()) return nullptr;
    if (compound == nullptr) return solids.front();
    if (childIndex < 0 || static_cast<size_t>(childIndex) >= solids.size()) return nullptr;
    return solids[static_cast<size_t>(childIndex)];
}

// Writes both rows so the table stays symmetric. A layer out of range leaves it untouched, and a
// equal to b switches a layer's contact with itself.
void PhysicsSettings::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    if (ignore) {
        layerCollisionMasks[static_cast<size_t>(a)] &= ~LayerBit(b);
        layerCollisionMasks[static_cast<size_t>(b)] &= ~LayerBit(a);
    } else {
        layerCollisionMasks[static_cast<size_t>(a)] |= LayerBit(b);
        layerCollisionMasks[static_cast<size_t>(b)] |= LayerBit(a);
    }
}

bool PhysicsSettings::LayersTouch(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    // Reads a's row alone, which answers for both directions while the table is symmetric, as
    // IgnoreLayerCollision keeps it.
    return (layerCollisionMasks[static_cast<size_t>(a)] & LayerBit(b)) != 0;
}

GameObject& Collision::gameObject() const {
    return collider->gameObject();
}

// ---- the service -------------------------------------------------------------------------

BulletPhysics::BulletPhysics(World& world, const PhysicsSettings& settings)
    : world_(world), settings_(settings) {
    // The world keeps raw pointers to these four services. They are declared before dynamics_ in
    // the class, so they are destroyed after it.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                config_.get());
    filter_ = std::make_unique<PairFilter>();
    // With a callback set, Bullet asks it instead of doing its own group and mask test, so the
    // fields of PhysicsObject decide which pairs exist.
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    // Static colliders move only when their node does; the sync updates their bounds.
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->setGravity(ToBt(settings_.gravity));
    // Overlaps are pushed apart by position only: a soldier carried with gravity off would
    // otherwise keep the push-out as velocity and float away from its place.
    dynamics_->getSolverInfo().m_splitImpulse = 1;
    // Penetration is negative in Bullet, and contacts deeper than this threshold get the
    // position-only push. Zero includes shallow overlaps, not just deep ones.
    dynamics_->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
    touching_.reserve(256);
    wasTouching_.reserve(256);
    events_.reserve(64);
}

BulletPhysics::~BulletPhysics() {
    // Every object goes before the services, so this only guards against misuse.
    for (auto& c : colliders_) {
        // The state vectors are declared after dynamics_ and so are freed before it; the world
        // must let go of their objects here.
        if (c->object != nullptr && c->inWorld) dynamics_->removeCollisionObject(c->object.get());
        // A component that outlives the service then finds no state instead of a dangling link.
        if (c->collider != nullptr) ColliderState::Of(*c->collider) = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->rb != nullptr && b->inWorld) dynamics_->removeRigidBody(b->rb.get());
        if (b->rigidbody != nullptr) BodyState::Of(*b->rigidbody) = nullptr;
    }
}

void BulletPhysics::alwaysSearchContinuousContacts(bool value) {
    // The cast holds because the constructor always creates a DynamicsWorld here.
    static_cast<DynamicsWorld&>(*dynamics_).alwaysSearch = value;
}

void BulletPhysics::settings(const PhysicsSettings& value) {
    settings_ = value;
    settings_.maxStepsPerFrame = std::max(settings_.maxStepsPerFrame, 1);
    dynamics_->setGravity(ToBt(settings_.gravity));
    // Layer masks and gravity are copied into each object when it is built, so new settings reach
    // existing objects only through a rebuild.
    for (BodyState* b : liveBodies_) MarkDirty(*b);
    // A collider may already be queued. Building it twice is harmless, since BuildStatic removes
    // the object before adding it.
    for (ColliderState* c : statics_) dirtyStatics_.push_back(c);
    structureDirty_ = true;
    rayIndex_.Invalidate();
}

ColliderState& BulletPhysics::StateOf(Collider& collider) {
    if (ColliderState::Of(collider) == nullptr) {
        // Each state is allocated on its own so its address survives growth of colliders_; the
        // component link, the queues and Bullet's user pointer all hold that address.
        auto state = std::make_unique<ColliderState>();
        state->collider = &collider;
        state->physics = this;
        state->serial = nextSerial_++;
        ColliderState::Of(collider) = state.get();
        colliders_.push_back(std::move(state));
    }
    return *ColliderState::Of(collider);
}

BodyState& BulletPhysics::StateOf(Rigidbody& body) {
    if (BodyState::Of(body) == nullptr) {
        auto state = std::make_unique<BodyState>();
        state->rigidbody = &body;
        state->physics = this;
        BodyState::Of(body) = state.get();
        bodies_.push_back(std::move(state));
    }
    return *BodyState::Of(body);
}

BodyState* BulletPhysics::FindHome(Collider& collider) const {
    // Starts at the collider's own node and climbs to the root, so the nearest live body wins. A
    // disabled body is passed over, which lets an outer body or the static set take its colliders.
    for (Transform* node = &collider.transform(); node != nullptr; node = node->parent()) {
        for (const auto& component : node->gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody*>(component.get());
            if (rb == nullptr) continue;
            BodyState* state = BodyState::Of(*rb);
            if (state != nullptr && state->live) return state;
        }
    }
    return nullptr;
}

void BulletPhysics::MarkDirty(BodyState& body) {
    // The flag keeps a body in the queue once however many changes arrive; Flush clears it just
    // before rebuilding.
    if (!body.dirty) {
        body.dirty = true;
        dirtyBodies_.push_back(&body);
    }
    structureDirty_ = true;
}

void BulletPhysics::MarkStaticDirty(ColliderState& collider) {
    // No flag guards this queue, so duplicates can occur; Flush checks again that the collider is
    // live and static.
    dirtyStatics_.push_back(&collider);
    structureDirty_ = true;
}

// ---- colliders and bodies coming and going ---------------------------------------------

void BulletPhysics::ColliderLive(Collider& collider, bool live) {
    ColliderState& c = StateOf(collider);
    if (c.live == live) return;
    if (live) {
        // Must be set before SetHome, which stops short of joining a body or the static list while
        // the collider is not live.
        c.live = true;
        c.home = nullptr;
        SetHome(c, FindHome(collider));
        return;
    }
    Leave(c);
    // The collider is still live here, so leaving a body puts it briefly in the static lists; the
    // two erases below take it out again. A collider that was static already makes SetHome return
    // early, and then the erases and RemoveObject do the whole removal.
    SetHome(c, nullptr);
    std::erase(statics_, &c);
    std::erase(dirtyStatics_, &c);
    RemoveObject(c);
    c.live = false;
}

void BulletPhysics::ColliderDestroyed(Collider& collider) {
    if (ColliderState::Of(collider) == nullptr) return;
    // Takes the state out of its body, the static lists and the world while it still exists,
    // before its owner frees it below.
    ColliderLive(collider, false);
    ColliderState* c = ColliderState::Of(collider);
    ColliderState::Of(collider) = nullptr;
    std::erase_if(colliders_, [&](const auto& p) { return p.get() == c; });
}

void BulletPhysics::BodyLive(Rigidbody& rigidbody, bool live) {
    BodyState& b = StateOf(rigidbody);
    if (b.live == live) return;
    // Set before any Rehome, since FindHome reads it: colliders find this body when it goes live
    // and look past it when it goes away.
    b.live = live;
    if (live) {
        liveBodies_.push_back(&b);
        // Queued even if no collider joins, so a body without colliders is still built and
        // simulated.
        MarkDirty(b);
        // Colliders below that woke before this body belong to it now.
        scratchColliders_.clear();
        rigidbody.gameObject().GetComponentsInChildren(scratchColliders_);
        for (Collider* collider : scratchColliders_) {
            ColliderState* state = ColliderState::Of(*collider);
            // Colliders under a nested live body stay with that one, because FindHome stops at the
            // nearest.
            if (state != nullptr && state->live) Rehome(*state);
        }
        return;
    }
    // Comes first so the current velocities are saved in the component before the body goes idle.
    RemoveBody(b);
    // A force waits for the body's next step in the world: one still waiting when the body
    // leaves it is dropped, not carried into its next use (a pooled object's next life).
    if (b.rb != nullptr) b.rb->clearForces();
    BodyState::PendingForce(rigidbody) = glm::vec3(0.0f);
    std::erase(liveBodies_, &b);
    // Works on a copy because Rehome erases from b.colliders during the loop.
    scratchStates_.assign(b.colliders.begin(), b.colliders.end());
    for (ColliderState* c : scratchStates_) Rehome(*c);
}

void BulletPhysics::BodyDestroyed(Rigidbody& rigidbody) {
    if (BodyState::Of(rigidbody) == nullptr) return;
    BodyLive(rigidbody, false);
    BodyState* b = BodyState::Of(rigidbody);
    BodyState::Of(rigidbody) = nullptr;
    // Rehoming the colliders in BodyLive queues this body again, so its pointer must leave the
    // queue before the state is freed.
    std::erase(dirtyBodies_, b);
    std::erase_if(bodies_, [&](const auto& p) { return p.get() == b; });
}

void BulletPhysics::Rehome(ColliderState& c) {
    if (c.live) SetHome(c, FindHome(*c.collider));
}

void BulletPhysics::SetHome(ColliderState& c, BodyState* home) {
    // A static collider and one just going live both have a null home; presence in statics_ tells
    // them apart. Without this, a new static collider would match the early return and never be
    // queued.
    const bool member =
        c.home != nullptr || std::find(statics_.begin(), statics_.end(), &c) != statics_.end();
    if (member && c.home == home) return;
    if (c.home != nullptr) {
        std::erase(c.home->colliders, &c);
        // Bullet must not keep a shape that may go: the body comes back at the next flush.
        RemoveBody(*c.home);
        MarkDirty(*c.home);
    } else if (member) {
        std::erase(statics_, &c);
        std::erase(dirtyStatics_, &c);
    }
    // The collider was erased from its old body's list before RemoveBody ran, so that call missed
    // its own object and it is removed here.
    RemoveObject(c);
    c.home = home;
    // The pair filter reads body, so it follows home at once and not just at the next build.
    c.body = home;
    c.childIndex = -1;
    if (!c.live) return;
    if (home != nullptr) {
        home->colliders.push_back(&c);
        // The new body leaves the world too and returns at the next flush with a shape that
        // includes this collider.
        RemoveBody(*home);
        MarkDirty(*home);
    } else {
        statics_.push_back(&c);
        dirtyStatics_.push_back(&c);
        structureDirty_ = true;
    }
}

void BulletPhysics::Leave(ColliderState& c) {
    // A pair key holds one collider's serial in its upper 32 bits and the other's in the lower 32,
    // so both halves are compared.
    std::erase_if(wasTouching_, [&](const Pair& p) {
        return static_cast<uint32_t>(p.key >> 32) == c.serial ||
               static_cast<uint32_t>(p.key) == c.serial;
    });
}

// ---- building Bullet objects -------------------------------------------------------------

ShapeKey BulletPhysics::KeyOf(const Collider& collider) const {
    // Gathers what a build depends on, so comparing two keys tells whether a rebuild is needed.
    // Dimensions a shape does not use stay zero and cannot cause a false difference.
    ShapeKey key;
    key.shape = collider.shape();
    key.center = collider.center();
    key.trigger = collider.isTrigger();
    key.layer = collider.gameObject().layer();
    key.scale = AbsScale(collider.transform());
    switch (key.shape) {
        case Collider::Shape::Box:
            key.dims = static_cast<const BoxCollider&>(collider).size();
            break;
        case Collider::Shape::Sphere:
            key.dims = glm::vec3(static_cast<const SphereCollider&>(collider).radius(), 0, 0);
            break;
        case Collider::Shape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            key.dims = glm::vec3(capsule.radius(), capsule.height(),
                                 static_cast<float>(capsule.direction()));
            break;
        }
    }
    return key;
}

bool BulletPhysics::BuildShape(ColliderState& c) {
    // Replacing c.shape frees the old one, so the Bullet object using it must be out of the world
    // first; BuildStatic and RebuildBody both see to that.
    const ShapeKey key = KeyOf(*c.collider);
    if (c.shape != nullptr && key == c.built) return false;
    c.built = key;
    const glm::vec3 s = key.scale;
    const std::string& name = c.collider->gameObject().name();
    switch (key.shape) {
        case Collider::Shape::Box: {
            // Bullet wants half extents: size 2 at scale 3 gives 3. The floor keeps a zero size
            // from making a degenerate box.
            const glm::vec3 half = glm::max(glm::abs(key.dims) * s * 0.5f, glm::vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // A thin box keeps its true faces: the margin may not eat into it.
            const float smallest = std::min({half.x, half.y, half.z});
            // Half extents of 1 keep the 0.04 margin; a box 0.05 thick has a half extent of 0.025
            // and gets 0.0125.
            box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
            c.shape = std::move(box);
            break;
        }
        case Collider::Shape::Sphere: {
            // A sphere cannot stretch, so the largest axis scale counts: radius 0.5 at scale (1,
            // 2, 3) becomes 1.5.
            const float r = std::max(std::abs(key.dims.x) * std::max({s.x, s.y, s.z}), kMinExtent);
            c.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case Collider::Shape::Capsule: {
            int axis = static_cast<int>(key.dims.z);
            if (axis < 0 || axis > 2) {
                world_.log().Error("CapsuleCollider on \"" + name + "\": direction " +
                                   std::to_string(axis) + " is not 0, 1 or 2; using 1 (Y)");
                axis = 1;
            }
            // The two axes across the capsule: axis 1 gives 2 and 0. The larger of their scales
            // widens the radius, while the capsule's own axis scales the height.
            const int a1 = (axis + 1) % 3;
            const int a2 = (axis + 2) % 3;
            const float r = std::max(std::abs(key.dims.x) * std::max(s[a1], s[a2]), kMinExtent);
            // Bullet's length excludes the round caps: height 2 with radius 0.5 gives 1. A height
            // below twice the radius gives 0, which is a sphere.
            const float length = std::max(std::abs(key.dims.y) * s[axis] - 2.0f * r, 0.0f);
            if (axis == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, length);
            if (axis == 1) c.shape = std::make_unique<btCapsuleShape>(r, length);
            if (axis == 2) c.shape = std::make_unique<btCapsuleShapeZ>(r, length);
            break;
        }
    }
    return true;
}

LayerMask BulletPhysics::TouchMask(LayerMask layers) const {
    // Joins the rows of the given layers: for layers 1 and 3 the result is the union of masks 1
    // and 3.
    LayerMask mask = 0;
    for (int i = 0; i < kLayerCount; ++i) {
        if ((layers & LayerBit(i)) != 0)
            mask |= settings_.layerCollisionMasks[static_cast<size_t>(i)];
    }
    return mask;
}

void BulletPhysics::RemoveObject(ColliderState& c) {
    // The object itself is kept for reuse by the next build, and the inWorld check makes repeated
    // calls harmless.
    if (c.object != nullptr && c.inWorld) dynamics_->removeCollisionObject(c.object.get());
    c.inWorld = false;
    rayIndex_.Invalidate();
}

void BulletPhysics::BuildStatic(ColliderState& c) {
    RemoveObject(c);
    // Has to come before the flags, pose and filter bits below, which all read c.built.
    BuildShape(c);
    if (c.object == nullptr) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    // Cast to the base before it becomes a void pointer, because InfoOf casts it back to exactly
    // that type.
    o.setUserPointer(static_cast<PhysicsObject*>(&c));
    o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                        (c.built.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    o.setWorldTransform(ColliderPose(c));
    // These filter fields must be right before the object is added, since adding it can already
    // make Bullet look for pairs.
    c.trigger = c.built.trigger;
    c.group = LayerBit(c.built.layer);
    c.mask = TouchMask(c.group);
    c.body = nullptr;
    c.nodeMatrix = c.collider->transform().localToWorldMatrix();
    dynamics_->addCollisionObject(&o, static_cast<int>(c.group), static_cast<int>(c.mask));
    c.inWorld = true;
    rayIndex_.Invalidate();
}

void BulletPhysics::RemoveBody(BodyState& b) {
    if (b.rb != nullptr && b.inWorld) {
        // Saved only while the body is in the world, so a second removal cannot overwrite
        // velocities that code set on the component in between.
        BodyState::KeptVelocity(*b.rigidbody) = ToGlm(b.rb->getLinearVelocity());
        BodyState::KeptAngularVelocity(*b.rigidbody) = ToGlm(b.rb->getAngularVelocity());
        dynamics_->removeRigidBody(b.rb.get());
    }
    b.inWorld = false;
    for (ColliderState* c : b.colliders) RemoveObject(*c);
    rayIndex_.Invalidate();
}

void BulletPhysics::RebuildBody(BodyState& b) {
    // A collider re-parented by code may have left this body for another one, or none.
    scratchStates_.assign(b.colliders.begin(), b.colliders.end());
    for (ColliderState* c : scratchStates_) {
        BodyState* home = FindHome(*c->collider);
        // Moving a collider away queues this body again, so Flush rebuilds it once more, then
        // without strays.
        if (home != &b) SetHome(*c, home);
    }
    // Nothing of this body may be in the world while BuildShape frees old shapes; this also stores
    // the velocities restored below.
    RemoveBody(b);
    Rigidbody& r = *b.rigidbody;
    const Transform& node = r.transform();
    const btTransform pose = NodePose(node);

    // Solid colliders make the body's shape; a body of triggers only is a trigger itself.
    b.solids.clear();
    for (ColliderState* c : b.colliders) {
        BuildShape(*c);
        if (!c->built.trigger) b.solids.push_back(c);
    }
    b.trigger = b.solids.empty() && !b.colliders.empty();
    // The triggers then act as the body's own shape, so children, layers and Resolve work as for a
    // solid body.
    if (b.trigger) b.solids = b.colliders;

    for (ColliderState* c : b.colliders) {
        c->nodeMatrix = c->collider->transform().localToWorldMatrix();
        // The collider's pose as seen from the body: a body at (1, 0, 0) and a collider at (1, 2,
        // 0), both unrotated, give (0, 2, 0).
        c->offset = pose.inverse() * ColliderPose(*c);
        c->childIndex = -1;
    }

    btCollisionShape* shape = &emptyShape_;
    b.compound.reset();
    // The shape can serve directly only if its pose equals the body's, meaning same node and zero
    // centre; otherwise a compound is needed to carry the offset.
    if (b.solids.size() == 1 && &b.solids[0]->collider->transform() == &node &&
        b.solids[0]->built.center == glm::vec3(0.0f)) {
        shape = b.solids[0]->shape.get();
    } else if (!b.solids.empty()) {
        // The argument turns on the compound's bounding-box tree, used here from nine children up.
        b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8);
        for (size_t i = 0; i < b.solids.size(); ++i) {
            b.compound->addChildShape(b.solids[i]->offset, b.solids[i]->shape.get());
            // Must match the order of addChildShape, because Resolve uses Bullet's child index to
            // look into solids.
            b.solids[i]->childIndex = static_cast<int>(i);
        }
        shape = b.compound.get();
    }

    b.kinematic = r.isKinematic();
    b.gravity = r.useGravity();
    b.freeze = r.freezeRotation();
    // Stores the component's value as given, even when the body is built with the substitute of 1.
    b.mass = r.mass();
    float mass = r.mass();
    // Written as a negation so NaN fails as well; infinity is caught by the second test.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        world_.log().Error("Rigidbody on \"" + r.gameObject().name() + "\": mass " +
                           std::to_string(mass) + " is not positive; using 1");
        mass = 1.0f;
    }
    btVector3 inertia(0, 0, 0);
    // Bullet's empty shape cannot compute an inertia. It stays zero, which Bullet treats as no
    // response to torque.
    if (shape != &emptyShape_) shape->calculateLocalInertia(mass, inertia);

    if (b.rb == nullptr) {
        b.rb = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
        b.rb->setUserPointer(static_cast<PhysicsObject*>(&b));
    }
    btRigidBody& rb = *b.rb;
    rb.setCollisionShape(shape);
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb.setCollisionFlags(flags);
    // Keeps the world from overwriting the gravity set per body below when the body is added or
    // world gravity changes.
    rb.setFlags(BT_DISABLE_WORLD_GRAVITY);
    if (b.kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setActivationState(DISABLE_DEACTIVATION);
    } else {
        rb.setMassProps(mass, inertia);
        // Forced because the plain setter will not leave DISABLE_DEACTIVATION, which a body that
        // was kinematic before still has.
        rb.forceActivationState(ACTIVE_TAG);
        rb.setDeactivationTime(0);
    }
    rb.updateInertiaTensor();
    rb.setDamping(0.0f, 0.05f);
    rb.setAngularFactor(b.freeze ? 0.0f : 1.0f);
    rb.setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the difference between these two poses, so
    // both are set alike to keep a jump from counting as motion.
    rb.setInterpolationWorldTransform(pose);
    rb.setGravity(b.gravity ? ToBt(settings_.gravity) : btVector3(0, 0, 0));
    if (b.kinematic) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        rb.setLinearVelocity(ToBt(BodyState::KeptVelocity(r)));
        rb.setAngularVelocity(ToBt(b.freeze ? glm::vec3(0.0f) : BodyState::KeptAngularVelocity(r)));
        const glm::vec3 force = BodyState::PendingForce(r);
        if (force != glm::vec3(0.0f)) rb.applyCentralForce(ToBt(force));
    }
    rb.setInterpolationLinearVelocity(rb.getLinearVelocity());
    rb.setInterpolationAngularVelocity(rb.getAngularVelocity());
    // Cleared in both cases, so a force is not applied again by a later build and does not wait
    // out a kinematic spell.
    BodyState::PendingForce(r) = glm::vec3(0.0f);

    b.group = 0;
    // A body without colliders keeps group 0 and therefore pairs with nothing.
    for (ColliderState* c : b.solids) b.group |= LayerBit(c->built.layer);
    b.mask = TouchMask(b.group);
    b.placed = pose;
    b.nodeMatrix = node.localToWorldMatrix();
    dynamics_->addRigidBody(&rb, static_cast<int>(b.group), static_cast<int>(b.mask));
    b.inWorld = true;

    // Triggers riding on a solid body: their own objects, placed at the body every step.
    for (ColliderState* c : b.colliders) {
        c->trigger = c->built.trigger;
        c->body = &b;
        c->group = LayerBit(c->built.layer);
        c->mask = TouchMask(c->group);
        // Solid parts, and the triggers of a trigger-only body, are already in the body's shape;
        // an object of their own would report them twice.
        if (b.trigger || !c->built.trigger) continue;
        if (c->object == nullptr) c->object = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *c->object;
        o.setCollisionShape(c->shape.get());
        o.setUserPointer(static_cast<PhysicsObject*>(c));
        o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Bullet skips a pair when both objects are asleep, so the follower stays active to keep
        // meeting sleeping bodies.
        o.setActivationState(DISABLE_DEACTIVATION);
        o.setWorldTransform(pose * c->offset);
        dynamics_->addCollisionObject(&o, static_cast<int>(c->group), static_cast<int>(c->mask));
        c->inWorld = true;
    }
}

void BulletPhysics::Flush() {
    if (!structureDirty_) return;
    structureDirty_ = false;
    // Goes by index because RebuildBody may append to this queue through SetHome, which would
    // invalidate an iterator. Bodies come before statics since a collider that turns out to have
    // no body is queued as static here.
    for (size_t i = 0; i < dirtyBodies_.size(); ++i) {
        BodyState* b = dirtyBodies_[i];
        b->dirty = false;
        if (b->live) RebuildBody(*b);
    }
    dirtyBodies_.clear();
    for (ColliderState* c : dirtyStatics_) {
        // A queued collider may have gained a body since, and its shape then belongs to that
        // body's build.
        if (c->live && c->home == nullptr) BuildStatic(*c);
    }
    dirtyStatics_.clear();
}

// ---- installation --------------------------------------------------------------------------

void InstallPhysics(World& world, const PhysicsSettings& settings) {
    auto& physics = world.AddService<Physics>(std::make_unique<BulletPhysics>(world, settings));
    // The hook below captures this raw pointer, so it must not run once the service is gone.
    auto* bullet = static_cast<BulletPhysics*>(&physics);
    FrameDriver::AddStageHook(
        world, FrameStage::Physics, [bullet] { bullet->RunFrame(); }, &physics);
}

void RegisterPhysicsTypes(ComponentTypes& types) {
    types.Register<Rigidbody>("Rigidbody");
    types.Register<BoxCollider>("BoxCollider");
    types.Register<SphereCollider>("SphereCollider");
    types.Register<CapsuleCollider>("CapsuleCollider");
}

}  // namespace ss
