// How loading costs grow with size: the scan for a member name given twice in one object,
// tearing down a world of many root objects, and the rollback of a refused load of many
// roots. Each runs at three sizes, each twice the last: a linear cost doubles from one to
// the next, a quadratic one quadruples.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/json_location.h"
#include "content/scene_loader.h"
#include "content_fixture.h"

namespace {

// One object with n distinct members and the first one again at the end.
std::string ManyKeys(int n) {
    std::string text = "{";
    for (int i = 0; i < n; ++i)
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    return text + "\"k0\": 0}";
}

void BM_DuplicateKeyScan(benchmark::State& state) {
    const std::string text = ManyKeys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto found = ss::content::FindDuplicateKey(text);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_DuplicateKeyScan)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TeardownRoots(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<ss::World>();
        for (int i = 0; i < n; ++i) world->CreateObject("R");
        state.ResumeTiming();
        world.reset();
    }
}
BENCHMARK(BM_TeardownRoots)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);

// n plain roots and a bad one at the end: everything is built, then all of it undone.
void BM_RefusedLoadRollback(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string objects;
    for (int i = 0; i < n; ++i) objects += "{\"name\": \"R\"},";
    ss::content::ContentFiles files =
        ss::test::SceneOnly("{\"version\": 1, \"objects\": [" + objects + "{\"name\": 3}]}");
    for (auto _ : state) {
        ss::World world;
        ss::content::LoadedContent loaded;
        std::string error;
        benchmark::DoNotOptimize(ss::content::LoadContent(world, files, {}, loaded, error));
    }
}
BENCHMARK(BM_RefusedLoadRollback)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
