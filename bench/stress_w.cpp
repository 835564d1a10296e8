// Scene W on the shipped game: Assets/scene.json loaded as the game loads it, the stress
// map shown, 200 soldiers bought, the run started by a tap on the start screen and a drag
// under way (the finger sweeps left and right across the screen, held down), the HUD up.
// The stress map's own enemies fall to the volleys of the warm-up, so 50 more (Enemy, never
// dying) stand along its track and keep the hits coming; guns along it top the bullets in
// flight up to 2000 each frame, on top of what the soldiers' own guns fire. Every 300
// frames the carrier goes back to its start, as a new attempt puts it, so the run never
// reaches the finish.
//
// The squad's layer is kept from touching the track's pieces: a squad that lost soldiers
// to walls would not stay the same scene from frame to frame.
//
// Counters as in scene_w.cpp: "allocs/frame" (must be 0), "bullets" (in flight after a
// frame, averaged), "soldiers" (living at the end), "running" (1 while the run is on),
// "warnings" (must be 0). Argument: the ray index on (1) or off (0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_counter.h"
#include "combat/enemy.h"
#include "combat/gun_controller.h"
#include "content/game_content.h"
#include "content/scene_loader.h"
#include "engine/bullet_physics.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "level/level_manager.h"
#include "platform/physics.h"
#include "platform/settings.h"
#include "platform/world.h"
#include "pool/object_pool.h"
#include "pool/object_pool_manager.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"

namespace {

using namespace ss;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSoldiers = 200;
constexpr size_t kInFlight = 2000;
constexpr int kTrackGuns = 400;
constexpr int kFramesPerAttempt = 300;
constexpr int kStressMap = 5;
constexpr int kSoldierLayer = 9;
constexpr const char* kBulletTemplates[] = {"Bullet", "Bullet1", "Bullet2", "Bullet3"};

class StressW {
public:
    explicit StressW(bool rayIndex) {
        RuntimeOptions options;
        options.inMemorySettings = true;
        world_ = CreateRuntime(options);
        world_->log().SetSink([this](LogLevel level, std::string_view line) {
            if (level != LogLevel::Info && warnings < 5) {
                std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
            }
            warnings += level != LogLevel::Info;
        });
        static_cast<BulletPhysics&>(world_->Service<Physics>()).useRayIndex(rayIndex);
        content::RegisterGameTypesAndActions(*world_);
        world_->Service<Settings>().SetInt(SolidersManager::SoliderCountKey, kSoldiers);
        content::LoadOptions load;
        load.checks = content::GameLoadChecks();
        content::LoadedContent loaded;
        std::string error;
        if (!content::LoadSceneFile(*world_, std::string(SS_SOURCE_DIR) + "/Assets/scene.json",
                                    load, loaded, error)) {
            std::fprintf(stderr, "stress_w: %s\n", error.c_str());
            std::abort();
        }
        FrameDriver::Tick(*world_, kFrame);
        level_ = LevelManager::instance(*world_);
        level_->LoadMap(kStressMap);
        carrier_ = world_->FindByPath("/SolidersParent")->GetComponent<SolidersParent>();
        squad_ = SolidersManager::instance(*world_);
        KeepTheSquadOffTheTrack();
        AddEnemies();
        AddTrackGuns();
        // The start screen's tap, then the finger comes down for the drag.
        world_->input().QueuePointerDown({540.0f, 1200.0f});
        FrameDriver::Tick(*world_, kFrame);
        world_->input().QueuePointerUp({540.0f, 1200.0f});
        FrameDriver::Tick(*world_, kFrame);
        world_->input().QueuePointerDown({540.0f, 1000.0f});
        FindBulletPools();
        for (int i = 0; i < 2 * kFramesPerAttempt; ++i) Frame();
        warnings = 0;
    }

    void Frame() {
        // The finger sweeps 240 pixels either side of the middle every two seconds.
        const float phase = static_cast<float>(frames_ % 120) / 120.0f;
        world_->input().QueuePointerMove({540.0f + 240.0f * std::sin(phase * 6.2831853f), 1000.0f});
        if (++frames_ % kFramesPerAttempt == 0) carrier_->Init();
        Refill();
        FrameDriver::Tick(*world_, kFrame);
    }

