// Scene W, the worst-case frame, and the sweeps around it: a squad mid-run with a drag under
// way, its soldiers firing, bullets in flight over a track of 300 colliders with 50 enemies,
// and the HUD up. Everything is the game's own objects: the squad scene's soldiers
// (Solider with its Rigidbody, capsule, animator, gun and items) under the running carrier
// (SolidersParent) and the squad manager, reshaped every frame as a drag reshapes it (a
// stack, then a spread), the level manager's run flags, the UI manager with its slider
// and a 100-element canvas; Bullet, GunController, Enemy and Obs on the track.
//
// The soldiers' guns fire every 0.5 s with a flight time of 1 s; guns along the track top
// the bullets up to the count asked for each frame, as in the combat benchmark (bullets
// come in four templates, one per gun level, so the pools' caps hold 4000). Every 300
// frames the carrier goes back to its start, as a new attempt puts it.
//
// Arguments: bullets in flight, soldiers, and whether rays use the physics service's ray
// index (1) or walk Bullet's broadphase (0), side by side in one run.
// Counters: "allocs/frame" (heap allocations per steady frame, must be 0),
// "bullets" (in flight after a frame, averaged), "soldiers" (living at the end), "shots/frame",
// "warnings" (lines above info during the frames, must be 0).
//
// Instructions per frame under callgrind: tools/callgrind_frame.sh (it collects
// MeasuredFrame only, so the scene's build and warm-up are left out).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "alloc_counter.h"
#include "combat/bullet.h"
#include "combat/gun_controller.h"
#include "combat_track.h"
#include "engine/bullet_physics.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "level/level_manager.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "pool/object_pool.h"
#include "pool/object_pool_manager.h"
#include "squad_scene.h"

namespace {

using namespace ss;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kTrackGuns = 400;
constexpr int kHudElements = 100;
constexpr int kFramesPerAttempt = 300;

class FloatField final : public FieldVisitor {
public:
    FloatField(std::string_view name, float value) : name_(name), value_(value) {}
    void Visit(const FieldInfo& field, void* value) override {
        if (field.name == name_) *static_cast<float*>(value) = value_;
    }

private:
    std::string_view name_;
    float value_;
};

class SceneW {
public:
    SceneW(size_t bullets, int soldiers, bool rayIndex) : inFlightGoal_(bullets) {
        RuntimeOptions options;
        options.inMemorySettings = true;
        world_ = CreateRuntime(options);
        world_->log().SetSink([this](LogLevel level, std::string_view line) {
            // The first few say why, should a change break the scene.
            if (level != LogLevel::Info && warnings < 5) {
                std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
            }
            warnings += level != LogLevel::Info;
        });
        static_cast<BulletPhysics&>(world_->Service<Physics>()).useRayIndex(rayIndex);
        test::SquadSceneOptions squadOptions;
        squadOptions.createSoliderCount = soldiers;
        squadOptions.withLevelAndHud = true;
        squad_ = std::make_unique<test::SquadScene>(*world_, squadOptions);
        pools_ = ObjectPoolManager::Instance(*world_);
        BuildBulletTemplates();
        ArmTheSoldiers();
        BuildTrack();
        BuildTrackGuns();
        BuildHud();
        FindBulletPools();
        // Past every first frame, with the pools, the effects and their returns at their
        // working sizes: hit effects live 2 s.
        world_->input().QueuePointerDown({540.0f, 800.0f});
        squad_->level->startGame = true;
        squad_->carrier->startMoving(true);
        for (int i = 0; i < 2 * kFramesPerAttempt; ++i) Frame();
        warnings = 0;
    }

    void Frame() {
        // The drag: the squad stacks and spreads on alternate frames.
        if (stack_) {
            squad_->manager->HeapUp();
        } else {
            squad_->manager->SpreadMidSoliders();
        }
        stack_ = !stack_;
        squad_->manager->UpdateAllPos();
        if (++frames_ % kFramesPerAttempt == 0) squad_->carrier->Init();
        Refill();
        ss::FrameDriver::Tick(*world_, kFrame);
    }

