// The UI's per-frame work on a HUD-sized tree: the frame layout, the renderer's draw list
// and one hit test, for 100 and 400 elements (panels of 20 nested two deep); and the draw
// list when a panel has moved since the last one (the list's kept shape is retaken).
// Counter "allocs/op": heap allocations per call once warm (must be 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "engine/frame_driver.h"
#include "engine/render_install.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace {

using namespace ss;

void BuildHud(World& world, int elements) {
    InstallRenderAndUi(world, {1080, 1920});
    auto* canvas = world.CreateObject("Hud")->AddComponent<Canvas>();
    canvas->referenceResolution({1080, 1920});
    const int panels = elements / 20;
    for (int p = 0; p < panels; ++p) {
        GameObject* panel = world.CreateObject("panel", &canvas->transform());
        auto* rect = panel->AddComponent<RectTransform>();
        rect->anchorMin({0, static_cast<float>(p) / static_cast<float>(panels)});
        rect->anchorMax({1, static_cast<float>(p + 1) / static_cast<float>(panels)});
        rect->sizeDelta({0, 0});
        panel->AddComponent<Image>();
        for (int i = 1; i < 20; ++i) {
            GameObject* item = world.CreateObject("item", &panel->transform());
            auto* r = item->AddComponent<RectTransform>();
            r->anchorMin({static_cast<float>(i) / 20.0f, 0.5f});
            r->anchorMax(r->anchorMin());
            r->sizeDelta({40, 40});
            item->AddComponent<Image>();
            if (i % 5 == 0) item->AddComponent<Button>();
        }
    }
    for (int i = 0; i < 3; ++i) FrameDriver::Tick(world, 1.0f / 60.0f);
}

template <class Work>
void Measure(benchmark::State& state, Work work) {
    World world;
    world.log().SetSink([](LogLevel, std::string_view) {});
    BuildHud(world, static_cast<int>(state.range(0)));
    UiSystem& ui = world.Service<UiSystem>();
    work(ui);  // warm the buffers
    const uint64_t before = test::AllocationCount();
    uint64_t ops = 0;
    for (auto _ : state) {
        work(ui);
        ++ops;
    }
    state.counters["allocs/op"] =
        static_cast<double>(test::AllocationCount() - before) / static_cast<double>(ops);
}

void BM_UiLayout(benchmark::State& state) {
    Measure(state, [](UiSystem& ui) { ui.Layout(); });
}

void BM_UiDrawList(benchmark::State& state) {
    std::vector<UiDrawItem> items;
    Measure(state, [&](UiSystem& ui) {
        ui.CollectDrawList(items);
        benchmark::DoNotOptimize(items.data());
    });
}

void BM_UiHitTest(benchmark::State& state) {
    std::vector<UiHit> hits;
    Measure(state, [&](UiSystem& ui) {
        ui.RaycastAll({540, 960}, hits);
        benchmark::DoNotOptimize(hits.data());
    });
}

void BM_UiDrawListAfterAMove(benchmark::State& state) {
    std::vector<UiDrawItem> items;
    Measure(state, [&](UiSystem& ui) {
        Transform& hud = ui.canvases().front()->transform();
        hud.GetChild(0).SetSiblingIndex(hud.childCount());  // the first panel goes last
        ui.CollectDrawList(items);
        benchmark::DoNotOptimize(items.data());
    });
}

BENCHMARK(BM_UiLayout)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiDrawList)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiHitTest)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiDrawListAfterAMove)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
