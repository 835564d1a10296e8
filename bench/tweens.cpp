// The tween stage with many running tweens, and with tweens starting and ending all the
// time. Counter "allocs/frame": heap allocations per steady-state frame (must be 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "engine/frame_driver.h"
#include "engine/services.h"
#include "platform/scene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Scene {
    ss::World world;
    ss::Tweens& tweens;
    std::vector<ss::Transform*> nodes;

    explicit Scene(int count) : tweens(ss::InstallTweens(world)) {
        world.log().SetSink([](ss::LogLevel, std::string_view) {});
        tweens.Reserve(static_cast<size_t>(count) * 2);
        for (int i = 0; i < count; ++i) nodes.push_back(&world.CreateObject("node")->transform());
    }
};

// Ticks the scene once per iteration and reports allocations per frame and time per tween.
void MeasureFrames(benchmark::State& state, Scene& scene, int tweens) {
    const uint64_t before = ss::test::AllocationCount();
    uint64_t frames = 0;
    for (auto _ : state) {
        ss::FrameDriver::Tick(scene.world, kFrame);
        ++frames;
    }
    const uint64_t allocations = ss::test::AllocationCount() - before;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["ns/tween"] = benchmark::Counter(
        static_cast<double>(tweens),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Long tweens of every kind the game uses, all running: the cost of one frame.
void BM_RunningTweens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene(count);
    float sink = 0.0f;
    for (int i = 0; i < count; ++i) {
        ss::Transform& node = *scene.nodes[static_cast<size_t>(i)];
        switch (i % 5) {
            case 0:
                scene.tweens.LocalMove(node, glm::vec3(1.0f), 1e6f);
                break;
            case 1:
                scene.tweens.LocalMoveZ(node, 5.0f, 1e6f, ss::Ease::Linear);
                break;
            case 2:
                scene.tweens.Scale(node, glm::vec3(2.0f), 1e6f, ss::Ease::OutBack);
                break;
            case 3:
                scene.tweens.LocalRotate(node, {-90.0f, 0.0f, 0.0f}, 1e6f);
                break;
            default:
                scene.tweens.Value(nullptr, 0.0f, 1.0f, 1e6f, [&sink](float v) { sink += v; });
                break;
        }
    }
    for (int i = 0; i < 3; ++i) ss::FrameDriver::Tick(scene.world, kFrame);
    MeasureFrames(state, scene, count);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_RunningTweens)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Short moves that restart from their completion callback, as formation moves and coin
// flights do: starting, ending and the callbacks, at steady state.
void BM_ChurningTweens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene(count);
    struct Restart {
        Scene* scene;
        ss::Transform* node;
        void operator()() const {
            scene->tweens.LocalMove(*node, -node->localPosition() + glm::vec3(0.1f), 0.1f,
                                    Restart{*this});
        }
    };
    for (ss::Transform* node : scene.nodes) Restart{&scene, node}();
    for (int i = 0; i < 20; ++i) ss::FrameDriver::Tick(scene.world, kFrame);
    MeasureFrames(state, scene, count);
}
BENCHMARK(BM_ChurningTweens)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
