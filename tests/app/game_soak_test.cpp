// The game's own scene played level after level, headless, by the autoplay bot (it taps to
// start, steers, takes the reward or retries, as a player would). After every level the
// game must be in a sane state: the stored progress agrees with the game's, the balance is
// a number that never shrinks without a purchase, the next attempt starts with the whole
// squad, and nothing was logged as an error. Over the run the live objects and the memory
// the last level held must stay within 10 % of an early level's: the peak resident size,
// or under ASan the live heap (see MemoryHeldKb). Run under ASan, the end of the program
// also shows that nothing leaked.
//
// SS_SOAK_LEVELS sets the number of levels to win (default 20; a long run takes 100).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay_bot.h"
#include "app/fixed_step.h"
#include "app/headless_runner.h"
#include "app/level_report.h"
#include "engine/frame_driver.h"
#include "level/level_manager.h"
#include "platform/settings.h"
#include "squad/soliders_manager.h"
#include "ui/ui_manager.h"
#include "world_fixture.h"

namespace ss::app {
namespace {

// A level the bot has not finished in this much game time is stuck.
constexpr uint64_t kTicksPerLevelLimit = 5 * 60 * kTicksPerSecond;

int LevelsToWin() {
    const char* value = std::getenv("SS_SOAK_LEVELS");
    const int n = value != nullptr ? std::atoi(value) : 0;
    return n > 0 ? n : 20;
}

// The resident set's high-water mark since the last reset, in kB (Linux).
long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Starts a new high-water mark at the present resident size.
void ResetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif
constexpr const char* kMemoryHeld = kAddressSanitizer ? "live heap" : "peak RSS";

}  // namespace
}  // namespace ss::app

// ASan's allocator: the bytes the program has allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace ss::app {
namespace {

// The memory a level held, in kB: the resident set's high-water mark since the last reset.
// Under ASan the resident set also holds the allocator's quarantine, freed memory kept back
// (256 MB by default) to catch late uses, and it fills level after level while nothing
// lives on (about 115 kB a level, most of it the physics engine's contact caches; with
// ASAN_OPTIONS=quarantine_size_mb=0 the resident set stays flat). There the measure is the
// live heap.
long MemoryHeldKb() {
    if (kAddressSanitizer && __sanitizer_get_current_allocated_bytes != nullptr)
        return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
    return PeakRssKb();
}

struct WonLevel {
    int number;     // one-based, as the level label shows it
    int attempts;   // rows the report closed for it, the win included
    long memoryKb;  // MemoryHeldKb from the end of the previous win to the end of this one
    size_t liveObjects;
};

// The state between two levels, when the start screen is back.
void ExpectSaneBetweenLevels(World& world, const LevelRow& row, float moneyBefore) {
    const LevelManager& levels = *LevelManager::instance(world);
    const UIManager& ui = *UIManager::instance(world);
    const SolidersManager& squad = *SolidersManager::instance(world);
    const Settings& settings = world.Service<Settings>();
    SCOPED_TRACE("level " + std::to_string(row.level + 1) + " on " + row.map);
    if (row.won) {
        EXPECT_GT(row.soldiers, 0) << "won by nobody";
        EXPECT_EQ(levels.level, row.level + 1) << "a win leads to the next level";
        EXPECT_GE(row.coins, static_cast<float>((row.soldiers / 2) * 100)) << "the reward landed";
    } else {
        EXPECT_EQ(row.soldiers, 0) << "a lost level has no soldier left";
        EXPECT_EQ(levels.level, row.level) << "a loss retries the same level";
    }
    EXPECT_FALSE(levels.startGame);
    EXPECT_FALSE(levels.gameSuccess);
    EXPECT_EQ(settings.GetInt(LevelManager::LevelKey, -1), levels.level);
    EXPECT_TRUE(std::isfinite(ui.Money));
    EXPECT_GE(ui.Money, moneyBefore) << "the bot buys nothing, so the balance never shrinks";
    EXPECT_EQ(settings.GetFloat(UIManager::MoneyString, -1.0f), ui.Money);
    EXPECT_EQ(squad.aliveSolidersCount(), squad.createSoliderCount)
        << "the next attempt starts with the whole squad";
}

TEST(GameSoak, LevelAfterLevelEndsSaneWithFlatMemoryAndObjects) {
    const int levelsToWin = LevelsToWin();
    Options options;
    options.scenePath = std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
    RuntimeOptions runtime;
    runtime.inMemorySettings = true;
    std::string error;
    std::unique_ptr<World> world = LoadSceneWorld(options, runtime, error);
    ASSERT_NE(world, nullptr) << error;
    test::LogRecorder logs(world->log());
    AutoplayBot bot(7);
    LevelReport report;
    FrameDriver::Tick(*world, kTickSeconds);

    std::vector<WonLevel> won;
    size_t rowsSeen = 0;
    int attempts = 0;
    float money = UIManager::instance(*world)->Money;
    uint64_t ticksThisLevel = 0;
    ResetPeakRss();
    while (static_cast<int>(won.size()) < levelsToWin) {
        bot.BeforeTick(*world);
        FrameDriver::Tick(*world, kTickSeconds);
        report.AfterTick(*world);
        ASSERT_LT(++ticksThisLevel, kTicksPerLevelLimit)
            << "level " << LevelManager::instance(*world)->level + 1 << " is stuck";
        if (report.rows().size() == rowsSeen) continue;
        const LevelRow& row = report.rows()[rowsSeen++];
        ++attempts;
        ExpectSaneBetweenLevels(*world, row, money);
        money = UIManager::instance(*world)->Money;
        ticksThisLevel = 0;
        if (!row.won) continue;
        won.push_back({row.level + 1, attempts, MemoryHeldKb(), world->slots().liveCount()});
        attempts = 0;
        ResetPeakRss();
    }
    EXPECT_TRUE(logs.Lines(LogLevel::Error).empty()) << logs.Lines(LogLevel::Error).front();

    // The curve: the first level, every tenth and the last.
    std::ostringstream curve;
    for (const WonLevel& w : won) {
        if (w.number == 1 || w.number % 10 == 0 || &w == &won.back()) {
            curve << "level " << w.number << ": " << w.attempts << " attempt(s), " << kMemoryHeld
                  << " " << w.memoryKb << " kB, " << w.liveObjects << " objects\n";
        }
    }
    std::printf("%s", curve.str().c_str());

    // An early level once the pools have grown to what the maps need: the tenth, or the
    // middle one of a short run.
    const WonLevel& early = won[static_cast<size_t>(levelsToWin >= 20 ? 9 : levelsToWin / 2)];
    const WonLevel& last = won.back();
    EXPECT_LE(last.memoryKb, early.memoryKb + early.memoryKb / 10) << curve.str();
    // Pools grow to what the hardest map asks for once (the maps cycle, so that takes a few
    // rounds), and no further.
    EXPECT_LE(last.liveObjects, early.liveObjects + early.liveObjects / 10) << curve.str();
}

}  // namespace
}  // namespace ss::app
