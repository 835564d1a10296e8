// Ray casts and sphere overlaps. Broadphase filtering is by the Bullet object's layers;
// the answer is then checked per collider, since one body may hold colliders on several
// layers. A specialised index (say, for the bullets' flight layers) can answer here
// first without game code noticing.
#include <cmath>
#include <limits>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/bullet_convert.h"
#include "engine/bullet_physics.h"

namespace ss {

using detail::ColliderState;
using detail::InfoOf;
using detail::PhysicsObject;
using detail::ResolvePart;

namespace {

// Ray lengths beyond this are cut: Bullet needs a finite end point.
constexpr float kLongestRay = 1.0e5f;
// A collider this close to the sphere counts as touching it (Bullet's distance estimate).
constexpr btScalar kTouchTolerance = 1.0e-4f;

bool Admits(const PhysicsObject& info, LayerMask mask, bool triggers) {
    return (info.group & mask) != 0 && (triggers || !info.trigger);
}

bool Admits(const ColliderState& c, LayerMask mask, bool triggers) {
    return c.live && (LayerBit(c.built.layer) & mask) != 0 && (triggers || !c.built.trigger);
}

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
        const int part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = ResolvePart(r.m_collisionObject, part);
        if (c == nullptr || !Admits(*c, mask_, triggers_)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    ColliderState* hit = nullptr;
    btVector3 normal{0, 0, 0};

private:
    LayerMask mask_;
    bool triggers_;
};

// Walks the broadphase along the ray. Boxes, most of a track, take Bullet's exact slab
// test in their own space; every other shape takes Bullet's GJK ray cast, which (unlike
// the default sub-simplex cast) still hits a target a hair in front of the origin.
class RayWalk final : public btBroadphaseRayCallback {
public:
    RayWalk(const btVector3& from, const btVector3& to, LayerMask mask, bool triggers)
        : closest(mask, triggers), from_(from), to_(to) {
        closest.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1u : 0u;
        }
        m_lambda_max = dir.dot(to - from);
        fromPose_.setIdentity();
        fromPose_.setOrigin(from);
        toPose_.setIdentity();
        toPose_.setOrigin(to);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (!closest.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            TestBox(*object, *static_cast<const btBoxShape*>(shape));
        } else {
            btCollisionWorld::rayTestSingle(fromPose_, toPose_, object, shape,
                                            object->getWorldTransform(), closest);
        }
        return true;
    }

    ClosestRay closest;

private:
    void TestBox(btCollisionObject& object, const btBoxShape& box) {
        const btTransform& pose = object.getWorldTransform();
        const btTransform inverse = pose.inverse();
        const btVector3 from = inverse * from_;
        const btVector3 half = box.getHalfExtentsWithMargin();
        // A ray that starts inside a collider does not hit it, as with every other shape.
        if (std::abs(from.x()) <= half.x() && std::abs(from.y()) <= half.y() &&
            std::abs(from.z()) <= half.z()) {
            return;
        }
        btScalar fraction = closest.m_closestHitFraction;
        btVector3 normal;
        if (!btRayAabb(from, inverse * to_, -half, half, fraction, normal)) return;
        // btRayAabb's normal points into the box; ours faces the ray.
        btCollisionWorld::LocalRayResult result(&object, nullptr, pose.getBasis() * -normal,
                                                fraction);
        closest.addSingleResult(result, true);
    }

    btVector3 from_;
    btVector3 to_;
    btTransform fromPose_;
    btTransform toPose_;
};

class SphereContacts final : public btCollisionWorld::ContactResultCallback {
public:
    SphereContacts(const btCollisionObject& query, LayerMask mask, bool triggers, uint32_t stamp,
                   std::vector<Collider*>& out)
        : query_(query), mask_(mask), triggers_(triggers), stamp_(stamp), out_(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const PhysicsObject* info = InfoOf(object);
        return info != nullptr && Admits(*info, mask_, triggers_);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > kTouchTolerance) return 0;
        const bool firstIsQuery = w0->getCollisionObject() == &query_;
        ColliderState* c = firstIsQuery ? ResolvePart(w1->getCollisionObject(), i1)
                                        : ResolvePart(w0->getCollisionObject(), i0);
        if (c == nullptr || c->queryStamp == stamp_ || !Admits(*c, mask_, triggers_)) return 0;
        c->queryStamp = stamp_;
        out_.push_back(c->collider);
        return 0;
    }

private:
    const btCollisionObject& query_;
    LayerMask mask_;
    bool triggers_;
    uint32_t stamp_;
    std::vector<Collider*>& out_;
};

bool SeesTriggers(QueryTriggers triggers, const PhysicsSettings& settings) {
    if (triggers == QueryTriggers::UseSettings) return settings.queriesHitTriggers;
    return triggers == QueryTriggers::Collide;
}

}  // namespace

bool BulletPhysics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                            LayerMask mask, RaycastHit& hit, QueryTriggers triggers) {
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance > 0.0f) || mask == 0) return false;
    Flush();
    const float reach = std::min(maxDistance, kLongestRay);
    const glm::vec3 dir = direction / length;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * reach);
    RayWalk walk(from, to, mask, SeesTriggers(triggers, settings_));
    broadphase_->rayTest(from, to, walk);
    const ClosestRay& ray = walk.closest;
    if (ray.hit == nullptr) return false;
    Collider& collider = *ray.hit->collider;
    hit.collider = &collider;
    hit.rigidbody = ray.hit->home != nullptr ? ray.hit->home->rigidbody : nullptr;
    hit.transform = hit.rigidbody != nullptr ? &hit.rigidbody->transform() : &collider.transform();
    hit.distance = ray.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = ToGlm(ray.normal.fuzzyZero() ? btVector3(0, 0, 0) : ray.normal.normalized());
    return true;
}

size_t BulletPhysics::OverlapSphere(glm::vec3 center, float radius, LayerMask mask,
                                    std::vector<Collider*>& out, QueryTriggers triggers) {
    out.clear();
    if (!(radius >= 0.0f) || !std::isfinite(radius) || mask == 0) return 0;
    Flush();
    querySphere_.setUnscaledRadius(std::max(radius, 1e-6f));
    queryObject_.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    SphereContacts contacts(queryObject_, mask, SeesTriggers(triggers, settings_), ++queryStamp_,
                            out);
    dynamics_->contactTest(&queryObject_, contacts);
    return out.size();
}

}  // namespace ss
