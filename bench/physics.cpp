// Physics through our layer against raw Bullet on the same world, in the same run:
//   rays  — 2000 and 5000 five-unit bullet rays (flight mask 10..12) over a 300-collider track;
//   step  — one fixed step with 200 soldiers carried by a moving carrier and 50 falling.
// Our ray is Physics::Raycast; the raw one is btCollisionWorld::rayTest with Bullet's
// closest-hit callback and the same mask. Our step is BulletPhysics::Step (node sync,
// step, write-back, contacts); the raw one moves the carried bodies to the carrier and
// calls stepSimulation. Counter "allocs/iter": heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "engine/bullet_convert.h"
#include "engine/bullet_physics.h"
#include "engine/frame_driver.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace {

using namespace ss;

// Bits 10, 11 and 12: 0x400 + 0x800 + 0x1000 = 0x1C00. BuildTrack puts items on these layers,
// while the soldiers (8) and the dying (9) stay outside the mask, so moving them does not change
// what a ray can hit.
constexpr LayerMask kFlightMask = 0x1C00;
constexpr float kRayLength = 5.0f;

struct Ray {
    glm::vec3 origin;
    glm::vec3 direction;
};

// The track, the squad and the dying soldiers, built once and shared by every benchmark.
struct Scene {
    // The object and body pointers below point into this world and own nothing.
    World world;
    BulletPhysics* physics = nullptr;
    GameObject* carrier = nullptr;
    std::vector<GameObject*> falling;
    // carriedRaw and carriedOffsets are filled together, so index i in one belongs to index i in
    // the other. The bodies are looked up once, so no soldier or dying object may be removed or
    // have its body rebuilt afterwards.
    std::vector<btRigidBody*> carriedRaw;
    std::vector<btTransform> carriedOffsets;
    std::vector<btRigidBody*> fallingRaw;
    std::vector<Ray> rays;
    // Both ways of stepping advance carrierZ and steps, so a benchmark goes on from where the
    // previous one left the carrier.
    float carrierZ = 0.0f;
    int steps = 0;

    Scene() {
        world.log().SetSink([](LogLevel, std::string_view) {});
        InstallPhysics(world);
        // An unchecked downcast: it relies on InstallPhysics having just registered a
        // BulletPhysics.
        physics = static_cast<BulletPhysics*>(&world.Service<Physics>());
        BuildTrack();
        BuildSquad();
        BuildRays();
        // The frames run before CollectRaw, which can only find bodies already in Bullet's world
        // and takes their offsets from the poses they have by then.
        for (int i = 0; i < 10; ++i) FrameDriver::Tick(world, 1.0f / 60.0f);
        CollectRaw();
    }

    void BuildTrack() {
        // 300 colliders: the ground, obstacles, enemies and hostages on the flight layers,
        // gates (triggers) and walls on other layers, along 150 units of track.
        GameObject* ground = world.CreateObject("ground");
        ground->transform().position({0, -0.5f, 75});
        ground->AddComponent<BoxCollider>()->size({12, 1, 160});
        for (int i = 1; i < 300; ++i) {
            GameObject* o = world.CreateObject("item");
            // 37 leaves 1 when divided by 9, so x runs through -4..4 in whole units: i = 1 gives
            // -3, i = 8 gives 4, i = 9 gives -4. With z = 2 + i / 2 the items reach from 2.5 to
            // 151.5.
            const float x = static_cast<float>((i * 37) % 9) - 4.0f;
            const float z = 2.0f + static_cast<float>(i) * 0.5f;
            o->transform().position({x, 1.0f, z});
            // Remainders 0, 1 and 2 are on the flight layers, 179 of the 299 items. The other 120
            // are there for a ray to pass over by its mask.
            switch (i % 5) {
                case 0:
                    o->layer(10);
                    o->AddComponent<BoxCollider>()->size({1, 2, 0.2f});
                    break;
                case 1:
                    o->layer(11);
                    o->AddComponent<CapsuleCollider>()->radius(0.4f);
                    break;
                case 2:
                    o->layer(12);
                    o->AddComponent<BoxCollider>()->size({0.8f, 0.8f, 0.8f});
                    break;
                case 3: {
                    o->layer(2);
                    auto* gate = o->AddComponent<BoxCollider>();
                    gate->size({2, 3, 0.3f});
                    gate->isTrigger(true);
                    break;
                }
                default:
                    o->layer(0);
                    o->AddComponent<SphereCollider>()->radius(0.3f);
                    break;
            }
        }
    }

