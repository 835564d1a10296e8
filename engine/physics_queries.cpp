// Ray casts and sphere overlaps. Rays go to the ray index (physics_ray_index.h) unless it is
// switched off; then, as sphere overlaps always do, they walk Bullet's broadphase, filtered
// by the Bullet object's layers and then per collider, since one body may hold colliders on
// several layers.
#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/bullet_convert.h"
#include "engine/bullet_physics.h"
#include "engine/physics_ray_shapes.h"

namespace ss {

using detail::ColliderState;
using detail::HasClosedFormRayTest;
using detail::InfoOf;
using detail::PhysicsObject;
using detail::RayHitsShape;
using detail::RaySegment;
using detail::ResolvePart;

namespace {

// Ray lengths beyond this are cut: Bullet needs a finite end point.
constexpr float kLongestRay = 1.0e5f;
// A collider this close to the sphere counts as touching it (float rounding).
constexpr btScalar kTouchTolerance = 1.0e-4f;

// Finds the nearest collider along a ray, or the colliders touching a sphere. Both queries refuse
// unusable input, call Flush, and then search with the layer mask and the trigger choice. A ray
// search yields a fraction of the ray's length, which Raycast turns into distance and point. A
// sphere search measures the distance to each candidate part and uses a per-query stamp to report
// a collider once. ResolvePart links the two levels, turning a Bullet object and part index into a
// collider.
bool Admits(const PhysicsObject& info, LayerMask mask, bool triggers) {
    return (info.group & mask) != 0 && (triggers || !info.trigger);
}

// Layer and trigger flag come from the built values rather than the component's fields, so the
// filter matches the shapes Bullet currently holds.
bool Admits(const ColliderState& c, LayerMask mask, bool triggers) {
    return c.live && (LayerBit(c.built.layer) & mask) != 0 && (triggers || !c.built.trigger);
}

// Keeps the closest admitted hit, whether Bullet's own ray test or RayWalk's closed-form test
// reports it. The closest fraction starts at 1, the ray's end, and shrinks with accepted hits.
class ClosestRay final : public btCollisionWorld::RayResultCallback {
public:
    ClosestRay(LayerMask mask, bool triggers) : mask_(mask), triggers_(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const PhysicsObject* info = InfoOf(object);
        return info != nullptr && Admits(*info, mask_, triggers_);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child's index in the triangle field. Without shape
        // info the object is one whole shape, marked by -1.
        const int part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = ResolvePart(r.m_collisionObject, part);
        // Returning the fraction unchanged keeps the ray at its present length, so a refused part
        // in front does not hide an admitted one behind it.
        if (c == nullptr || !Admits(*c, mask_, triggers_)) return m_closestHitFraction;
        // The new fraction is not compared with the old one here, so callers must report only
        // nearer hits.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    bool Admitted(const ColliderState& c) const { return Admits(c, mask_, triggers_); }

    ColliderState* hit = nullptr;
    btVector3 normal{0, 0, 0};

private:
    LayerMask mask_;
    bool triggers_;
};

// Walks the broadphase along the ray. Boxes, spheres and capsules, alone or as the parts of
// a body, take the closed-form tests of physics_ray_shapes.h; any other shape takes Bullet's
// GJK ray cast, which (unlike the default sub-simplex cast) still hits a target a hair in
// front of the origin.
class RayWalk final : public btBroadphaseRayCallback {
public:
    RayWalk(const btVector3& from, const btVector3& to, LayerMask mask, bool triggers)
        : closest(mask, triggers), ray_{from, to} {
        closest.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        // The end points must differ, or there is no direction to normalize.
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // The broadphase uses these inverses and signs to test the ray against bounding boxes.
            // A zero component gets a huge number in place of a division by zero.
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1u : 0u;
        }
        // As dir has length 1, this is the ray's length: from (0, 0, 0) to (0, 0, 10) it is 10.
        m_lambda_max = dir.dot(to - from);
        fromPose_.setIdentity();
        fromPose_.setOrigin(from);
        toPose_.setIdentity();
        toPose_.setOrigin(to);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Returning true lets the walk go on to the next object.
        if (!closest.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape& shape = *object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (HasClosedFormRayTest(shape)) {
            Test(*object, -1, shape, pose);
        } else if (shape.isCompound() && PartsHaveClosedForms(shape)) {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                // A child's transform is relative to the body, so the two are multiplied to pose
                // it in the world. The index i lets ResolvePart find the collider that owns the
                // part.
                Test(*object, i, *compound.getChildShape(i), pose * compound.getChildTransform(i));
            }
        } else {
            btCollisionWorld::rayTestSingle(fromPose_, toPose_, object, &shape, pose, closest);
        }
        return true;
    }

