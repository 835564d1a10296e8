// The balance of the shipped maps: the autoplay bot plays every map of the scene's list with
// several seeds, and each map's win rate must stay within the band designed for it. A map
// that gets much easier or harder (a moved wall, a tougher enemy) shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/autoplay_bot.h"
#include "app/fixed_step.h"
#include "app/headless_runner.h"
#include "app/level_report.h"
#include "engine/frame_driver.h"
#include "level/level_manager.h"
#include "platform/settings.h"

namespace ss::app {
namespace {

constexpr uint64_t kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
// A level the bot has not finished in this much game time counts as a loss.
constexpr uint64_t kTickLimit = 5 * 60 * kTicksPerSecond;

struct Band {
    std::string_view map;
    double lowest, highest;  // win rate over the seeds
};
// Set from what the bot measured: each of the five maps the level cycle shows is won from
// the default two soldiers with every seed above (and with each of seeds 1 to 32), though
// none of them is won without steering; they are designed to be winnable with good play, so
// a map that the bot starts to lose got harder than designed. The bands leave room for one
// loss in eight. A map without a row here must be won at least a quarter of the time.
constexpr Band kBands[] = {
    {"Map1", 0.875, 1.0}, {"Map2", 0.875, 1.0}, {"Map3", 0.875, 1.0},
    {"Map4", 0.875, 1.0}, {"Map5", 0.875, 1.0},
};
constexpr Band kUnlistedBand = {"", 0.25, 1.0};
// The last map of the list is never played by the level cycle (the benchmarks' stress
// map): it only has to load and run to an end.
constexpr Band kLastMapBand = {"", 0.0, 1.0};

std::string GameScene() {
    return std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
}

std::unique_ptr<World> LoadGame(int storedLevel, uint64_t seed) {
    Options options;
    options.scenePath = GameScene();
    RuntimeOptions runtime;
    runtime.inMemorySettings = true;
    runtime.seed = seed;
    std::string error;
    auto world = LoadSceneWorld(options, runtime, error, [&](World& fresh) {
        fresh.Service<Settings>().SetInt(LevelManager::LevelKey, storedLevel);
    });
    EXPECT_NE(world, nullptr) << error;
    return world;
}

// One level of the map, played by the bot from the start screen; true when it was won.
bool BotWins(int map, int mapCount, uint64_t seed, std::string& mapName) {
    // Levels 0 .. N-2 show maps 0 .. N-2; the last map is loaded by hand.
    auto world = LoadGame(map < mapCount - 1 ? map : 0, seed);
    if (world == nullptr) return false;
    AutoplayBot bot(seed);
    LevelReport report;
    FrameDriver::Tick(*world, kTickSeconds);
    if (map == mapCount - 1) LevelManager::instance(*world)->LoadMap(map);
    for (uint64_t tick = 0; tick < kTickLimit && report.rows().empty(); ++tick) {
        bot.BeforeTick(*world);
        FrameDriver::Tick(*world, kTickSeconds);
        report.AfterTick(*world);
    }
    report.Close(*world);
    if (report.rows().empty()) return false;
    mapName = report.rows().front().map;
    return report.rows().front().won;
}

TEST(Balance, EveryMapsWinRateStaysInItsBand) {
    auto first = LoadGame(0, 1);
    ASSERT_NE(first, nullptr);
    const int mapCount = static_cast<int>(LevelManager::instance(*first)->maps.size());
    first.reset();
    ASSERT_GE(mapCount, 2);
    for (int map = 0; map < mapCount; ++map) {
        int wins = 0;
        std::string name;
        for (const uint64_t seed : kSeeds) wins += BotWins(map, mapCount, seed, name) ? 1 : 0;
        const double rate = static_cast<double>(wins) / std::size(kSeeds);
        Band band = map == mapCount - 1 ? kLastMapBand : kUnlistedBand;
        for (const Band& listed : kBands)
            if (listed.map == name) band = listed;
        std::printf("balance: map %d (%s): the bot won %d of %zu (%.0f %%)\n", map, name.c_str(),
                    wins, std::size(kSeeds), rate * 100.0);
        EXPECT_GE(rate, band.lowest) << name << " got harder than designed";
        EXPECT_LE(rate, band.highest) << name << " got easier than designed";
    }
}

}  // namespace
}  // namespace ss::app
