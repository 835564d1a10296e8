// Content costs: loading a 2000-object scene (plain objects, and the same count made of
// template instances), and instantiating a loaded 20-object template, the clone path the
// pools take, next to building the same 20 objects from their JSON.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/scene_loader.h"
#include "content_fixture.h"
#include "engine/frame_driver.h"

namespace {

using ss::content::ContentFile;
using ss::content::ContentFiles;

// One object with a Probe that sets a handful of fields and one reference.
std::string ProbeObject(const std::string& name, int i, const std::string& target) {
    return "{\"name\": \"" + name + "\", \"position\": [" + std::to_string(i % 7) + ", 0, " +
           std::to_string(i) +
           "], \"components\": [{\"type\": \"Probe\", \"fields\": {\"speed\": " +
           std::to_string(i) + ".5, \"label\": \"" + name +
           "\", \"offset\": [1, 2, 3], \"mode\": \"Run\", \"target\": \"" + target +
           "\", \"weights\": [0.5, 1.5]}}]}";
}

// 100 roots of 20 objects each (a root and 19 children), every Probe pointing at its root.
ContentFiles PlainScene() {
    std::string objects;
    for (int r = 0; r < 100; ++r) {
        const std::string root = "R" + std::to_string(r);
        std::string children;
        for (int c = 0; c < 19; ++c) {
            children += (c ? "," : "") + ProbeObject("C" + std::to_string(c), c, "/" + root);
        }
        std::string object = ProbeObject(root, r, "/" + root);
        object.insert(object.size() - 1, ", \"children\": [" + children + "]");
        objects += (r ? "," : "") + object;
    }
    ContentFiles files;
    files.scene = {"bench.json", "{\"version\": 1, \"objects\": [" + objects + "]}"};
    return files;
}

// A 20-object template: a root and 19 children, references relative to the root.
ContentFile TwentyObjectTemplate() {
    std::string children;
    for (int c = 0; c < 19; ++c)
        children += (c ? "," : "") + ProbeObject("C" + std::to_string(c), c, ".");
    std::string root = ProbeObject("Squad", 0, "C3");
    root.insert(root.size() - 1, ", \"children\": [" + children + "]");
    return {"templates/squad.json", "{\"version\": 1, \"template\": " + root + "}"};
}

// 100 instances of the 20-object template, each with one override.
ContentFiles InstanceScene() {
    std::string objects;
    for (int r = 0; r < 100; ++r) {
        objects += std::string(r ? "," : "") + "{\"instance\": \"Squad\", \"name\": \"S" +
                   std::to_string(r) +
                   "\", \"overrides\": [{\"path\": \"C1\", \"component\": \"Probe\", \"fields\": "
                   "{\"speed\": 2}}]}";
    }
    ContentFiles files;
    files.scene = {"bench.json", "{\"version\": 1, \"objects\": [" + objects + "]}"};
    files.templates = {TwentyObjectTemplate()};
    return files;
}

void LoadOnce(benchmark::State& state, const ContentFiles& files) {
    for (auto _ : state) {
        auto world = std::make_unique<ss::World>();
        ss::test::RegisterProbeTypes(world->componentTypes());
        world->log().SetSink([](ss::LogLevel, std::string_view) {});
        ss::content::LoadedContent loaded;
        std::string error;
        if (!ss::content::LoadContent(*world, files, {}, loaded, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(loaded.objects.data());
        state.PauseTiming();  // tearing the world down is not part of the load
        world.reset();
        state.ResumeTiming();
    }
}

void BM_Load2000PlainObjects(benchmark::State& state) {
    LoadOnce(state, PlainScene());
}
BENCHMARK(BM_Load2000PlainObjects)->Unit(benchmark::kMillisecond);

void BM_Load2000ObjectsAsInstances(benchmark::State& state) {
    LoadOnce(state, InstanceScene());
}
BENCHMARK(BM_Load2000ObjectsAsInstances)->Unit(benchmark::kMillisecond);

// The clone path: Instantiate a loaded 20-object template (with its components waking).
// The clone is destroyed and a frame runs outside the timing, so start queues stay short.
void BM_Instantiate20ObjectTemplate(benchmark::State& state) {
    ss::World world;
    ss::test::RegisterProbeTypes(world.componentTypes());
    std::string error;
    if (!ss::content::LoadTemplates(world, {TwentyObjectTemplate()}, error))
        state.SkipWithError(error.c_str());
    const ss::ObjectTemplate squad = world.FindTemplate("Squad");
    for (auto _ : state) {
        ss::GameObject* clone = world.Instantiate(squad);
        benchmark::DoNotOptimize(clone);
        state.PauseTiming();
        world.DestroyImmediate(clone);
        ss::FrameDriver::Tick(world, 1.0f / 60.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate20ObjectTemplate)->Unit(benchmark::kMicrosecond);

// The same 20 objects built from JSON by the loader (one instance in a scene; the timing
// includes parsing the scene and the template file and building the template itself).
void BM_Build20ObjectInstanceFromJson(benchmark::State& state) {
    ContentFiles files;
    files.scene = {"bench.json", R"({"version": 1, "objects": [{"instance": "Squad"}]})"};
    files.templates = {TwentyObjectTemplate()};
    ss::World world;
    ss::test::RegisterProbeTypes(world.componentTypes());
    world.log().SetSink([](ss::LogLevel, std::string_view) {});
    for (auto _ : state) {
        ss::content::LoadedContent loaded;
        std::string error;
        if (!ss::content::LoadContent(world, files, {}, loaded, error))
            state.SkipWithError(error.c_str());
        state.PauseTiming();
        world.DestroyImmediate(loaded.objects[0]);
        world.DestroyImmediate(world.FindTemplate("Squad").root());
        ss::FrameDriver::Tick(world, 1.0f / 60.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Build20ObjectInstanceFromJson)->Unit(benchmark::kMicrosecond);

}  // namespace
