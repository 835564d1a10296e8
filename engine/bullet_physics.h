// The physics service on Bullet: the engine side of platform/physics.h.
//
// Every collider without a body is one static Bullet object. A body is one btRigidBody
// whose shape is its solid colliders (the collider's own shape when there is one, on the
// body's node, uncentred; a compound otherwise). A body made only of triggers is a
// no-response body of those triggers; a trigger on a body that also has solid colliders is
// its own kinematic "follower" object placed at the body each step. A multi-collider
// body pairs with others by the union of its colliders' layers; queries filter per
// collider.
//
// Rays are answered by a ray index of the layers rays ask for (physics_ray_index.h), which
// reads its poses from the Bullet objects; every change of a Bullet object tells it.
//
// Structure changes (enable, disable, new body) are only recorded when they happen and are
// applied before the next step or query, so game code can toggle colliders from inside a
// contact handler without touching Bullet mid-step.
#pragma once

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics_ray_index.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace ss {

class BulletPhysics;

namespace detail {

struct BodyState;

// What Bullet's user pointer names: enough to decide pair filtering without a lookup.
struct PhysicsObject {
    enum class Kind { Collider, Body } kind;
    LayerMask group = 0;        // the layers of this Bullet object
    LayerMask mask = 0;         // the layers it touches
    bool trigger = false;       // no contact response
    BodyState* body = nullptr;  // the owning body (itself for a body)
    explicit PhysicsObject(Kind k) : kind(k) {}
};

struct ShapeKey {
    Collider::Shape shape = Collider::Shape::Box;
    glm::vec3 dims{0.0f};  // box size, or (radius, height, direction)
    glm::vec3 center{0.0f};
    glm::vec3 scale{1.0f};
    bool trigger = false;
    int layer = 0;
    bool operator==(const ShapeKey&) const = default;
};

struct ColliderState : PhysicsObject {
    ColliderState() : PhysicsObject(Kind::Collider) {}
    // The collider's link to its state: null until the service first sees it.
    static ColliderState*& Of(Collider& c) { return c.state_; }
    static ColliderState* Of(const Collider& c) { return c.state_; }

    Collider* collider = nullptr;
    BulletPhysics* physics = nullptr;
    uint32_t serial = 0;        // never reused: names the collider in contact pairs
    bool live = false;          // enabled on an active object
    BodyState* home = nullptr;  // the body it belongs to; null when static
    ShapeKey built;
    std::unique_ptr<btCollisionShape> shape;
    // Static colliders and followers: their own Bullet object.
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    int childIndex = -1;         // position in the home body's compound, if any
    btTransform offset;          // pose relative to the home body (compound child, follower)
    glm::mat4 nodeMatrix{0.0f};  // the node's world matrix at the last sync
    uint32_t queryStamp = 0;     // the last overlap query that reported it
    int32_t rayEntry = -1;       // its place in the ray index, when there
};

struct BodyState : PhysicsObject {
    BodyState() : PhysicsObject(Kind::Body) { body = this; }
    // The body's link to its state: null until the service first sees it.
    static BodyState*& Of(Rigidbody& r) { return r.state_; }
    static BodyState* Of(const Rigidbody& r) { return r.state_; }
    // What the component keeps while it is not simulated: its velocities and the forces
    // added since; the next build starts from them.
    static glm::vec3& KeptVelocity(Rigidbody& r) { return r.velocity_; }
    static glm::vec3& KeptAngularVelocity(Rigidbody& r) { return r.angularVelocity_; }
    static glm::vec3& PendingForce(Rigidbody& r) { return r.pendingForce_; }

    Rigidbody* rigidbody = nullptr;
    BulletPhysics* physics = nullptr;
    bool live = false;
    bool dirty = false;  // queued to rebuild its shape or flags before the next step or query
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderState*> colliders;  // every collider homed here
    std::vector<ColliderState*> solids;     // the shape's children, in child order
    bool inWorld = false;
    // The values the Bullet body was last built with.
    bool kinematic = false;
    bool gravity = true;
    bool freeze = false;
    float mass = 1.0f;
    glm::mat4 nodeMatrix{0.0f};
    btTransform placed;  // where the sync last put the body
    ColliderState* Resolve(int childIndex) const;
};

// What a Bullet object stands for, or null for objects that are not ours (the query sphere).
inline PhysicsObject* InfoOf(const btCollisionObject* object) {
    return static_cast<PhysicsObject*>(object->getUserPointer());
}
inline PhysicsObject* InfoOf(const btBroadphaseProxy* proxy) {
    return InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}
// The collider behind a Bullet object and, for a compound, one of its children.
inline ColliderState* ResolvePart(const btCollisionObject* object, int childIndex) {
    PhysicsObject* info = InfoOf(object);
    if (info == nullptr) return nullptr;
    if (info->kind == PhysicsObject::Kind::Collider) return static_cast<ColliderState*>(info);
    return static_cast<BodyState*>(info)->Resolve(childIndex);
}

}  // namespace detail

class BulletPhysics final : public Physics {
public:
    BulletPhysics(World& world, const PhysicsSettings& settings);
    ~BulletPhysics() override;

    bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, LayerMask mask,
                 RaycastHit& hit, QueryTriggers triggers) override;
    size_t OverlapSphere(glm::vec3 center, float radius, LayerMask mask,
                         std::vector<Collider*>& out, QueryTriggers triggers) override;
    const PhysicsSettings& settings() const override { return settings_; }
    void settings(const PhysicsSettings& value) override;
    uint64_t stepCount() const override { return steps_; }

    // The frame's share of fixed steps (the Physics stage hook).
    void RunFrame();
    // One fixed step with its contact delivery.
    void Step();

    // ---- component plumbing --------------------------------------------------------
    void ColliderLive(Collider& collider, bool live);
    void ColliderDestroyed(Collider& collider);
    void BodyLive(Rigidbody& body, bool live);
    void BodyDestroyed(Rigidbody& body);
    void MarkDirty(detail::BodyState& body);
    void MarkStaticDirty(detail::ColliderState& collider);

    // Raw Bullet, for benchmarks that compare our layer with the bare library.
    btDiscreteDynamicsWorld& bulletWorld() { return *dynamics_; }
    // Applies pending structure changes now (queries and steps do this themselves).
    void Flush();
    // Off: rays walk Bullet's broadphase, as sphere overlaps do (benchmarks and the test
    // that holds the index to the broadphase's answers).
    void useRayIndex(bool value) { useRayIndex_ = value; }
    LayerMask rayIndexLayers() const { return rayIndex_.layers(); }
    // On: Bullet searches for continuous-collision contacts every step even while no body
    // asks for continuous collision, as it does on its own (the test that holds the step
    // to Bullet's own).
    void alwaysSearchContinuousContacts(bool value);

private:
    friend struct detail::ColliderState;
    struct Pair {
        uint64_t key;
        detail::ColliderState* a;
        detail::ColliderState* b;
        btVector3 point;
        btVector3 normalOnB;
        bool operator<(const Pair& o) const { return key < o.key; }
    };
    struct Event {
        Ref<Collider> a;
        Ref<Collider> b;
        bool trigger;
        glm::vec3 point;
        glm::vec3 normalOnB;  // from b toward a
    };

    detail::ColliderState& StateOf(Collider& collider);
    detail::BodyState& StateOf(Rigidbody& body);
    detail::BodyState* FindHome(Collider& collider) const;
    void Rehome(detail::ColliderState& c);
    void SetHome(detail::ColliderState& c, detail::BodyState* home);
    void Leave(detail::ColliderState& c);  // drops its contacts so a return begins anew

    void SyncFromNodes();
    void SyncBody(detail::BodyState& b);
    void SyncStatic(detail::ColliderState& c);
    void WriteBack();
    void PlaceFollowers(detail::BodyState& b);
    void GatherContacts();
    void Deliver();

    void RebuildBody(detail::BodyState& b);
    void RemoveBody(detail::BodyState& b);
    void BuildStatic(detail::ColliderState& c);
    void RemoveObject(detail::ColliderState& c);
    bool BuildShape(detail::ColliderState& c);  // true when the shape changed
    detail::ShapeKey KeyOf(const Collider& collider) const;
    void ApplyFilter(detail::PhysicsObject& o, btCollisionObject& object, int layerBits);
    LayerMask TouchMask(LayerMask layers) const;

    World& world_;
    PhysicsSettings settings_;
    uint64_t steps_ = 0;
    double accumulator_ = 0.0;
    uint32_t nextSerial_ = 1;
    uint32_t queryStamp_ = 0;
    bool structureDirty_ = false;
    bool useRayIndex_ = true;
    detail::RayIndex rayIndex_;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    btEmptyShape emptyShape_;

    std::vector<std::unique_ptr<detail::ColliderState>> colliders_;  // by creation
    std::vector<std::unique_ptr<detail::BodyState>> bodies_;
    std::vector<detail::ColliderState*> statics_;  // live static colliders
    std::vector<detail::BodyState*> liveBodies_;
    std::vector<detail::BodyState*> dirtyBodies_;
    std::vector<detail::ColliderState*> dirtyStatics_;
    std::vector<Pair> touching_;     // this step's touching pairs, sorted by key
    std::vector<Pair> wasTouching_;  // the previous step's
    std::vector<Event> events_;
    std::vector<Collider*> scratchColliders_;
    std::vector<detail::ColliderState*> scratchStates_;
    std::vector<detail::ColliderState*> movedStatics_;
};

// Installs the physics service and its stage hook; registers the component types.
void InstallPhysics(World& world, const PhysicsSettings& settings = {});
void RegisterPhysicsTypes(ComponentTypes& types);

}  // namespace ss
