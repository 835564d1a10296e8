// The game's view of 3D physics: rigid bodies, colliders, layers, queries and contacts.
//
// The service is `world.Service<Physics>()` (installed by the runtime). It steps the
// simulation in fixed steps of Time::kFixedDeltaTime (0.02 s) taken from scaled time,
// at most `PhysicsSettings::maxStepsPerFrame` per frame; whatever is left over after the
// cap is dropped, so a slow frame never snowballs.
//
// Bodies follow their nodes. Before each step every body and collider whose node was
// moved by code (a parent carrier, a tween, a teleport) is put where its node is now;
// after the step every non-kinematic body writes its simulated pose back to its node.
// A body with zero velocity and gravity off under a moving parent therefore stays where
// the parent carries it. Queries see poses as of the last step (or of the moment a
// collider was enabled), not moves made by code since then.
//
// Colliders belong to the nearest Rigidbody on their object or above it; a collider with
// none is static (a disabled Rigidbody counts as none). A collider's layer is its object's layer
// (0..31). Two colliders touch only when the layer collision matrix lets their layers touch, both
// are enabled and both objects are active in the hierarchy. Inactive objects and disabled colliders
// neither touch nor answer queries.
//
// Contacts (delivered after the step in which they began, once per begin, to every
// component of both objects, disabled ones too, and of both bodies' objects where those
// differ):
//   OnTriggerEnter(other)      one of the two is a trigger and at least one has a body;
//   OnCollisionEnter(contact)  neither is a trigger and at least one body is not kinematic.
// A contact that ends (the colliders part, one is disabled or its object deactivated)
// may begin again later and is delivered again.
//
// Overlaps are pushed apart by position, not velocity: a body with gravity off stays at
// rest after it is pushed out. Force is applied over the next step (velocity += force * step /
// mass); an impulse changes the velocity at once (velocity += impulse / mass).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"
#include "platform/scene.h"

namespace ss {

inline constexpr int kLayerCount = 32;

// A set of physics layers: bit i stands for layer i.
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask LayerBit(int layer) {
    return LayerMask{1} << layer;
}

// Project-wide physics settings, filled by the content loader from the scene file.
struct PhysicsSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    // Whether ray casts and sphere overlaps report trigger colliders.
    bool queriesHitTriggers = true;
    // Fixed steps taken at most in one frame.
    int maxStepsPerFrame = 8;
    // Row i: the layers that layer i touches. Kept symmetric by the methods below.
    std::array<LayerMask, kLayerCount> layerCollisionMasks = AllTouch();

    // Layers outside 0..31 are ignored (the loader reports them).
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool LayersTouch(int a, int b) const;

private:
    static std::array<LayerMask, kLayerCount> AllTouch() {
        std::array<LayerMask, kLayerCount> all{};
        all.fill(kAllLayers);
        return all;
    }
};

class Rigidbody;
class Collider;

// One physical contact as seen by one of its two objects.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's body; null for a static one
    glm::vec3 point{0.0f};             // a contact point in world space
    glm::vec3 normal{0.0f};            // world-space contact normal, pointing toward the receiver
    glm::vec3 relativeVelocity{0.0f};  // the other's velocity minus the receiver's

    GameObject& gameObject() const;  // the other collider's object
};

// The closest hit of a ray cast.
struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, or null
    // The hit "body node": the node of the collider's body, or the collider's own node.
    Transform* transform = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// Whether one query reports triggers; UseSettings follows PhysicsSettings.
enum class QueryTriggers { UseSettings, Ignore, Collide };

class Physics {
public:
    virtual ~Physics() = default;

    // The closest collider on a layer in `mask` that the ray from origin along direction
    // (normalised here) meets within maxDistance. False, and `hit` untouched, on a miss or
    // a zero direction. Colliders that contain the origin are not hit.
    virtual bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, LayerMask mask,
                         RaycastHit& hit, QueryTriggers triggers = QueryTriggers::UseSettings) = 0;
    // Clears `out`, then adds every collider on a layer in `mask` that touches the sphere
    // or lies inside it, each once. Returns how many.
    virtual size_t OverlapSphere(glm::vec3 center, float radius, LayerMask mask,
                                 std::vector<Collider*>& out,
                                 QueryTriggers triggers = QueryTriggers::UseSettings) = 0;

    virtual const PhysicsSettings& settings() const = 0;
    // Takes effect at once for every body and collider.
    virtual void settings(const PhysicsSettings& value) = 0;

    // Fixed steps taken since the world began (tests and tools).
    virtual uint64_t stepCount() const = 0;
};

// The physics service's own state of a body and of a collider; the service reaches the
// components' private parts through them.
namespace detail {
struct BodyState;
struct ColliderState;
}  // namespace detail

// A simulated body. Its colliders are the colliders on its object and below it that have
// no nearer Rigidbody.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    // Linear velocity in metres per second (world space).
    glm::vec3 velocity() const;
    void velocity(glm::vec3 value);
    // Angular velocity in radians per second (world space).
    glm::vec3 angularVelocity() const;
    void angularVelocity(glm::vec3 value);
    bool useGravity() const { return useGravity_; }
    void useGravity(bool value);
    // A kinematic body is moved only by its node; it is not pushed, pulled or dropped.
    bool isKinematic() const { return isKinematic_; }
    void isKinematic(bool value);
    // Kilograms; values of zero or less are refused with an error.
    float mass() const { return mass_; }
    void mass(float value);
    // Keeps the body from turning in contacts (its node may still be turned by code).
    bool freezeRotation() const { return freezeRotation_; }
    void freezeRotation(bool value);

    // Applied over the next step: velocity += force * step / mass.
    void AddForce(glm::vec3 force);
    // At once: velocity += impulse / mass.
    void AddImpulse(glm::vec3 impulse);

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct detail::BodyState;
    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool freezeRotation_ = false;
    glm::vec3 velocity_{0.0f};            // used while the body is not simulated
    glm::vec3 angularVelocity_{0.0f};     // likewise
    glm::vec3 pendingForce_{0.0f};        // forces added while not simulated
    detail::BodyState* state_ = nullptr;  // owned by the physics service
};

// The base of every collider. Component::enabled() is the collider's enabled flag.
class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule };

    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void isTrigger(bool value);
    // Shape centre in the node's own space.
    glm::vec3 center() const { return center_; }
    void center(glm::vec3 value);

    // The body this collider belongs to, or null when it is static.
    Rigidbody* attachedRigidbody() const;
    bool CompareTag(std::string_view tag) const { return gameObject().CompareTag(tag); }

    virtual Shape shape() const = 0;

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Subclasses call this when a shape value changes.
    void ShapeChanged();

private:
    friend struct detail::ColliderState;
    glm::vec3 center_{0.0f};
    bool isTrigger_ = false;
    detail::ColliderState* state_ = nullptr;  // owned by the physics service
};

class BoxCollider final : public Collider {
public:
    // Full edge lengths in the node's own space.
    glm::vec3 size() const { return size_; }
    void size(glm::vec3 value);
    Shape shape() const override { return Shape::Box; }
    void VisitFields(FieldVisitor& v) override;

private:
    glm::vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void radius(float value);
    Shape shape() const override { return Shape::Sphere; }
    void VisitFields(FieldVisitor& v) override;

private:
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    float radius() const { return radius_; }
    void radius(float value);
    // End to end, caps included; never shorter than the two caps.
    float height() const { return height_; }
    void height(float value);
    // The long axis in the node's own space: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return direction_; }
    void direction(int value);
    Shape shape() const override { return Shape::Capsule; }
    void VisitFields(FieldVisitor& v) override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace ss
