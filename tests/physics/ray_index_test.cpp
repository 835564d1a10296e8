// The ray index against Bullet's broadphase walk: random worlds (seeded) of static, moving,
// compound and trigger colliders on several layers, changed between rounds the ways a level
// changes them (moved by code, switched off and on, pushed by the simulation, moved far
// along the track), each round asked the same random rays both ways.
//
// Both ways use the same exact shape tests on the same Bullet poses, so answers agree to
// the bit, with two explained exceptions:
//   a tie   — two colliders met at the same distance: the walks visit them in other orders;
//   stale   — Bullet's broadphase bounds of a simulated body date from before its last
//             integration, so the walk misses a body that has since moved beyond them; the
//             index tests the pose itself and finds it.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

#include "physics_fixture.h"

namespace ss {
namespace {

using test::PhysicsFixture;

constexpr int kLayers[] = {0, 2, 8, 10, 11, 12};
constexpr LayerMask kFlightMask = 0x1C00;

class RayIndexTest : public PhysicsFixture {
protected:
    RayIndexTest() { bullet = static_cast<BulletPhysics*>(physics); }

    float Uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    }
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
    glm::vec3 Place() { return {Uniform(-5, 5), Uniform(-1, 3), Uniform(-10, 40)}; }
    glm::vec3 Turn() { return {Uniform(0, 360), Uniform(0, 360), Uniform(0, 360)}; }

    // One collider of a random shape, size, centre and layer on the object.
    Collider* AddShape(GameObject* o) {
        Collider* c = nullptr;
        switch (Pick(0, 2)) {
            case 0: {
                auto* box = o->AddComponent<BoxCollider>();
                box->size({Uniform(0.1f, 3), Uniform(0.1f, 3), Uniform(0.1f, 3)});
                c = box;
                break;
            }
            case 1: {
                auto* ball = o->AddComponent<SphereCollider>();
                ball->radius(Uniform(0.1f, 1.5f));
                c = ball;
                break;
            }
            default: {
                auto* capsule = o->AddComponent<CapsuleCollider>();
                capsule->radius(Uniform(0.1f, 0.8f));
                capsule->height(Uniform(0.5f, 3));
                capsule->direction(Pick(0, 2));
                c = capsule;
                break;
            }
        }
        if (Pick(0, 3) == 0) c->center({Uniform(-0.5f, 0.5f), Uniform(-0.5f, 0.5f), 0});
        c->isTrigger(Pick(0, 5) == 0);
        return c;
    }

    GameObject* Object(const std::string& name, Transform* parent = nullptr) {
        GameObject* o = world.CreateObject(name + std::to_string(objects.size()),
                                           parent != nullptr ? parent : &root->transform());
        o->layer(kLayers[Pick(0, 5)]);
        o->transform().position(Place());
        o->transform().localEulerAngles(Turn());
        objects.push_back(o);
        return o;
    }

    void BuildWorld() {
        GameObject* ground = Object("ground");
        ground->transform().position({0, -1, 50});
        ground->transform().localEulerAngles({0, 0, 0});
        ground->AddComponent<BoxCollider>()->size({12, 1, 160});
        GameObject* scaled = world.CreateObject("scaled", &root->transform());
        scaled->transform().localScale({2, 1, 0.5f});
        for (int i = 0; i < 60; ++i)
            AddShape(Object("static", Pick(0, 5) == 0 ? &scaled->transform() : nullptr));
        for (int i = 0; i < 20; ++i) {
            GameObject* o = Object("body");
            AddShape(o);
            // Some bodies have a second collider on a child, some a trigger riding along.
            if (Pick(0, 2) == 0) AddShape(Object("part", &o->transform()));
            if (Pick(0, 3) == 0) AddShape(o)->isTrigger(true);
            Rigidbody* rb = Body(o, false, Pick(0, 2) == 0);
            bodies.push_back(rb);
        }
    }

    // The ways a level changes its colliders between frames.
    void Change() {
        for (int i = 0; i < 8; ++i) {
            GameObject* o =
                objects[static_cast<size_t>(Pick(1, static_cast<int>(objects.size()) - 1))];
            switch (Pick(0, 4)) {
                case 0:
                    o->transform().position(Place());
                    break;
                case 1:
                    o->transform().position(o->transform().position() +
                                            glm::vec3(0, 0, Uniform(-40, 40)));
                    break;
                case 2:
                    o->SetActive(!o->activeSelf());
                    break;
                case 3:
                    if (auto* c = o->GetComponent<Collider>()) c->enabled(!c->enabled());
                    break;
                default:
                    o->layer(kLayers[Pick(0, 5)]);
                    break;
            }
        }
        for (Rigidbody* rb : bodies) {
            if (!rb->isKinematic()) rb->velocity({Uniform(-3, 3), Uniform(-3, 3), Uniform(-3, 3)});
        }
        for (int i = 0; i < 3; ++i) Step();
    }

    // Whether Bullet's broadphase bounds of the collider's object leave out the point.
    static bool OutsideBulletBounds(const Collider& c, glm::vec3 point) {
        const detail::ColliderState* state = detail::ColliderState::Of(c);
        const btCollisionObject* object = state->object != nullptr && state->inWorld
                                              ? state->object.get()
                                              : state->home->rb.get();
        const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        for (int i = 0; i < 3; ++i) {
            if (point[i] < proxy->m_aabbMin[i] || point[i] > proxy->m_aabbMax[i]) return true;
        }
        return false;
    }

    struct Tally {
        int rays = 0;
        int hits = 0;
        int ties = 0;
        int stale = 0;
    };

