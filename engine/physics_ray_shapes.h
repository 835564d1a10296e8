// Exact ray tests against the three shapes colliders make, posed in the world: a box by
// its faces (no margin rounds its edges), a sphere and a capsule in closed form. They stand
// in for Bullet's GJK ray cast, which costs some ten thousand instructions a capsule and
// answers a little off the surface.
//
// A ray is the segment from `from` to `to`; a hit is a fraction of that segment. A test
// reports a hit only when the shape is met no later than `fraction` (the closest hit so
// far), and then lowers `fraction` to it and sets `normal`, unit and facing the ray. A ray
// that starts inside a shape or on its surface does not hit it.
#pragma once

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <LinearMath/btTransform.h>

namespace ss::detail {

struct RaySegment {
    btVector3 from;
    btVector3 to;
};

// The box, given by its half edges, in its own space: `inverse` takes world points into it.
bool RayHitsBox(const RaySegment& ray, const btTransform& pose, const btTransform& inverse,
                const btVector3& half, btScalar& fraction, btVector3& normal);
bool RayHitsSphere(const RaySegment& ray, const btVector3& center, btScalar radius,
                   btScalar& fraction, btVector3& normal);
// The capsule's segment runs from -halfHeight to +halfHeight along its own axis 0, 1 or 2.
bool RayHitsCapsule(const RaySegment& ray, const btTransform& pose, const btTransform& inverse,
                    int axis, btScalar halfHeight, btScalar radius, btScalar& fraction,
                    btVector3& normal);

// One of the shapes above, told apart by Bullet's shape type. False for any other shape
// (a compound is tested child by child by the caller).
bool RayHitsShape(const RaySegment& ray, const btCollisionShape& shape, const btTransform& pose,
                  btScalar& fraction, btVector3& normal);
// Whether RayHitsShape answers for this shape.
bool HasClosedFormRayTest(const btCollisionShape& shape);

}  // namespace ss::detail
