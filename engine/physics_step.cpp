// The fixed step: nodes into bodies, Bullet's step, bodies back into nodes, then the
// contacts that began, delivered once the simulation is no longer running.
#include <algorithm>
#include <cmath>

#include "engine/bullet_convert.h"
#include "engine/bullet_physics.h"

namespace ss {

using detail::BodyState;
using detail::ColliderState;
using detail::ResolvePart;

namespace {

// A new contact counts from this separation on (Bullet keeps a pair's points a little
// beyond touching; an existing contact lasts as long as Bullet keeps any point).
constexpr btScalar kContactSlop = 0.01f;

// Bullet keeps a rotation as a matrix: a step that leaves a body unturned still rebuilds the
// matrix from a quaternion read off it, a few rounding units away. That is no turn; writing
// it back would move a carried body's node by rounding every step.
constexpr btScalar kBasisRounding = 1e-6f;

bool SameBasis(const btMatrix3x3& a, const btMatrix3x3& b) {
    for (int row = 0; row < 3; ++row) {
        const btVector3 d = (a[row] - b[row]).absolute();
        if (d.x() > kBasisRounding || d.y() > kBasisRounding || d.z() > kBasisRounding)
            return false;
    }
    return true;
}

// True when two poses differ by no more than rounding. SyncBody uses it to see whether a child
// collider shifted against its body, WriteBack to see whether a step really moved one.
bool SamePose(const btTransform& a, const btTransform& b) {
    // The length is squared, so 1e-12 stands for a distance of one millionth of a unit.
    if ((a.getOrigin() - b.getOrigin()).length2() >= 1e-12f) return false;
    // The bases first: they are at hand, the quaternions are read off them.
    return SameBasis(a.getBasis(), b.getBasis()) ||
           std::abs(a.getRotation().dot(b.getRotation())) > 1.0f - 1e-7f;
}

// The same key whichever way round Bullet reports the pair: serials 7 and 3 both give (7 << 32) |
// 3. Keys stay distinct only while serials fit in 32 bits.
uint64_t PairKey(const ColliderState& a, const ColliderState& b) {
    const uint64_t lo = std::min(a.serial, b.serial);
    const uint64_t hi = std::max(a.serial, b.serial);
    return (hi << 32) | lo;
}

// A collider with no body counts as standing still.
glm::vec3 VelocityOf(const ColliderState& c) {
    return c.home != nullptr ? c.home->rigidbody->velocity() : glm::vec3(0.0f);
}

}  // namespace

void BulletPhysics::RunFrame() {
    const float delta = world_.time().deltaTime();
    if (delta <= 0.0f) return;
    constexpr double kStep = Time::kFixedDeltaTime;
    accumulator_ += delta;
    int taken = 0;
    // The 1e-6 lets a step run when summed frame times fall a rounding error short of it. With a
    // cap of 3 and time for 5.4 steps, three run here, and the fmod below turns the remaining 2.4
    // steps into 0.4.
    while (accumulator_ + 1e-6 >= kStep && taken < settings_.maxStepsPerFrame) {
        accumulator_ -= kStep;
        Step();
        ++taken;
    }
    // What the cap left over is dropped: catching up later would only make the next
    // frame slower still.
    if (accumulator_ + 1e-6 >= kStep) accumulator_ = std::fmod(accumulator_, kStep);
    // A step taken inside that tolerance leaves a tiny negative remainder.
    accumulator_ = std::max(accumulator_, 0.0);
}

void BulletPhysics::Step() {
    SyncFromNodes();
    // With zero substeps allowed, Bullet advances by exactly the time given, once, and does no
    // accumulating or interpolating of its own; RunFrame has done the accumulating.
    dynamics_->stepSimulation(Time::kFixedDeltaTime, 0, Time::kFixedDeltaTime);
    ++steps_;
    WriteBack();
    // Flagged before Deliver, so a ray cast from a contact handler makes the index read the poses
    // of this step.
    rayIndex_.BodiesMoved();
    GatherContacts();
    Deliver();
}

// ---- nodes into bodies --------------------------------------------------------------------

void BulletPhysics::SyncFromNodes() {
    Flush();
    for (BodyState* b : liveBodies_) {
        if (!b->dirty) SyncBody(*b);
    }
    movedStatics_.clear();
    for (ColliderState* c : statics_) SyncStatic(*c);
    // A static collider that moved may now hang under a body (re-parented by code).
    for (ColliderState* c : movedStatics_) {
        if (BodyState* home = FindHome(*c->collider)) SetHome(*c, home);
    }
    // The passes above may have marked bodies and static colliders dirty, so flush again before
    // Bullet steps.
    Flush();
}

// Ends in one of three ways: nothing changed, the body is marked dirty for a rebuild, or it is
// moved in place. Differences that the built shape or body cannot absorb take the rebuild.
void BulletPhysics::SyncBody(BodyState& b) {
    const Rigidbody& r = *b.rigidbody;
    if (r.isKinematic() != b.kinematic || r.useGravity() != b.gravity ||
        r.freezeRotation() != b.freeze || r.mass() != b.mass) {
        MarkDirty(b);
        return;
    }
    const Transform& node = r.transform();
    const glm::mat4& m = node.localToWorldMatrix();
    // WriteBack stores the node's matrix after writing it, so a difference here means something
    // other than the simulation moved the node.
    const bool moved = m != b.nodeMatrix;
    for (ColliderState* c : b.colliders) {
        const Collider& col = *c->collider;
        const detail::ShapeKey& k = c->built;
        if (col.isTrigger() != k.trigger || col.center() != k.center ||
            col.gameObject().layer() != k.layer) {
            MarkDirty(b);
            return;
        }
        const glm::mat4& cm = col.transform().localToWorldMatrix();
        // WriteBack refreshes the body's matrix but not its colliders', so after a simulated move
        // each collider goes through the checks below once. A child carried along passes them,
        // since its offset from the body is unchanged.
        if (cm == c->nodeMatrix) continue;
        if (&col.transform() != &node) {
            // A collider on a child node: rebuild only if it moved against the body.
            const btTransform offset =
                Pose(node.position(), node.rotation()).inverse() *
                Pose(col.transform().position(), col.transform().rotation()) *
                btTransform(btQuaternion::getIdentity(), ToBt(k.center * k.scale));
            if (!SamePose(offset, c->offset)) {
                MarkDirty(b);
                return;
            }
        }
        // Sizes are compared without sign: mirroring an axis from 2 to -2 needs no rebuild.
        if (glm::abs(col.transform().lossyScale()) != k.scale) {
            MarkDirty(b);
            return;
        }
        c->nodeMatrix = cm;
    }
    if (!moved) return;
    // Moved by code: the body goes where its node is.
    const btTransform pose = Pose(node.position(), node.rotation());
    btRigidBody& rb = *b.rb;
    rb.setWorldTransform(pose);
    // Bullet derives a kinematic body's velocity from the gap between its interpolation transform
    // and its new pose, so that transform is left behind for it. Any other body is teleported
    // without such a gap, and woken, since a sleeping one would not respond to its new place.
    if (!b.kinematic) {
        rb.setInterpolationWorldTransform(pose);
        rb.activate(true);
    }
    // The node already has this pose; recording it keeps WriteBack from writing it back unless the
    // step changes it.
    b.placed = pose;
    b.nodeMatrix = m;
    PlaceFollowers(b);
}

void BulletPhysics::SyncStatic(ColliderState& c) {
    const Collider& col = *c.collider;
    const detail::ShapeKey& k = c.built;
    const bool shapeChanged = col.isTrigger() != k.trigger || col.center() != k.center ||
                              col.gameObject().layer() != k.layer;
    const glm::mat4& m = col.transform().localToWorldMatrix();
    if (!shapeChanged && m == c.nodeMatrix) return;
    // A new shape, layer or scale needs a rebuild; a plain move or turn is handled in place below.
    // Both are listed in movedStatics_, so SyncFromNodes looks for a new home either way.
    if (shapeChanged || glm::abs(col.transform().lossyScale()) != k.scale) {
        dirtyStatics_.push_back(&c);
        movedStatics_.push_back(&c);
        structureDirty_ = true;
        return;
    }
    // The centre is scaled, then turned with the node: centre (0, 1, 0) at scale 2, turned 90
    // degrees about x, lies at (0, 0, 2) from the node.
    const glm::vec3 offset = col.transform().rotation() * (k.center * k.scale);
    c.object->setWorldTransform(
        Pose(col.transform().position() + offset, col.transform().rotation()));
    // Setting the transform does not move the object's box in the broadphase; without this,
    // queries before the next step would look in the old place.
    dynamics_->updateSingleAabb(c.object.get());
    rayIndex_.StaticMoved(c);
    c.nodeMatrix = m;
    movedStatics_.push_back(&c);
}

void BulletPhysics::PlaceFollowers(BodyState& b) {
    if (b.trigger) return;
    const btTransform& pose = b.rb->getWorldTransform();
    for (ColliderState* c : b.colliders) {
        // Only colliders with an object of their own need placing. A body at z = 5, unturned, puts
        // an offset of (0, 1, 0) at (0, 1, 5).
        if (c->object != nullptr && c->inWorld) c->object->setWorldTransform(pose * c->offset);
    }
}

// ---- bodies into nodes --------------------------------------------------------------------

void BulletPhysics::WriteBack() {
    for (BodyState* b : liveBodies_) {
        if (b->kinematic || !b->inWorld || !b->rb->isActive()) continue;
        const btTransform& t = b->rb->getWorldTransform();
        // Compared with the last pose written, which stays as it is when a change is skipped, so
        // slow drift adds up until it is large enough to write.
        if (SamePose(t, b->placed)) continue;
        Transform& node = b->rigidbody->transform();
        node.SetPositionAndRotation(ToGlm(t.getOrigin()), ToGlm(t.getRotation()));
        b->placed = t;
        b->nodeMatrix = node.localToWorldMatrix();
        PlaceFollowers(*b);
    }
}

// ---- contacts -------------------------------------------------------------------------------

void BulletPhysics::GatherContacts() {
    touching_.clear();
    const int count = dispatcher_->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        // Distance is negative when shapes overlap, so the smallest is the deepest: -0.03 wins
        // over 0.005.
        int deepest = 0;
        for (int p = 1; p < points; ++p) {
            if (m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance())
                deepest = p;
        }
        const btManifoldPoint& pt = m->getContactPoint(deepest);
        ColliderState* a = ResolvePart(m->getBody0(), pt.m_index0);
        ColliderState* b = ResolvePart(m->getBody1(), pt.m_index1);
        if (a == nullptr || b == nullptr || a == b || !a->live || !b->live) continue;
        // Colliders of one body do not touch each other. Two without a body pass here and are
        // dropped by the next test but one.
        if (a->home == b->home && a->home != nullptr) continue;
        if (!settings_.LayersTouch(a->built.layer, b->built.layer)) continue;
        const bool trigger = a->built.trigger || b->built.trigger;
        // A trigger needs a body on either side, kinematic or not; a solid contact needs one that
        // is not kinematic. So a kinematic body against a static wall reports nothing, but
        // entering a static trigger it does.
        if (trigger ? (a->home == nullptr && b->home == nullptr)
                    : !((a->home != nullptr && !a->home->kinematic) ||
                        (b->home != nullptr && !b->home->kinematic))) {
            continue;
        }
        const uint64_t key = PairKey(*a, *b);
        if (pt.getDistance() > kContactSlop) {
            // Near but not touching: only a contact that already began lasts like this.
            const Pair probe{key, nullptr, nullptr, {}, {}};
            // The search relies on wasTouching_ being sorted, as the swap below leaves it. A gap
            // of 0.015 keeps an old contact alive but cannot begin one.
            if (!std::binary_search(wasTouching_.begin(), wasTouching_.end(), probe)) continue;
        }
        touching_.push_back({key, a, b, pt.getPositionWorldOnB(), pt.m_normalWorldOnB});
    }
    // One pair can come from several manifolds; sorting brings its entries together so that one
    // remains.
    std::sort(touching_.begin(), touching_.end());
    touching_.erase(std::unique(touching_.begin(), touching_.end(),
                                [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                    touching_.end());

    events_.clear();
    // Both lists are in key order, so one walk finds the new pairs: 3, 5, 9 before and 5, 7 now
    // give an event for 7 alone.
    auto was = wasTouching_.begin();
    for (const Pair& p : touching_) {
        while (was != wasTouching_.end() && was->key < p.key) ++was;
        if (was != wasTouching_.end() && was->key == p.key) continue;
        events_.push_back({Ref<Collider>(p.a->collider), Ref<Collider>(p.b->collider),
                           p.a->built.trigger || p.b->built.trigger, ToGlm(p.point),
                           ToGlm(p.normalOnB)});
    }
    std::swap(touching_, wasTouching_);
}

namespace {

// Every component of the object hears it; a handler may add, remove or deactivate.
template <class Call>
void Broadcast(GameObject& object, Call&& call) {
    Ref<GameObject> alive(&object);
    for (size_t i = 0; alive.Get() != nullptr && object.activeInHierarchy(); ++i) {
        // Fetched anew each turn, because a handler may have changed the list.
        const auto components = object.components();
        if (i >= components.size()) break;
        call(*components[i]);
    }
}

template <class Call>
void DeliverToSide(Collider& receiver, Call&& call) {
    GameObject& own = receiver.gameObject();
    Rigidbody* body = receiver.attachedRigidbody();
    GameObject* bodyObject = body != nullptr ? &body->gameObject() : nullptr;
    // Taken before the first broadcast, whose handlers may destroy the body's object.
    Ref<GameObject> bodyRef(bodyObject);
    if (own.activeInHierarchy()) Broadcast(own, call);
    if (bodyObject != nullptr && bodyObject != &own && bodyRef.Get() != nullptr &&
        bodyObject->activeInHierarchy()) {
        Broadcast(*bodyObject, call);
    }
}

}  // namespace

void BulletPhysics::Deliver() {
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i];
        for (int side = 0; side < 2; ++side) {
            // Looked up again for each side, since handlers on the first may have destroyed either
            // collider.
            Collider* self = (side == 0 ? e.a : e.b).Get();
            Collider* other = (side == 0 ? e.b : e.a).Get();
            if (self == nullptr || other == nullptr) continue;
            if (e.trigger) {
                DeliverToSide(*self, [&](Component& c) {
                    if (Collider* o = (side == 0 ? e.b : e.a).Get())
                        ComponentHooks::TriggerEnter(c, *o);
                });
                continue;
            }
            Collision contact;
            contact.collider = other;
            contact.rigidbody = other->attachedRigidbody();
            contact.point = e.point;
            // Bullet's normal points from b towards a, so flipping it for b makes it point at the
            // receiver on both sides.
            contact.normal = side == 0 ? e.normalOnB : -e.normalOnB;
            const ColliderState* selfState = ColliderState::Of(*self);
            const ColliderState* otherState = ColliderState::Of(*other);
            const glm::vec3 vSelf = selfState != nullptr ? VelocityOf(*selfState) : glm::vec3(0);
            const glm::vec3 vOther = otherState != nullptr ? VelocityOf(*otherState) : glm::vec3(0);
            // The other's velocity as seen from the receiver: 5 for self and -2 for the other
            // along one axis give -7.
            contact.relativeVelocity = vOther - vSelf;
            DeliverToSide(*self, [&](Component& c) {
                // The contact holds a plain pointer to the other collider, so its life is checked
                // before each component is called.
                if ((side == 0 ? e.b : e.a).Get() != nullptr)
                    ComponentHooks::CollisionEnter(c, contact);
            });
        }
    }
}

}  // namespace ss