    size_t inFlight() const {
        size_t flying = 0;
        for (const ObjectPool* pool : bulletPools_) flying += pool->spawnedCount();
        return flying;
    }
    int soldiers() const { return squad_->aliveSolidersCount(); }
    bool running() const { return level_->startGame; }

    uint64_t warnings = 0;

private:
    void KeepTheSquadOffTheTrack() {
        PhysicsSettings settings = world_->Service<Physics>().settings();
        for (int layer = 0; layer < kLayerCount; ++layer) {
            if (layer != kSoldierLayer) settings.IgnoreLayerCollision(kSoldierLayer, layer);
        }
        world_->Service<Physics>().settings(settings);
    }

    void AddEnemies() {
        for (int i = 0; i < 50; ++i) {
            GameObject* o = world_->CreateObject("enemy", nullptr, false);
            o->transform().position({static_cast<float>(i % 7) * 1.3f - 4.0f, 0.8f,
                                     -8.0f - static_cast<float>(i) * 7.5f});
            o->layer(10);
            o->AddComponent<BoxCollider>()->size({0.6f, 1.6f, 0.6f});
            o->AddComponent<Enemy>()->maxHealth = 1.0e9f;
            o->SetActive(true);
        }
    }

    // Firing down the track (-z) a few metres above the ground: one in ten over the track, where
    // nearly every bullet meets a piece within its flight, the rest beside it, so that the hit
    // effects (2 s each) stay within their pool.
    void AddTrackGuns() {
        for (const char* name : kBulletTemplates)
            bulletTemplates_.push_back(world_->FindTemplate(name));
        for (int i = 0; i < kTrackGuns; ++i) {
            GameObject* o = world_->CreateObject("gun", nullptr, false);
            const float x = i % 10 == 0 ? static_cast<float>(i % 40) * 0.35f - 7.0f
                                        : 8.0f + static_cast<float>(i % 40) * 0.3f;
            const float y = 0.4f + static_cast<float>((i / 40) % 10) * 0.35f;
            const float z = -2.0f - static_cast<float>(i) * 0.9f;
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

    void FindBulletPools() {
        for (size_t i = 0; i < bulletTemplates_.size(); ++i) trackGuns_[i]->Shoot();
        for (ObjectPool* pool : ObjectPoolManager::Instance(*world_)->pools()) {
            for (const ObjectTemplate& t : bulletTemplates_) {
                if (pool->objectTemplate.root() == t.root()) bulletPools_.push_back(pool);
            }
        }
    }

    void Refill() {
        for (size_t flying = inFlight(); flying < kInFlight; ++flying) {
            trackGuns_[nextGun_]->Shoot();
            nextGun_ = (nextGun_ + 1) % trackGuns_.size();
        }
    }

    std::unique_ptr<World> world_;
    LevelManager* level_ = nullptr;
    SolidersParent* carrier_ = nullptr;
    SolidersManager* squad_ = nullptr;
    std::vector<ObjectTemplate> bulletTemplates_;
    std::vector<GunController*> trackGuns_;
    std::vector<ObjectPool*> bulletPools_;
    size_t nextGun_ = 0;
    uint64_t frames_ = 0;
};

// The frames callgrind collects.
__attribute__((noinline)) void MeasuredFrame(StressW& scene) {
    scene.Frame();
}

StressW& SceneFor(bool rayIndex) {
    static std::map<bool, std::unique_ptr<StressW>> scenes;
    auto& scene = scenes[rayIndex];
    if (scene == nullptr) scene = std::make_unique<StressW>(rayIndex);
    return *scene;
}

void BM_StressW(benchmark::State& state) {
    StressW& scene = SceneFor(state.range(0) != 0);
    const uint64_t warningsBefore = scene.warnings;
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
    state.counters["soldiers"] = scene.soldiers();
    state.counters["running"] = scene.running() ? 1 : 0;
    state.counters["warnings"] = static_cast<double>(scene.warnings - warningsBefore);
}

// SS_BENCH_FRAMES=n runs every entry for exactly n frames (tools/callgrind_frame.sh).
void HoldFrames(benchmark::internal::Benchmark* b) {
    if (const char* frames = std::getenv("SS_BENCH_FRAMES")) b->Iterations(std::atoi(frames));
}

BENCHMARK(BM_StressW)
    ->ArgName("index")
    ->Arg(1)
    ->Arg(0)
    ->Apply(HoldFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
