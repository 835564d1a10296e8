// The closed-form ray tests against Bullet's GJK ray cast, which rays took before, over
// many random shapes and rays (seeded), and at the surfaces where the two may part.
//
// Tolerance: GJK stops when it is within about 1e-3 of the surface, so its hit point lies
// up to kGjkSurfaceTolerance off it, measured across the surface; along a ray that meets
// the surface at a slant the two hits part by that much over the cosine of the angle (a
// centimetre and more at grazing angles). The closed form's point lies on the surface to
// float precision. Where one meets the shape and the other does not, either
//   the ray starts inside: GJK reports a hit from within, where the physics interface says
//     a collider that contains the origin is not hit (the closed form follows it), or
//   the ray grazes: it passes within kGjkSurfaceTolerance of the surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include "engine/physics_ray_shapes.h"

namespace ss::detail {
namespace {

constexpr btScalar kGjkSurfaceTolerance = 1.5e-3f;

struct Answer {
    bool hit = false;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
};

Answer Gjk(const RaySegment& ray, btCollisionShape& shape, const btTransform& pose) {
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setWorldTransform(pose);
    btCollisionWorld::ClosestRayResultCallback result(ray.from, ray.to);
    result.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    btTransform from = btTransform::getIdentity();
    from.setOrigin(ray.from);
    btTransform to = btTransform::getIdentity();
    to.setOrigin(ray.to);
    btCollisionWorld::rayTestSingle(from, to, &object, &shape, pose, result);
    Answer a;
    a.hit = result.hasHit();
    a.fraction = result.m_closestHitFraction;
    a.normal = result.m_hitNormalWorld;
    return a;
}

Answer ClosedForm(const RaySegment& ray, const btCollisionShape& shape, const btTransform& pose) {
    Answer a;
    a.hit = RayHitsShape(ray, shape, pose, a.fraction, a.normal);
    return a;
}

// The distance from a point to the shape's core (sphere centre, capsule segment) minus
// the radius: negative inside.
btScalar SignedDistance(const btCollisionShape& shape, const btTransform& pose,
                        const btVector3& point) {
    const btVector3 local = pose.invXform(point);
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        return local.length() - static_cast<const btSphereShape&>(shape).getRadius();
    }
    const auto& capsule = static_cast<const btCapsuleShape&>(shape);
    btVector3 onAxis(0, 0, 0);
    const int axis = capsule.getUpAxis();
    onAxis[axis] = std::clamp(local[axis], -capsule.getHalfHeight(), capsule.getHalfHeight());
    return (local - onAxis).length() - capsule.getRadius();
}

// The least signed distance along the segment (sampled finely): how deep it goes in, or
// how near it passes.
btScalar ClosestApproach(const RaySegment& ray, const btCollisionShape& shape,
                         const btTransform& pose) {
    btScalar best = std::numeric_limits<btScalar>::infinity();
    constexpr int kSamples = 20000;
    for (int i = 0; i <= kSamples; ++i) {
        const btScalar t = static_cast<btScalar>(i) / kSamples;
        best = std::min(best, SignedDistance(shape, pose, ray.from.lerp(ray.to, t)));
    }
    return best;
}

std::unique_ptr<btConvexShape> RandomShape(std::mt19937& random) {
    std::uniform_real_distribution<btScalar> size(0.05f, 2.0f);
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
            return std::make_unique<btSphereShape>(size(random));
        case 1:
            return std::make_unique<btCapsuleShapeX>(size(random), size(random));
        case 2:
            return std::make_unique<btCapsuleShape>(size(random), size(random));
        default:
            return std::make_unique<btCapsuleShapeZ>(size(random), size(random));
    }
}

btTransform RandomPose(std::mt19937& random) {
    std::uniform_real_distribution<btScalar> place(-3.0f, 3.0f);
    std::uniform_real_distribution<btScalar> unit(-1.0f, 1.0f);
    btQuaternion turn(unit(random), unit(random), unit(random), unit(random) + 1.5f);
    turn.normalize();
    return btTransform(turn, btVector3(place(random), place(random), place(random)));
}

RaySegment RandomRay(std::mt19937& random) {
    std::uniform_real_distribution<btScalar> place(-6.0f, 6.0f);
    const btVector3 from(place(random), place(random), place(random));
    // Half of them aimed near the middle, so that many hit.
    btVector3 to(place(random), place(random), place(random));
    if (std::uniform_int_distribution<int>(0, 1)(random) == 0) to = -from * 0.5f;
    return {from, to};
}

