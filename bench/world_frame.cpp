// One frame of a world with N objects, each with one updating component.
// Counter "allocs/frame": heap allocations per steady-state frame (must be 0).
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/frame_driver.h"
#include "platform/world.h"

namespace {

class Mover final : public ss::Component {
public:
    float speed = 1.0f;

protected:
    void Update() override { transform().Translate({0.0f, 0.0f, speed * time().deltaTime()}); }
};

void BM_WorldFrame(benchmark::State& state) {
    ss::World world;
    world.log().SetSink([](ss::LogLevel, std::string_view) {});
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) world.CreateObject("mover")->AddComponent<Mover>();
    for (int i = 0; i < 3; ++i) ss::FrameDriver::Tick(world, 1.0f / 60.0f);  // past Start

    const uint64_t before = ss::test::AllocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        ss::FrameDriver::Tick(world, 1.0f / 60.0f);
        ++frames;
    }
    const uint64_t allocations = ss::test::AllocationCount() - before;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["ns/object"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorldFrame)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same movers, each beside three components without a frame update (as colliders,
// renderers and labels are): the frame's cost should stay that of the movers alone.
class Idle final : public ss::Component {
public:
    float value = 0.0f;
};

void BM_WorldFrameWithIdleComponents(benchmark::State& state) {
    ss::World world;
    world.log().SetSink([](ss::LogLevel, std::string_view) {});
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        ss::GameObject* object = world.CreateObject("mover");
        object->AddComponent<Mover>();
        for (int k = 0; k < 3; ++k) object->AddComponent<Idle>();
    }
    for (int i = 0; i < 3; ++i) ss::FrameDriver::Tick(world, 1.0f / 60.0f);  // past Start

    const uint64_t before = ss::test::AllocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        ss::FrameDriver::Tick(world, 1.0f / 60.0f);
        ++frames;
    }
    const uint64_t allocations = ss::test::AllocationCount() - before;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_WorldFrameWithIdleComponents)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