    ClosestRay closest;

private:
    // One part without a closed form sends the whole compound to Bullet's test. The cast is
    // unchecked, so the caller must have tested isCompound first.
    static bool PartsHaveClosedForms(const btCollisionShape& shape) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            if (!HasClosedFormRayTest(*compound.getChildShape(i))) return false;
        }
        return true;
    }

    void Test(btCollisionObject& object, int part, const btCollisionShape& shape,
              const btTransform& pose) {
        const ColliderState* c = ResolvePart(&object, part);
        if (c == nullptr || !closest.Admitted(*c)) return;
        // Starts from the closest fraction so far. After a hit it holds that hit's fraction, which
        // is passed on below.
        btScalar fraction = closest.m_closestHitFraction;
        btVector3 normal;
        if (!RayHitsShape(ray_, shape, pose, fraction, normal)) return;
        // The part index goes in the field addSingleResult reads back. The result only points at
        // info, so info has to live until that call returns.
        btCollisionWorld::LocalShapeInfo info{-1, part};
        btCollisionWorld::LocalRayResult result(&object, part >= 0 ? &info : nullptr, normal,
                                                fraction);
        closest.addSingleResult(result, true);
    }

    RaySegment ray_;
    btTransform fromPose_;
    btTransform toPose_;
};

// The distance from a point to a shape posed in the world, 0 inside it. Exact for the
// shapes colliders make: no collision margin rounds a box's edges and corners.
btScalar DistanceTo(const btCollisionShape& shape, const btTransform& pose,
                    const btVector3& point) {
    // Working in the shape's own frame turns the tests below into axis-aligned ones.
    const btVector3 local = pose.invXform(point);
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            // Clamping each axis gives the nearest point of the box. With half extents of 1, the
            // point (3, 0, 0) clamps to (1, 0, 0), a distance of 2, while a point inside is
            // unchanged and gives 0.
            btVector3 closest = local;
            closest.setMax(-half);
            closest.setMin(half);
            return (local - closest).length();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
            return std::max(local.length() - r, btScalar(0));
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const int axis = capsule.getUpAxis();
            // A capsule is everything within its radius of a segment. With half height 1 and
            // radius 0.5, a point 3 along the axis is nearest to the segment's end at 1, so the
            // distance is 2 - 0.5 = 1.5.
            btVector3 onSegment(0, 0, 0);
            onSegment[axis] =
                std::clamp(local[axis], -capsule.getHalfHeight(), capsule.getHalfHeight());
            return std::max((local - onSegment).length() - capsule.getRadius(), btScalar(0));
        }
        default:
            // OverlapSphere admits only finite radii, so infinity keeps an unhandled shape out of
            // the result.
            return std::numeric_limits<btScalar>::infinity();
    }
}

// Every admitted collider whose shape comes within the radius of the centre, once each.
class SphereOverlap final : public btBroadphaseAabbCallback {
public:
    SphereOverlap(const btVector3& center, btScalar radius, LayerMask mask, bool triggers,
                  uint32_t stamp, std::vector<Collider*>& out)
        : center_(center),
          radius_(radius),
          mask_(mask),
          triggers_(triggers),
          stamp_(stamp),
          out_(out) {}

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const PhysicsObject* info = InfoOf(object);
        if (info == nullptr || !Admits(*info, mask_, triggers_)) return true;
        const btCollisionShape& shape = *object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (shape.isCompound()) {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                Test(*object, i, *compound.getChildShape(i), pose * compound.getChildTransform(i));
            }
        } else {
            Test(*object, -1, shape, pose);
        }
        return true;
    }

private:
    void Test(const btCollisionObject& object, int part, const btCollisionShape& shape,
              const btTransform& pose) {
        ColliderState* c = ResolvePart(&object, part);
        // A collider already reported by this query carries its stamp and is skipped. The stamp is
        // set only on a touch, so a part that misses does not rule out another part of the same
        // collider.
        if (c == nullptr || c->queryStamp == stamp_ || !Admits(*c, mask_, triggers_)) return;
        if (DistanceTo(shape, pose, center_) > radius_ + kTouchTolerance) return;
        c->queryStamp = stamp_;
        out_.push_back(c->collider);
    }

    btVector3 center_;
    btScalar radius_;
    LayerMask mask_;
    bool triggers_;
    uint32_t stamp_;
    // Results go directly into the caller's vector, which must outlive the walk.
    std::vector<Collider*>& out_;
};