    size_t inFlight() const {
        size_t flying = 0;
        for (const ObjectPool* pool : bulletPools_) flying += pool->spawnedCount();
        return flying;
    }
    size_t soldiers() const { return squad_->LivingSoliders().size(); }

    uint64_t warnings = 0;
    uint64_t shots = 0;

private:
    void BuildBulletTemplates() {
        world_->CreateTemplate("HitFVX");
        for (int level = 0; level < 4; ++level) {
            const std::string name = "Bullet" + std::to_string(level);
            GameObject* root = world_->CreateTemplate(name);
            root->AddComponent<TrailRenderer>();
            Bullet* bullet = root->AddComponent<Bullet>();
            bullet->damage = 1.0f;
            bullet->hitFVXTemplate = world_->FindTemplate("HitFVX");
            FloatField speed("shootSpeed", 20.0f);
            bullet->VisitFields(speed);
            bulletTemplates_.push_back(world_->FindTemplate(name));
        }
    }

    // The soldier template's gun fires the bullets from the gun's own node.
    void ArmTheSoldiers() {
        Transform* gunNode = squad_->soliderTemplate.root()->transform().Find("Gun");
        GunController* gun = gunNode->gameObject().GetComponent<GunController>();
        gun->firePoint = gunNode;
        gun->bulletTemplate = bulletTemplates_;
        gun->fireRate = 0.5f;
        gun->fireDistance = 1.0f;
    }

    void BuildTrack() {
        BuildCombatTrack(*world_);
        // The squad runs through the track: its layer meets none of the track's.
        PhysicsSettings settings = world_->Service<Physics>().settings();
        for (const int layer : {0, 2, 10, 11, 12}) settings.IgnoreLayerCollision(9, layer);
        world_->Service<Physics>().settings(settings);
    }

    void BuildTrackGuns() {
        // Spread over a wider and taller band than the track, so that most bullets run
        // their full flight and a few hit something.
        for (int i = 0; i < kTrackGuns; ++i) {
            GameObject* o = world_->CreateObject("gun", nullptr, false);
            const float x = static_cast<float>(i % 40) * 0.6f - 12.0f;
            const float y = 0.4f + static_cast<float>((i / 40) % 10) * 0.35f;
            const float z = 8.0f + static_cast<float>(i) * 0.35f;
            o->transform().position({x, y, z});
            GunController* gun = o->AddComponent<GunController>();
            gun->firePoint = &o->transform();
            gun->bulletTemplate = bulletTemplates_;
            gun->gunLevel = i % 4;
            gun->fireRate = 0.0f;
            gun->fireDistance = 0.3f;
            trackGuns_.push_back(gun);
            o->SetActive(true);
        }
    }

    // Panels of 20 images, one in five a button, over the screen.
    void BuildHud() {
        auto* canvas = world_->CreateObject("Hud")->AddComponent<Canvas>();
        canvas->referenceResolution({1080, 1920});
        const int panels = kHudElements / 20;
        for (int p = 0; p < panels; ++p) {
            GameObject* panel = world_->CreateObject("panel", &canvas->transform());
            auto* rect = panel->AddComponent<RectTransform>();
            rect->anchorMin({0, static_cast<float>(p) / static_cast<float>(panels)});
            rect->anchorMax({1, static_cast<float>(p + 1) / static_cast<float>(panels)});
            rect->sizeDelta({0, 0});
            panel->AddComponent<Image>();
            for (int i = 1; i < 20; ++i) {
                GameObject* item = world_->CreateObject("item", &panel->transform());
                auto* r = item->AddComponent<RectTransform>();
                r->anchorMin({static_cast<float>(i) / 20.0f, 0.5f});
                r->anchorMax(r->anchorMin());
                r->sizeDelta({40, 40});
                item->AddComponent<Image>();
                if (i % 5 == 0) item->AddComponent<Button>();
            }
        }
    }