    void BuildSquad() {
        // A copy is edited and handed back whole, so the pairs switched off elsewhere in the
        // settings are kept.
        PhysicsSettings settings = physics->settings();
        settings.IgnoreLayerCollision(8, 10);  // soldiers meet obstacles only by the scene's choice
        settings.IgnoreLayerCollision(8, 11);
        settings.IgnoreLayerCollision(8, 12);
        settings.IgnoreLayerCollision(8, 2);
        settings.IgnoreLayerCollision(8, 0);
        physics->settings(settings);
        carrier = world.CreateObject("carrier");
        for (int i = 0; i < 200; ++i) {
            GameObject* s = world.CreateObject("soldier", &carrier->transform());
            s->layer(8);
            // Ten to a row, twenty rows: x from -3 to 2.58, z from 0 back to -11.78. The 0.62
            // spacing leaves 0.02 between capsules of radius 0.3, so neighbours start close but
            // not overlapping.
            const int row = i / 10;
            const int column = i % 10;
            s->transform().localPosition({static_cast<float>(column) * 0.62f - 3.0f, 1.0f,
                                          static_cast<float>(row) * -0.62f});
            auto* capsule = s->AddComponent<CapsuleCollider>();
            capsule->radius(0.3f);
            capsule->height(1.8f);
            auto* rb = s->AddComponent<Rigidbody>();
            // The carrier alone is meant to place the soldiers: gravity would pull them down
            // between its moves, and contacts could tip them if they were free to turn.
            rb->useGravity(false);
            rb->freezeRotation(true);
        }
        for (int i = 0; i < 50; ++i) {
            GameObject* s = world.CreateObject("dying");
            s->layer(9);
            auto* capsule = s->AddComponent<CapsuleCollider>();
            capsule->radius(0.3f);
            capsule->height(1.8f);
            s->AddComponent<Rigidbody>();
            falling.push_back(s);
        }
        // Gives the dying their first places; until here they all stand where they were created.
        ResetFalling();
    }

    // A grid of ten across and five high behind the squad. The division is on integers: i = 27
    // gives x = 2, y = 5.
    glm::vec3 FallStart(size_t i) const {
        return {static_cast<float>(i % 10) - 5.0f, 3.0f + static_cast<float>(i / 10), -20.0f};
    }

    void ResetFalling() {
        for (size_t i = 0; i < falling.size(); ++i) {
            falling[i]->transform().position(FallStart(i));
            // Without this each new fall would begin with the speed gained in the last one. Every
            // entry of falling must have a Rigidbody, as the result is not checked.
            falling[i]->GetComponent<Rigidbody>()->velocity({0, 0, 0});
        }
    }

    // Ten slices 7 units apart, each 10 rows of 50 rays, all pointing along the track. Ray 1234
    // starts at x = 34 * 0.16 - 4 = 1.44, y = 0.3 + 4 * 0.17 = 0.98, z = 14. A run of 2000 uses
    // the first four slices only.
    void BuildRays() {
        for (int i = 0; i < 5000; ++i) {
            const float x = static_cast<float>(i % 50) * 0.16f - 4.0f;
            const float y = 0.3f + static_cast<float>((i / 50) % 10) * 0.17f;
            const float z = static_cast<float>(i / 500) * 7.0f;
            rays.push_back({{x, y, z}, {0, 0, 1}});
        }
    }

    // Finds the bodies behind the soldiers and the dying, so that the raw step can move them
    // without going through the nodes.
    void CollectRaw() {
        btCollisionObjectArray& objects = physics->bulletWorld().getCollisionObjectArray();
        const btTransform carrierPose =
            Pose(carrier->transform().position(), carrier->transform().rotation());
        for (int i = 0; i < objects.size(); ++i) {
            btRigidBody* rb = btRigidBody::upcast(objects[i]);
            if (rb == nullptr || rb->isStaticObject()) continue;
            auto* state = static_cast<detail::PhysicsObject*>(rb->getUserPointer());
            // The kind must be checked before the cast to BodyState below, which is unchecked.
            if (state == nullptr || state->kind != detail::PhysicsObject::Kind::Body) continue;
            GameObject& owner = static_cast<detail::BodyState*>(state)->rigidbody->gameObject();
            // The names must match those given in BuildSquad; a body with another name is left out
            // of the raw step.
            if (owner.name() == "soldier") {
                carriedRaw.push_back(rb);
                // The pose relative to the carrier: a body 0.62 behind it keeps z = -0.62, and
                // with the carrier at 3 AdvanceCarrierRaw puts it at 2.38.
                carriedOffsets.push_back(carrierPose.inverse() * rb->getWorldTransform());
            } else if (owner.name() == "dying") {
                fallingRaw.push_back(rb);
            }
        }
    }

    // The carrier runs 0.1 per step over 10 units and starts again; the dying fall for 1 s.
    void AdvanceCarrier() {
        carrierZ = carrierZ >= 10.0f ? 0.0f : carrierZ + 0.1f;
        carrier->transform().localPosition({0, 0, carrierZ});
        // Counted up before the test, so the first reset comes on the 50th step, not the first.
        if (++steps % 50 == 0) ResetFalling();
    }

