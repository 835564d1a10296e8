// One frame of a squad under a drag, at several squad sizes: a reshaping step with its
// layout, a full refresh, and the world's frame (the manager's pointer sample, the stack
// refresh routines and every running move). Stacking and spreading alternate, so the squad
// keeps its size and shape from frame to frame. The cost per soldier should stay flat.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "squad_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void SquadDragFrame(benchmark::State& state) {
    const int soldiers = static_cast<int>(state.range(0));
    ss::World world;
    world.log().SetSink([](ss::LogLevel, std::string_view) {});
    ss::test::SquadSceneOptions options;
    options.createSoliderCount = soldiers;
    ss::test::SquadScene scene(world, options);
    world.input().QueuePointerDown({500.0f, 800.0f});  // held still: sampled, no step
    world.Tick(kFrame);
    ss::SolidersManager& manager = *scene.manager;

    bool stack = true;
    auto frame = [&] {
        if (stack) {
            manager.HeapUp();
        } else {
            manager.SpreadMidSoliders();
        }
        stack = !stack;
        manager.UpdateAllPos();
        world.Tick(kFrame);
    };
    for (int i = 0; i < 120; ++i) frame();  // every buffer at its working size

    const uint64_t allocationsBefore = ss::test::AllocationCount();
    for (auto _ : state) frame();
    const auto allocations = static_cast<double>(ss::test::AllocationCount() - allocationsBefore);

    state.counters["soldiers"] = soldiers;
    state.counters["per_soldier"] = benchmark::Counter(soldiers, benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}

BENCHMARK(SquadDragFrame)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