    // One shot of each level makes the bullet pools, kept for counting what flies.
    void FindBulletPools() {
        for (size_t i = 0; i < bulletTemplates_.size(); ++i) trackGuns_[i]->Shoot();
        for (ObjectPool* pool : pools_->pools()) {
            for (const ObjectTemplate& t : bulletTemplates_) {
                if (pool->objectTemplate.root() == t.root()) bulletPools_.push_back(pool);
            }
        }
    }

    // Fires from the track's guns until the goal flies: a gun with no fire period fires at
    // every call.
    void Refill() {
        for (size_t flying = inFlight(); flying < inFlightGoal_; ++flying) {
            trackGuns_[nextGun_]->Shoot();
            ++shots;
            nextGun_ = (nextGun_ + 1) % trackGuns_.size();
        }
    }

    size_t inFlightGoal_;
    std::unique_ptr<World> world_;
    std::unique_ptr<test::SquadScene> squad_;
    ObjectPoolManager* pools_ = nullptr;
    std::vector<ObjectTemplate> bulletTemplates_;
    std::vector<GunController*> trackGuns_;
    std::vector<ObjectPool*> bulletPools_;
    size_t nextGun_ = 0;
    uint64_t frames_ = 0;
    bool stack_ = true;
};

// The frames callgrind collects.
__attribute__((noinline)) void MeasuredFrame(SceneW& scene) {
    scene.Frame();
}

SceneW& SceneFor(size_t bullets, int soldiers, bool rayIndex) {
    static std::map<std::tuple<size_t, int, bool>, std::unique_ptr<SceneW>> scenes;
    auto& scene = scenes[{bullets, soldiers, rayIndex}];
    if (scene == nullptr) scene = std::make_unique<SceneW>(bullets, soldiers, rayIndex);
    return *scene;
}

void BM_SceneW(benchmark::State& state) {
    SceneW& scene = SceneFor(static_cast<size_t>(state.range(0)), static_cast<int>(state.range(1)),
                             state.range(2) != 0);
    const uint64_t warningsBefore = scene.warnings;
    const uint64_t shotsBefore = scene.shots;
    // The counts are taken outside the frames and their allocations: they build lists.
    uint64_t allocations = 0;
    double bullets = 0;
    for (auto _ : state) {
        const uint64_t before = ss::test::AllocationCount();
        MeasuredFrame(scene);
        allocations += ss::test::AllocationCount() - before;
        state.PauseTiming();
        bullets += static_cast<double>(scene.inFlight());
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
    state.counters["bullets"] = bullets / frames;
    state.counters["soldiers"] = static_cast<double>(scene.soldiers());
    state.counters["shots/frame"] = static_cast<double>(scene.shots - shotsBefore) / frames;
    state.counters["warnings"] = static_cast<double>(scene.warnings - warningsBefore);
}

void SceneWArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bullets", "soldiers", "index"});
    for (const int index : {1, 0}) b->Args({2000, 200, index});
}
void BulletSweep(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bullets", "soldiers", "index"});
    for (const int bullets : {500, 1000, 2000, 3000, 4000}) b->Args({bullets, 200, 1});
}
void SoldierSweep(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bullets", "soldiers", "index"});
    for (const int soldiers : {20, 50, 100, 200, 400}) b->Args({2000, soldiers, 1});
}

// SS_BENCH_FRAMES=n runs every entry for exactly n frames (tools/callgrind_frame.sh).
void HoldFrames(benchmark::internal::Benchmark* b) {
    if (const char* frames = std::getenv("SS_BENCH_FRAMES")) b->Iterations(std::atoi(frames));
}

BENCHMARK(BM_SceneW)->Apply(SceneWArgs)->Apply(HoldFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneW)
    ->Name("BM_BulletSweep")
    ->Apply(BulletSweep)
    ->Apply(HoldFrames)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneW)
    ->Name("BM_SoldierSweep")
    ->Apply(SoldierSweep)
    ->Apply(HoldFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
