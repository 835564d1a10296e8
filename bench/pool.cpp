// Reuse against re-creation: spawn plus despawn of a pooled clone of a 20-component
// template, against instantiate plus destroy of the same template.
// Counter "allocs/op": heap allocations per operation pair (the pooled pair must be 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "engine/frame_driver.h"
#include "level/register_game_components.h"
#include "platform/world.h"
#include "pool/object_pool_manager.h"

namespace {

// A component with designer values of the kinds real ones have, so cloning does real work.
class Part final : public ss::Component {
public:
    float speed = 1.0f;
    glm::vec3 offset{0.0f};
    ss::Ref<ss::Transform> anchor;
    void VisitFields(ss::FieldVisitor& v) override {
        v("speed", speed);
        v("offset", offset);
        v("anchor", anchor);
    }
};

// A root and four children, four parts each: 20 components.
ss::ObjectTemplate MakeTwentyPartTemplate(ss::World& world) {
    world.componentTypes().Register<Part>("Part");
    ss::GameObject* root = world.CreateTemplate("Soldier");
    ss::GameObject* holders[5] = {root};
    for (int i = 1; i < 5; ++i) holders[i] = world.CreateObject("piece", &root->transform());
    for (ss::GameObject* holder : holders) {
        for (int k = 0; k < 4; ++k) holder->AddComponent<Part>()->anchor = &root->transform();
    }
    return ss::ObjectTemplate(root);
}

struct Scene {
    Scene() {
        world.log().SetSink([](ss::LogLevel, std::string_view) {});
        ss::RegisterGameComponents(world.componentTypes());
        manager = world.CreateObject("PoolManager")->AddComponent<ss::ObjectPoolManager>();
        soldier = MakeTwentyPartTemplate(world);
    }
    ss::World world;
    ss::ObjectPoolManager* manager = nullptr;
    ss::ObjectTemplate soldier;
};

const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);
// Both loops run a frame every so many pairs, as the game would: that is when deferred
// destroys are carried out and newly woken components start.
constexpr int kPairsPerFrame = 64;

void BM_PoolSpawnDeSpawn(benchmark::State& state) {
    Scene scene;
    // Warm the pool, its containers and the first frames once.
    scene.manager->DeSpawn(
        &scene.manager->Spawn(scene.soldier, {1, 0, 2}, kIdentity, -1)->gameObject());
    for (int i = 0; i < 3; ++i) ss::FrameDriver::Tick(scene.world, 1.0f / 60.0f);
    const uint64_t before = ss::test::AllocationCount();
    int pairs = 0;
    for (auto _ : state) {
        ss::Transform* clone = scene.manager->Spawn(scene.soldier, {1, 0, 2}, kIdentity, -1);
        benchmark::DoNotOptimize(clone);
        scene.manager->DeSpawn(&clone->gameObject());
        if (++pairs % kPairsPerFrame == 0) ss::FrameDriver::Tick(scene.world, 1.0f / 60.0f);
    }
    state.counters["allocs/op"] = static_cast<double>(ss::test::AllocationCount() - before) /
                                  static_cast<double>(state.iterations());
}
BENCHMARK(BM_PoolSpawnDeSpawn);

void BM_InstantiateDestroy(benchmark::State& state) {
    Scene scene;
    const uint64_t before = ss::test::AllocationCount();
    int pairs = 0;
    for (auto _ : state) {
        ss::GameObject* clone = scene.world.Instantiate(scene.soldier, {1, 0, 2}, kIdentity);
        benchmark::DoNotOptimize(clone);
        scene.world.Destroy(clone);
        if (++pairs % kPairsPerFrame == 0) ss::FrameDriver::Tick(scene.world, 1.0f / 60.0f);
    }
    state.counters["allocs/op"] = static_cast<double>(ss::test::AllocationCount() - before) /
                                  static_cast<double>(state.iterations());
}
BENCHMARK(BM_InstantiateDestroy);

// Many clones out at once, each returned in the order handed out (as bullets are): the
// return must not cost more as more clones are out.
void BM_PoolReturnOldestOfMany(benchmark::State& state) {
    Scene scene;
    const int out = static_cast<int>(state.range(0));
    std::vector<ss::Ref<ss::GameObject>> handedOut(static_cast<size_t>(out));
    for (auto& clone : handedOut)
        clone = &scene.manager->Spawn(scene.soldier, {1, 0, 2}, kIdentity, -1)->gameObject();
    for (int i = 0; i < 3; ++i) ss::FrameDriver::Tick(scene.world, 1.0f / 60.0f);
    const uint64_t before = ss::test::AllocationCount();
    size_t oldest = 0;
    int pairs = 0;
    for (auto _ : state) {
        scene.manager->DeSpawn(handedOut[oldest]);
        handedOut[oldest] =
            &scene.manager->Spawn(scene.soldier, {1, 0, 2}, kIdentity, -1)->gameObject();
        oldest = (oldest + 1) % handedOut.size();
        if (++pairs % kPairsPerFrame == 0) ss::FrameDriver::Tick(scene.world, 1.0f / 60.0f);
    }
    state.counters["allocs/op"] = static_cast<double>(ss::test::AllocationCount() - before) /
                                  static_cast<double>(state.iterations());
}
BENCHMARK(BM_PoolReturnOldestOfMany)->Arg(16)->Arg(1000);

}  // namespace
