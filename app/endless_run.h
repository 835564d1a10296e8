// --endless: generated maps one after another, with the HUD, money and upgrades of the
// designed game. Every level is a fresh runtime on the game's scene with the level's
// generated map (checked by the bot, its difficulty growing every two levels) in the
// place of the map the level would show; the runtimes share one store of the player's
// settings, seen through EndlessSettings, so the designed game's stored level stays as
// it was. A lost level is played again on the same map; a won one moves to the next map
// once the start screen is back.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/headless_runner.h"
#include "app/map_trial.h"
#include "app/options.h"
#include "engine/runtime.h"
#include "platform/settings.h"

namespace ss::app {

class EndlessRun {
public:
    // Reads the scene's files and opens the player's stored settings as the runtime would;
    // null, with the reason, when the scene cannot be read.
    static std::unique_ptr<EndlessRun> Create(const Options& options, const RuntimeOptions& runtime,
                                              std::string& error);

    // The runtime of the current level, its map generated and loaded; null, with the
    // reason, when no map passed or the scene was refused.
    std::unique_ptr<World> LevelWorld(const PrepareWorld& prepare, std::string& error);
    // After a tick: the level was won and the start screen is back, so the next level's
    // world is due (the level count moves on).
    bool NextLevelDue(World& world);

    int level() const { return level_; }
    uint64_t seed() const { return seed_; }
    static int DifficultyOf(int level);

private:
    EndlessRun() = default;

    RuntimeOptions runtime_;
    MapTrial trial_;
    std::unique_ptr<World> keeper_;  // holds the player's stored settings
    uint64_t seed_ = 0;
    int level_ = 0;
};

// The seed of a day (its UTC date as YYYYMMDD): everyone playing on one day gets the same run.
uint64_t SeedOfToday();

// The headless endless run: levels until --levels (with --autoplay) or --frames/--seconds.
int RunEndlessHeadless(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace ss::app