    void CompareRays(Tally& tally) {
        for (int i = 0; i < 300; ++i) {
            const glm::vec3 origin = Place() + glm::vec3(0, 0, Uniform(-10, 10));
            glm::vec3 direction(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
            if (Pick(0, 1) == 0) direction = {Uniform(-0.1f, 0.1f), Uniform(-0.1f, 0.1f), 1};
            if (glm::length(direction) < 0.1f) continue;
            const float length = Pick(0, 1) == 0 ? Uniform(0.2f, 1) : Uniform(1, 60);
            const LayerMask masks[] = {
                kFlightMask, kAllLayers,
                LayerBit(kLayers[Pick(0, 5)]) | LayerBit(kLayers[Pick(0, 5)])};
            const LayerMask mask = masks[Pick(0, 2)];
            const QueryTriggers triggers =
                Pick(0, 1) == 0 ? QueryTriggers::Ignore : QueryTriggers::Collide;
            RaycastHit indexed;
            RaycastHit walked;
            bullet->useRayIndex(true);
            const bool byIndex =
                physics->Raycast(origin, direction, length, mask, indexed, triggers);
            bullet->useRayIndex(false);
            const bool byWalk = physics->Raycast(origin, direction, length, mask, walked, triggers);
            ++tally.rays;
            tally.hits += byIndex ? 1 : 0;
            SCOPED_TRACE(testing::Message()
                         << "ray " << i << " from (" << origin.x << ", " << origin.y << ", "
                         << origin.z << ") length " << length << " mask " << mask);
            const bool indexCloser = byIndex && (!byWalk || indexed.distance < walked.distance);
            if (indexCloser && OutsideBulletBounds(*indexed.collider, indexed.point)) {
                ++tally.stale;
                continue;
            }
            ASSERT_EQ(byIndex, byWalk);
            if (!byIndex) continue;
            EXPECT_EQ(indexed.distance, walked.distance);
            if (indexed.collider != walked.collider) {
                ++tally.ties;
                continue;
            }
            EXPECT_EQ(indexed.rigidbody, walked.rigidbody);
            EXPECT_EQ(indexed.transform, walked.transform);
            EXPECT_EQ(indexed.point, walked.point);
            EXPECT_EQ(indexed.normal, walked.normal);
        }
    }

    BulletPhysics* bullet = nullptr;
    std::mt19937 random;
    GameObject* root = nullptr;
    std::vector<GameObject*> objects;
    std::vector<Rigidbody*> bodies;
};

TEST_F(RayIndexTest, AnswersAsBulletsBroadphaseOverRandomWorldsAndTheirChanges) {
    Tally tally;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "world " << seed);
        random.seed(seed);
        if (root != nullptr) world.DestroyImmediate(root);
        root = world.CreateObject("root");
        objects.clear();
        bodies.clear();
        BuildWorld();
        Step();
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            CompareRays(tally);
            if (HasFatalFailure()) return;
            Change();
        }
    }
    // Enough answers to mean something, and the exceptions as rare as their causes.
    EXPECT_GT(tally.hits, tally.rays / 5);
    EXPECT_LT(tally.ties + tally.stale, tally.rays / 200)
        << tally.ties << " ties, " << tally.stale << " stale";
    // Rays asked for every layer: the index took each in.
    EXPECT_EQ(bullet->rayIndexLayers(), kAllLayers);
}

// The index is rebuilt and re-posed at the right moments: a collider switched off is gone
// before the next ray, one moved by code is found where it went once a step has run, a body
// pushed by the simulation is found where the step put it.
TEST_F(RayIndexTest, FollowsCollidersThatGoComeBackAndMove) {
    GameObject* wall = Box("wall", {0, 0, 5}, {4, 4, 0.2f}, 10);
    GameObject* block = Box("block", {0, 0, 3}, {1, 1, 0.2f}, 11);
    GameObject* drifter = Ball("drifter", {0, 0, 20}, 0.5f, 12);
    Rigidbody* rb = Body(drifter);
    Step();
    auto firstHit = [&](glm::vec3 from = {0, 0, 0}) {
        RaycastHit hit;
        return physics->Raycast(from, {0, 0, 1}, 50.0f, kFlightMask, hit)
                   ? &hit.collider->gameObject()
                   : nullptr;
    };
    EXPECT_EQ(firstHit(), block);
    block->GetComponent<Collider>()->enabled(false);
    EXPECT_EQ(firstHit(), wall);
    block->GetComponent<Collider>()->enabled(true);
    EXPECT_EQ(firstHit(), block);
    block->transform().position({0, 0, -30});  // far beyond the cells laid out so far
    Step();
    EXPECT_EQ(firstHit(), wall);
    EXPECT_EQ(firstHit({0, 0, -40}), block);
    wall->SetActive(false);
    block->SetActive(false);
    EXPECT_EQ(firstHit(), drifter);
    rb->velocity({0, 0, -50});  // one step: 20 - 1 = 19
    Step();
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 50.0f, kFlightMask, hit));
    EXPECT_NEAR(hit.distance, drifter->transform().position().z - 0.5f, 1e-5f);
    EXPECT_NEAR(hit.distance, 18.5f, 1e-3f);
    // Origins far out along the track, or not numbers at all, meet nothing and break nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const glm::vec3 origin : {glm::vec3(0, 0, 1e9f), glm::vec3(0, 0, -1e9f),
                                   glm::vec3(0, 0, nan), glm::vec3(nan, 0, 0)}) {
        EXPECT_FALSE(physics->Raycast(origin, {0, 0, 1}, 50.0f, kFlightMask, hit));
    }
    ASSERT_TRUE(physics->Raycast({0, 0, -1e4f}, {0, 0, 1}, 2e4f, kFlightMask, hit))
        << "a ray from far behind every cell";
    EXPECT_EQ(&hit.collider->gameObject(), drifter);
}

}  // namespace
}  // namespace ss
