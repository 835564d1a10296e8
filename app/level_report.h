// The scorekeeper beside the autoplay bot: one row per level played, read from the game's
// own state after every tick (the bot itself never looks at it).
//
// A level runs from the tap that starts it to the win or the loss; its row is closed when
// the start screen is back (the reward and every pickup have landed by then) or the run
// ends. CSV columns:
//   level    zero-based level number the game was on
//   map      name of the map played
//   result   win or loss
//   soldiers soldiers standing at the end (0 after a loss)
//   coins    balance gained from the start tap until the row closed (pickups and reward)
//   seconds  game time from the start tap to the win or the loss
//   frames   ticks over the same stretch
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/world.h"

namespace ss::app {

struct LevelRow {
    int level = 0;
    std::string map;
    bool won = false;
    int soldiers = 0;
    float coins = 0.0f;
    double seconds = 0.0;
    uint64_t frames = 0;
};

class LevelReport {
public:
    void AfterTick(World& world);
    // Closes a level that ended but whose start screen has not come back yet.
    void Close(World& world);

    const std::vector<LevelRow>& rows() const { return rows_; }
    std::string Csv() const;
    // A few lines: levels, wins and the win rate per map, soldiers, coins, frames.
    std::string Summary() const;

private:
    enum class Phase { Waiting, Running, Ended };
    Phase phase_ = Phase::Waiting;
    LevelRow open_;
    float moneyAtStart_ = 0.0f;
    double startedAt_ = 0.0;
    uint64_t startedTick_ = 0;
    std::vector<LevelRow> rows_;
};

}  // namespace ss::app