TEST(RayShapes, SpheresAndCapsulesAnswerAsBulletsGjkCastWithinItsTolerance) {
    std::mt19937 random(20261224);
    int hits = 0;
    int grazes = 0;
    int fromInside = 0;
    for (int shapeIndex = 0; shapeIndex < 400; ++shapeIndex) {
        std::unique_ptr<btConvexShape> shape = RandomShape(random);
        const btTransform pose = RandomPose(random);
        for (int rayIndex = 0; rayIndex < 50; ++rayIndex) {
            const RaySegment ray = RandomRay(random);
            const Answer gjk = Gjk(ray, *shape, pose);
            const Answer ours = ClosedForm(ray, *shape, pose);
            SCOPED_TRACE(testing::Message() << "shape " << shapeIndex << " ray " << rayIndex);
            if (gjk.hit != ours.hit) {
                if (gjk.hit && SignedDistance(*shape, pose, ray.from) <= 0) {
                    ++fromInside;
                    continue;
                }
                const btScalar approach = ClosestApproach(ray, *shape, pose);
                EXPECT_LT(std::abs(approach), kGjkSurfaceTolerance)
                    << "gjk " << gjk.hit << " closed form " << ours.hit << ", passes " << approach
                    << " from the surface";
                ++grazes;
                continue;
            }
            if (!ours.hit) continue;
            ++hits;
            const btVector3 delta = ray.to - ray.from;
            const btScalar across = (ours.fraction - gjk.fraction) * delta.length() *
                                    std::abs(ours.normal.dot(delta.normalized()));
            EXPECT_LT(std::abs(across), kGjkSurfaceTolerance);
            EXPECT_LT(std::abs(SignedDistance(*shape, pose, ray.from.lerp(ray.to, gjk.fraction))),
                      kGjkSurfaceTolerance);
            // The closed form's point lies on the surface, to float precision.
            EXPECT_NEAR(SignedDistance(*shape, pose, ray.from.lerp(ray.to, ours.fraction)), 0.0f,
                        1e-4f);
            EXPECT_NEAR(ours.normal.length(), 1.0f, 1e-4f);
            EXPECT_GT(ours.normal.dot(gjk.normal.normalized()), 0.99f);
            EXPECT_LT(ours.normal.dot(ray.to - ray.from), 0.0f) << "the normal faces the ray";
        }
    }
    // The sample is worth something: thousands of hits, a rare graze, and starts inside.
    EXPECT_GT(hits, 2000);
    EXPECT_GT(fromInside, 0);
    EXPECT_LT(grazes, hits / 100) << grazes << " grazes";
}

// Edge cases of the closed forms, by hand: where the answer is known exactly.
TEST(RayShapes, SurfacesEndsAndStartsInsideAreExact) {
    struct Case {
        const char* name;
        btVector3 from;
        btVector3 to;
        bool hit;
        btScalar distance;
        btVector3 normal;
    };
    // An upright capsule of radius 0.5 whose segment runs y -1..1, at the origin.
    btCapsuleShape capsule(0.5f, 2.0f);
    const Case cases[] = {
        {"side", {-3, 0, 0}, {3, 0, 0}, true, 2.5f, {-1, 0, 0}},
        {"top cap", {0, 5, 0}, {0, -5, 0}, true, 3.5f, {0, 1, 0}},
        {"bottom cap, slanted", {0.3f, -4, 0}, {0.3f, 4, 0}, true, 3.0f - 0.4f, {0.6f, -0.8f, 0}},
        {"side at the segment's end", {-3, 1, 0}, {3, 1, 0}, true, 2.5f, {-1, 0, 0}},
        {"ends short of it", {-3, 0, 0}, {-2.6f, 0, 0}, false, 0, {}},
        {"ends on its surface", {-3, 0, 0}, {-0.5f, 0, 0}, true, 2.5f, {-1, 0, 0}},
        {"passes beside", {-3, 0, 0.51f}, {3, 0, 0.51f}, false, 0, {}},
        {"passes above", {-3, 1.51f, 0}, {3, 1.51f, 0}, false, 0, {}},
        {"starts inside", {0, 0.5f, 0}, {5, 0.5f, 0}, false, 0, {}},
        {"starts inside a cap", {0, 1.4f, 0}, {0, 5, 0}, false, 0, {}},
        {"starts on the surface", {0.5f, 0, 0}, {5, 0, 0}, false, 0, {}},
        {"along the axis, outward", {0, 2, 0}, {0, 5, 0}, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RaySegment ray{c.from, c.to};
        const Answer a = ClosedForm(ray, capsule, btTransform::getIdentity());
        ASSERT_EQ(a.hit, c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(a.fraction * (c.to - c.from).length(), c.distance, 1e-5f);
        EXPECT_NEAR((a.normal - c.normal).length(), 0.0f, 1e-5f);
    }
    // The same capsule turned onto X by its pose, and moved: the side now faces +Y.
    const btTransform turned(btQuaternion(btVector3(0, 0, 1), SIMD_HALF_PI), btVector3(5, 0, 0));
    Answer a = ClosedForm({{5.9f, 4, 0}, {5.9f, -4, 0}}, capsule, turned);
    ASSERT_TRUE(a.hit);
    EXPECT_NEAR(a.fraction * 8.0f, 3.5f, 1e-5f);
    EXPECT_NEAR(a.normal.y(), 1.0f, 1e-5f);
    // A sphere: closer hits only, and a fraction already lower keeps it.
    btSphereShape ball(1.0f);
    const RaySegment ray{{0, 0, -4}, {0, 0, 4}};
    btScalar fraction = 0.3f;
    btVector3 normal;
    EXPECT_FALSE(RayHitsShape(ray, ball, btTransform::getIdentity(), fraction, normal));
    EXPECT_EQ(fraction, 0.3f);
    fraction = 0.5f;
    EXPECT_TRUE(RayHitsShape(ray, ball, btTransform::getIdentity(), fraction, normal));
    EXPECT_NEAR(fraction, 3.0f / 8.0f, 1e-6f);
    EXPECT_NEAR(normal.z(), -1.0f, 1e-6f);
}

}  // namespace
}  // namespace ss::detail
