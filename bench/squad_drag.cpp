// One frame of a squad under a drag, at several squad sizes: a reshaping step with its
// layout, a full refresh, and the world's frame (the manager's pointer sample, the stack
// refresh routines and every running move). Stacking and spreading alternate, so the squad
// keeps its size and shape from frame to frame. The cost per soldier should stay flat.
// SquadReshapeOnly times the squad's own part alone (the bookkeeping and the moves it
// starts); the world's frame still runs, untimed, so the running moves stay as many.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "engine/frame_driver.h"
#include "squad_scene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void RunSquadFrames(benchmark::State& state, bool timeTheWorld) {
    const int soldiers = static_cast<int>(state.range(0));
    ss::World world;
    world.log().SetSink([](ss::LogLevel, std::string_view) {});
    ss::test::SquadSceneOptions options;
    options.createSoliderCount = soldiers;
    ss::test::SquadScene scene(world, options);
    world.input().QueuePointerDown({500.0f, 800.0f});  // held still: sampled, no step
    ss::FrameDriver::Tick(world, kFrame);
    ss::SolidersManager& manager = *scene.manager;

    bool stack = true;
    bool timing = false;
    auto frame = [&] {
        if (stack) {
            manager.HeapUp();
        } else {
            manager.SpreadMidSoliders();
        }
        stack = !stack;
        manager.UpdateAllPos();
        if (timing && !timeTheWorld) state.PauseTiming();
        ss::FrameDriver::Tick(world, kFrame);
        if (timing && !timeTheWorld) state.ResumeTiming();
    };
    for (int i = 0; i < 120; ++i) frame();
    timing = true;  // every buffer at its working size

    const uint64_t allocationsBefore = ss::test::AllocationCount();
    for (auto _ : state) frame();
    const auto allocations = static_cast<double>(ss::test::AllocationCount() - allocationsBefore);
    timing = false;

    state.counters["soldiers"] = soldiers;
    state.counters["per_soldier"] = benchmark::Counter(
        soldiers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}

void SquadDragFrame(benchmark::State& state) {
    RunSquadFrames(state, true);
}
void SquadReshapeOnly(benchmark::State& state) {
    RunSquadFrames(state, false);
}

BENCHMARK(SquadDragFrame)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(SquadReshapeOnly)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