bool SeesTriggers(QueryTriggers triggers, const PhysicsSettings& settings) {
    // UseSettings defers to the world's setting, while an explicit choice overrides it.
    if (triggers == QueryTriggers::UseSettings) return settings.queriesHitTriggers;
    return triggers == QueryTriggers::Collide;
}

}  // namespace

bool BulletPhysics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                            LayerMask mask, RaycastHit& hit, QueryTriggers triggers) {
    const float length = glm::length(direction);
    // The negated comparisons also refuse NaN. An empty mask could admit no collider, so it ends
    // the query early.
    if (!(length > 0.0f) || !(maxDistance > 0.0f) || mask == 0) return false;
    // A ray from or along a point that is not a number meets nothing.
    if (!std::isfinite(length) || !std::isfinite(origin.x + origin.y + origin.z)) return false;
    // Comes before the index or the broadphase is read, so both searches see the state it leaves.
    Flush();
    // An infinite maxDistance is allowed and is cut to kLongestRay here.
    const float reach = std::min(maxDistance, kLongestRay);
    const glm::vec3 dir = direction / length;
    const RaySegment ray{ToBt(origin), ToBt(origin + dir * reach)};
    const bool seesTriggers = SeesTriggers(triggers, settings_);
    ColliderState* met = nullptr;
    btScalar fraction = 1;
    btVector3 normal(0, 0, 0);
    if (useRayIndex_) {
        // Cover must come before Prepare. A layer the index does not hold yet marks it invalid,
        // and Prepare then rebuilds it; in the other order this ray would miss the new layer's
        // colliders.
        rayIndex_.Cover(mask);
        rayIndex_.Prepare(statics_, liveBodies_);
        met = rayIndex_.Raycast(ray, mask, seesTriggers, fraction, normal);
    } else {
        RayWalk walk(ray.from, ray.to, mask, seesTriggers);
        broadphase_->rayTest(ray.from, ray.to, walk);
        met = walk.closest.hit;
        fraction = walk.closest.m_closestHitFraction;
        normal = walk.closest.normal;
    }
    if (met == nullptr) return false;
    Collider& collider = *met->collider;
    hit.collider = &collider;
    hit.rigidbody = met->home != nullptr ? met->home->rigidbody : nullptr;
    // A collider that belongs to a body reports the body's transform, even when it sits on a child
    // object.
    hit.transform = hit.rigidbody != nullptr ? &hit.rigidbody->transform() : &collider.transform();
    // The fraction is of the cut length, so 0.25 of a reach of 20 is 5, whatever length the
    // caller's direction had.
    hit.distance = fraction * reach;
    hit.point = origin + dir * hit.distance;
    // Normalizing a normal of almost no length would divide by nearly zero, so such a normal is
    // reported as exactly zero.
    hit.normal = ToGlm(normal.fuzzyZero() ? btVector3(0, 0, 0) : normal.normalized());
    return true;
}

size_t BulletPhysics::OverlapSphere(glm::vec3 center, float radius, LayerMask mask,
                                    std::vector<Collider*>& out, QueryTriggers triggers) {
    // Clearing comes before the checks, so a refused query leaves no earlier results behind. A
    // radius of 0 is valid and tests a single point.
    out.clear();
    if (!(radius >= 0.0f) || !std::isfinite(radius) || mask == 0) return 0;
    Flush();
    const btVector3 c = ToBt(center);
    // The search box grows by the same tolerance as the exact test, or the broadphase could drop a
    // collider that test would accept.
    const btVector3 reach(radius + kTouchTolerance, radius + kTouchTolerance,
                          radius + kTouchTolerance);
    // Raising the stamp for each query makes marks from earlier ones stale without visiting the
    // colliders to clear them.
    SphereOverlap overlap(c, radius, mask, SeesTriggers(triggers, settings_), ++queryStamp_, out);
    broadphase_->aabbTest(c - reach, c + reach, overlap);
    return out.size();
}

}  // namespace ss
