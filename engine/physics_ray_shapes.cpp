// Closed-form ray tests: a box by Bullet's own slab test in the box's space, a sphere and
// a capsule by the roots of their quadratics.
#include "engine/physics_ray_shapes.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btAabbUtil2.h>

namespace ss::detail {

namespace {

// The first entry of the segment from `from` along `delta` into a sphere, as a fraction
// of the segment; false when it starts inside, points away or passes by.
bool EntryIntoSphere(const btVector3& from, const btVector3& delta, const btVector3& center,
                     btScalar radius, btScalar& entry) {
    const btVector3 m = from - center;
    const btScalar c = m.length2() - radius * radius;
    const btScalar b = m.dot(delta);
    // Written so that a value that is not a number answers "no hit".
    if (!(c > 0) || !(b < 0)) return false;
    const btScalar a = delta.length2();
    const btScalar discriminant = b * b - a * c;
    if (!(discriminant >= 0)) return false;
    entry = (-b - std::sqrt(discriminant)) / a;
    return true;
}

}  // namespace

bool RayHitsBox(const RaySegment& ray, const btTransform& pose, const btTransform& inverse,
                const btVector3& half, btScalar& fraction, btVector3& normal) {
    const btVector3 from = inverse * ray.from;
    if (std::abs(from.x()) <= half.x() && std::abs(from.y()) <= half.y() &&
        std::abs(from.z()) <= half.z()) {
        return false;
    }
    btScalar entry = fraction;
    btVector3 inward;
    if (!btRayAabb(from, inverse * ray.to, -half, half, entry, inward)) return false;
    fraction = entry;
    // btRayAabb's normal points into the box; ours faces the ray.
    normal = pose.getBasis() * -inward;
    return true;
}

bool RayHitsSphere(const RaySegment& ray, const btVector3& center, btScalar radius,
                   btScalar& fraction, btVector3& normal) {
    const btVector3 delta = ray.to - ray.from;
    btScalar entry = 0;
    if (!EntryIntoSphere(ray.from, delta, center, radius, entry) || entry > fraction) return false;
    fraction = entry;
    normal = (ray.from + delta * entry - center).normalized();
    return true;
}

bool RayHitsCapsule(const RaySegment& ray, const btTransform& pose, const btTransform& inverse,
                    int axis, btScalar halfHeight, btScalar radius, btScalar& fraction,
                    btVector3& normal) {
    const btVector3 from = inverse * ray.from;
    const btVector3 delta = inverse * ray.to - from;
    btVector3 onAxis(0, 0, 0);
    onAxis[axis] = std::clamp(from[axis], -halfHeight, halfHeight);
    if ((from - onAxis).length2() <= radius * radius) return false;

    // The capsule is its side wall and two end spheres; the ray enters it where it first
    // enters one of them.
    btScalar best = fraction;
    btVector3 centre(0, 0, 0);  // the point of the axis nearest the entry
    bool found = false;
    btVector3 across = from;
    across[axis] = 0;
    btVector3 acrossDelta = delta;
    acrossDelta[axis] = 0;
    const btScalar a = acrossDelta.length2();
    if (a > 0) {
        const btScalar b = across.dot(acrossDelta);
        const btScalar c = across.length2() - radius * radius;
        const btScalar discriminant = b * b - a * c;
        if (discriminant >= 0) {
            const btScalar entry = (-b - std::sqrt(discriminant)) / a;
            const btScalar along = from[axis] + entry * delta[axis];
            if (entry >= 0 && entry <= best && std::abs(along) <= halfHeight) {
                best = entry;
                centre.setZero();
                centre[axis] = along;
                found = true;
            }
        }
    }
    for (const btScalar side : {-halfHeight, halfHeight}) {
        btVector3 end(0, 0, 0);
        end[axis] = side;
        btScalar entry = 0;
        if (EntryIntoSphere(from, delta, end, radius, entry) && entry <= best) {
            best = entry;
            centre = end;
            found = true;
        }
    }
    if (!found) return false;
    fraction = best;
    normal = pose.getBasis() * (from + delta * best - centre).normalized();
    return true;
}

bool HasClosedFormRayTest(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE ||
           type == CAPSULE_SHAPE_PROXYTYPE;
}

bool RayHitsShape(const RaySegment& ray, const btCollisionShape& shape, const btTransform& pose,
                  btScalar& fraction, btVector3& normal) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return RayHitsBox(ray, pose, pose.inverse(),
                              static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(),
                              fraction, normal);
        case SPHERE_SHAPE_PROXYTYPE:
            return RayHitsSphere(ray, pose.getOrigin(),
                                 static_cast<const btSphereShape&>(shape).getRadius(), fraction,
                                 normal);
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            return RayHitsCapsule(ray, pose, pose.inverse(), capsule.getUpAxis(),
                                  capsule.getHalfHeight(), capsule.getRadius(), fraction, normal);
        }
        default:
            return false;
    }
}

}  // namespace ss::detail
