// Bullets in flight: one frame of a world with 2000 bullets flying over a track of 300
// colliders (the ground, obstacles and walls on the flight layers, gates and props on
// others) and 50 enemies, kept at 2000 by guns that fire what hits and flight times take
// back, with hit effects and their timed returns.
//
// The bullets come in four templates, one per gun level: a pool's cap counts its idle
// clones as well, so a single template's pool cannot keep 2000 in the air.
//
// Counters: "ns/bullet" (frame time over the bullets in flight), "allocs/frame" (heap
// allocations per steady frame, must be 0), "shots/frame" (bullets fired to replace those
// that hit or ran out), "effects" (hit effects shown at the end: 2 s worth of hits),
// "warnings" (lines above info during the run, must be 0). For instruction counts, run under
// callgrind with collection limited to RunFrame (the 300 warm-up frames are collected too; subtract
// a run of 0 frames):
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*RunFrame*'
//     build/release/bench/bench_combat --benchmark_min_time=100x
// and divide the instructions by frames x 2000.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_counter.h"
#include "combat/bullet.h"
#include "combat/gun_controller.h"
#include "combat_track.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "level/register_game_components.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"
#include "pool/object_pool.h"
#include "pool/object_pool_manager.h"

namespace {

using namespace ss;

constexpr size_t kInFlight = 2000;
constexpr int kGuns = 400;
constexpr float kFrame = 1.0f / 60.0f;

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

struct Scene;
// One frame: the guns fire what is missing, then the world runs.
void RunFrame(Scene& scene);

struct Scene {
    std::unique_ptr<World> world;
    ObjectPoolManager* pools = nullptr;
    std::vector<ObjectTemplate> bulletTemplates;
    std::vector<ObjectPool*> bulletPools;
    ObjectPool* effectPool = nullptr;
    std::vector<GunController*> guns;
    size_t nextGun = 0;
    uint64_t warnings = 0;
    uint64_t shots = 0;

    Scene() {
        RuntimeOptions options;
        options.inMemorySettings = true;
        world = CreateRuntime(options);
        // Counts what a steady frame must never say, without keeping the text.
        world->log().SetSink([this](LogLevel level, std::string_view line) {
            // The first few say why, should a change break the scene.
            if (level != LogLevel::Info && warnings < 5) {
                std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
            }
            warnings += level != LogLevel::Info;
        });
        RegisterGameComponents(world->componentTypes());
        pools = world->CreateObject("ObjectPoolManager")->AddComponent<ObjectPoolManager>();
        BuildTemplates();
        BuildCombatTrack(*world);
        BuildGuns();
        // Past every first frame, with the pools, the effects and their returns at their
        // working sizes: hit effects live 2 s.
        for (size_t i = 0; i < bulletTemplates.size(); ++i) guns[i]->Shoot();
        bulletPools = pools->pools();
        for (int i = 0; i < 300; ++i) RunFrame(*this);
        effectPool = pools->pools().back();
    }

    void BuildTemplates() {
        world->CreateTemplate("HitFVX");
        for (int level = 0; level < 4; ++level) {
            const std::string name = "Bullet" + std::to_string(level);
            GameObject* root = world->CreateTemplate(name);
            root->AddComponent<TrailRenderer>();
            Bullet* bullet = root->AddComponent<Bullet>();
            bullet->damage = 1.0f;
            bullet->hitFVXTemplate = world->FindTemplate("HitFVX");
            FloatField speed("shootSpeed", 20.0f);
            bullet->VisitFields(speed);
            bulletTemplates.push_back(world->FindTemplate(name));
        }
    }

    void BuildGuns() {
        // Spread over a wider and taller band than the track, so that most bullets run
        // their full flight and a few hit something.
        for (int i = 0; i < kGuns; ++i) {
            GameObject* o = world->CreateObject("gun", nullptr, false);
            const float x = static_cast<float>(i % 40) * 0.6f - 12.0f;
            const float y = 0.4f + static_cast<float>((i / 40) % 10) * 0.35f;
            const float z = 8.0f + static_cast<float>(i) * 0.35f;
            o->transform().position({x, y, z});
            GunController* gun = o->AddComponent<GunController>();
            gun->firePoint = &o->transform();
            gun->bulletTemplate = bulletTemplates;
            gun->gunLevel = i % 4;
            gun->fireRate = 0.0f;
            gun->fireDistance = 0.3f;
            guns.push_back(gun);
            o->SetActive(true);
        }
    }

    size_t inFlight() const {
        size_t flying = 0;
        for (const ObjectPool* pool : bulletPools) flying += pool->spawnedCount();
        return flying;
    }

    // Fires until 2000 bullets fly: a gun with no fire period fires at every call.
    void Refill() {
        for (size_t flying = inFlight(); flying < kInFlight; ++flying) {
            guns[nextGun]->Shoot();
            ++shots;
            nextGun = (nextGun + 1) % guns.size();
        }
    }
};

__attribute__((noinline)) void RunFrame(Scene& scene) {
    scene.Refill();
    FrameDriver::Tick(*scene.world, kFrame);
}

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_Frame(benchmark::State& state) {
    Scene& scene = TheScene();
    const uint64_t before = ss::test::AllocationCount();
    const uint64_t warningsBefore = scene.warnings;
    const uint64_t shotsBefore = scene.shots;
    for (auto _ : state) RunFrame(scene);
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] =
        static_cast<double>(ss::test::AllocationCount() - before) / frames;
    state.counters["shots/frame"] = static_cast<double>(scene.shots - shotsBefore) / frames;
    state.counters["warnings"] = static_cast<double>(scene.warnings - warningsBefore);
    state.counters["effects"] =
        static_cast<double>(scene.effectPool != nullptr ? scene.effectPool->spawnedCount() : 0);
    state.counters["ns/bullet"] = benchmark::Counter(
        static_cast<double>(kInFlight),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);
// A fixed number of frames, for instruction counts.
BENCHMARK(BM_Frame)->Name("BM_Frame/60frames")->Iterations(60)->Unit(benchmark::kMicrosecond);

}  // namespace