    // The same motion as AdvanceCarrier, written straight to the Bullet bodies; the carrier's node
    // stays where it was.
    void AdvanceCarrierRaw() {
        carrierZ = carrierZ >= 10.0f ? 0.0f : carrierZ + 0.1f;
        const btTransform carrierPose(btQuaternion::getIdentity(), btVector3(0, 0, carrierZ));
        for (size_t i = 0; i < carriedRaw.size(); ++i) {
            carriedRaw[i]->setWorldTransform(carrierPose * carriedOffsets[i]);
            // Bullet keeps a second pose for interpolation. Left behind, it would still hold the
            // place before the move.
            carriedRaw[i]->setInterpolationWorldTransform(carriedRaw[i]->getWorldTransform());
            // Setting a transform does not wake a sleeping body, and a sleeping one would drop out
            // of the step being measured.
            carriedRaw[i]->activate(true);
        }
        if (++steps % 50 == 0) {
            for (size_t i = 0; i < fallingRaw.size(); ++i) {
                fallingRaw[i]->setWorldTransform(
                    btTransform(btQuaternion::getIdentity(), ToBt(FallStart(i))));
                fallingRaw[i]->setLinearVelocity(btVector3(0, 0, 0));
                fallingRaw[i]->activate(true);
            }
        }
    }
};

// Built at the first call. The benchmarks call it before their timed loop and before reading the
// allocation count, so the build enters neither figure.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Call it after the loop, when iterations() holds the finished count.
void Report(benchmark::State& state, uint64_t allocationsBefore, uint64_t hits) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs/iter"] =
        static_cast<double>(ss::test::AllocationCount() - allocationsBefore) / iterations;
    // The step benchmarks pass 0 and so show no such counter. For rays, equal values at the same
    // count show that both sides found equally many hits.
    if (hits > 0) state.counters["hits/iter"] = static_cast<double>(hits) / iterations;
}

void BM_RaysOurs(benchmark::State& state) {
    Scene& scene = TheScene();
    const size_t count = static_cast<size_t>(state.range(0));
    const uint64_t before = ss::test::AllocationCount();
    Physics& physics = *scene.physics;
    uint64_t hits = 0;
    for (auto _ : state) {
        // Rays are indexed without a check, so an argument above the 5000 built would read past
        // the end.
        for (size_t i = 0; i < count; ++i) {
            RaycastHit hit;
            hits += physics.Raycast(scene.rays[i].origin, scene.rays[i].direction, kRayLength,
                                    kFlightMask, hit)
                        ? 1
                        : 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    Report(state, before, hits);
}

void BM_RaysRaw(benchmark::State& state) {
    Scene& scene = TheScene();
    btDiscreteDynamicsWorld& bullet = scene.physics->bulletWorld();
    const size_t count = static_cast<size_t>(state.range(0));
    const uint64_t before = ss::test::AllocationCount();
    uint64_t hits = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            const btVector3 from = ToBt(scene.rays[i].origin);
            const btVector3 to = ToBt(scene.rays[i].origin + scene.rays[i].direction * kRayLength);
            btCollisionWorld::ClosestRayResultCallback ray(from, to);
            // Bullet tests the mask both ways. With every group bit set, the ray is not turned
            // away by a body whose own mask leaves out the default group.
            ray.m_collisionFilterGroup = -1;
            ray.m_collisionFilterMask = static_cast<int>(kFlightMask);
            if (state.range(1) != 0)
                ray.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            bullet.rayTest(from, to, ray);
            hits += ray.hasHit() ? 1 : 0;
            // The fraction of the ray's length at the nearest hit: 0.5 is 2.5 units away, and it
            // stays 1 when nothing is hit.
            benchmark::DoNotOptimize(ray.m_closestHitFraction);
        }
    }
    Report(state, before, hits);
}

void BM_StepOurs(benchmark::State& state) {
    Scene& scene = TheScene();
    const uint64_t before = ss::test::AllocationCount();
    for (auto _ : state) {
        scene.AdvanceCarrier();
        scene.physics->Step();
    }
    Report(state, before, 0);
}

void BM_StepRaw(benchmark::State& state) {
    Scene& scene = TheScene();
    btDiscreteDynamicsWorld& bullet = scene.physics->bulletWorld();
    const uint64_t before = ss::test::AllocationCount();
    for (auto _ : state) {
        scene.AdvanceCarrierRaw();
        // With 0 as the substep limit Bullet takes one step of exactly the given time and carries
        // no remainder over, so each iteration does one step.
        bullet.stepSimulation(Time::kFixedDeltaTime, 0, Time::kFixedDeltaTime);
    }
    Report(state, before, 0);
}

// Raw rays: second argument 0 = Bullet's default sub-simplex cast, 1 = the GJK cast we use.
BENCHMARK(BM_RaysOurs)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaysRaw)
    ->Args({2000, 1})
    ->Args({5000, 1})
    ->Args({2000, 0})
    ->Args({5000, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepRaw)->Unit(benchmark::kMicrosecond);

}  // namespace
