// Ray casts and sphere overlaps. Broadphase filtering is by the Bullet object's layers;
// the answer is then checked per collider, since one body may hold colliders on several
// layers. A specialised index (say, for the bullets' flight layers) can answer here
// first without game code noticing.
#include <cmath>
#include <limits>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/bullet_convert.h"
#include "engine/bullet_physics.h"

namespace ss {

using detail::BodyState;
using detail::ColliderState;
using detail::PhysicsObject;

namespace {

// Ray lengths beyond this are cut: Bullet needs a finite end point.
constexpr float kLongestRay = 1.0e5f;
// A collider this close to the sphere counts as touching it (Bullet's distance estimate).
constexpr btScalar kTouchTolerance = 1.0e-4f;

const PhysicsObject* InfoOf(const btCollisionObject* object) {
    return static_cast<const PhysicsObject*>(object->getUserPointer());
}

ColliderState* ResolvePart(const btCollisionObject* object, int index) {
    auto* info = static_cast<PhysicsObject*>(object->getUserPointer());
    if (info == nullptr) return nullptr;
    if (info->kind == PhysicsObject::Kind::Collider) return static_cast<ColliderState*>(info);
    return static_cast<BodyState*>(info)->Resolve(index);
}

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

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int part = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = ResolvePart(r.m_collisionObject, part);
        if (c == nullptr || !Admits(*c, mask_, triggers_)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    ColliderState* hit = nullptr;
    btVector3 normal{0, 0, 0};

private:
    LayerMask mask_;
    bool triggers_;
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
    ClosestRay ray(mask, SeesTriggers(triggers, settings_));
    ray.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    dynamics_->rayTest(from, to, ray);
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
    SphereContacts contacts(queryObject_, mask, SeesTriggers(triggers, settings_), ++queryStamp_, out);
    dynamics_->contactTest(&queryObject_, contacts);
    return out.size();
}

}  // namespace ss
