// Loading the shipped game, Assets/scene.json with every template and map beside it, into a
// fresh runtime as the game starts (the whole scene: six maps, the stress map's 50 enemies
// and 200 hostages among them), and the same load followed by the first frame, which wakes
// the level flow, the squad and the HUD. Counter "objects": the scene's objects after the load.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "content/game_content.h"
#include "content/scene_loader.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "platform/world.h"

namespace {

std::unique_ptr<ss::World> LoadGame() {
    ss::RuntimeOptions options;
    options.inMemorySettings = true;
    std::unique_ptr<ss::World> world = ss::CreateRuntime(options);
    world->log().SetSink([](ss::LogLevel, std::string_view) {});
    ss::content::RegisterGameTypesAndActions(*world);
    ss::content::LoadOptions load;
    load.checks = ss::content::GameLoadChecks();
    ss::content::LoadedContent loaded;
    std::string error;
    if (!ss::content::LoadSceneFile(*world, std::string(SS_SOURCE_DIR) + "/Assets/scene.json", load,
                                    loaded, error)) {
        std::fprintf(stderr, "game_scene_load: %s\n", error.c_str());
        std::abort();
    }
    return world;
}

void BM_LoadGameScene(benchmark::State& state) {
    size_t objects = 0;
    for (auto _ : state) {
        std::unique_ptr<ss::World> world = LoadGame();
        objects = world->objectCount();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadGameScene)->Unit(benchmark::kMillisecond);

void BM_LoadGameSceneAndFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<ss::World> world = LoadGame();
        ss::FrameDriver::Tick(*world, 1.0f / 60.0f);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadGameSceneAndFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
