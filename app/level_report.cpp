// Keeping score of the levels the bot plays.
#include "app/level_report.h"

#include <cstdio>
#include <map>

#include "level/level_manager.h"
#include "squad/soliders_manager.h"
#include "ui/ui_manager.h"

namespace ss::app {

namespace {

// Turns game state polled after each tick into one row per level, then prints the rows as CSV or
// as a summary. AfterTick moves phase_ from Waiting to Running to Ended and fills open_ on the
// way. Close is the one place that appends open_ to rows_ and returns to Waiting, so a level is
// counted once whether the start screen or the end of the run closes it. Csv and Summary read
// rows_ alone, so a level still open shows up in neither.
std::string ActiveMapName(const LevelManager& level) {
    for (const Ref<GameObject>& map : level.maps) {
        if (const GameObject* object = map.Get(); object != nullptr && object->activeSelf())
            return object->name();
    }
    return "none";
}

}  // namespace

// Handles a single phase per call: after Close has put phase_ back to Waiting, a new start is
// picked up on the next call at the earliest.
void LevelReport::AfterTick(World& world) {
    const LevelManager* level = LevelManager::instance(world);
    const UIManager* ui = UIManager::instance(world);
    const SolidersManager* squad = SolidersManager::instance(world);
    if (level == nullptr || ui == nullptr || squad == nullptr) return;
    switch (phase_) {
        case Phase::Waiting:
            if (!level->startGame) return;
            open_ = LevelRow{};
            open_.level = level->level;
            open_.map = ActiveMapName(*level);
            moneyAtStart_ = ui->Money;
            startedAt_ = world.time().time();
            startedTick_ = world.frameCount();
            phase_ = Phase::Running;
            return;
        case Phase::Running:
            // Success is tested before startGame, so a win still counts as one if startGame has
            // dropped by the same tick. A dropped startGame without success is the loss.
            if (level->gameSuccess) {
                open_.won = true;
                open_.soldiers = static_cast<int>(squad->allSoliders.size());
            } else if (!level->startGame) {
                open_.won = false;
                open_.soldiers = std::max(squad->aliveSolidersCount(), 0);
            } else {
                return;
            }
            open_.seconds = world.time().time() - startedAt_;
            open_.frames = world.frameCount() - startedTick_;
            phase_ = Phase::Ended;
            return;
        case Phase::Ended:
            if (const GameObject* start = ui->StartCanvas.Get();
                start != nullptr && start->activeInHierarchy())
                Close(world);
            return;
    }
}

void LevelReport::Close(World& world) {
    // A call while Waiting or Running does nothing, so a level without a result never gets a row.
    if (phase_ != Phase::Ended) return;
    if (const UIManager* ui = UIManager::instance(world)) open_.coins = ui->Money - moneyAtStart_;
    rows_.push_back(open_);
    phase_ = Phase::Waiting;
}

std::string LevelReport::Csv() const {
    std::string text = "level,map,result,soldiers,coins,seconds,frames\n";
    char line[256];
    for (const LevelRow& row : rows_) {
        std::snprintf(line, sizeof line, "%d,%s,%s,%d,%g,%.3f,%llu\n", row.level, row.map.c_str(),
                      row.won ? "win" : "loss", row.soldiers, static_cast<double>(row.coins),
                      row.seconds, static_cast<unsigned long long>(row.frames));
        text += line;
    }
    return text;
}

std::string LevelReport::Summary() const {
    struct Tally {
        int played = 0, won = 0, soldiersAtWins = 0;
    };
    std::map<std::string, Tally> perMap;
    int won = 0;
    double coins = 0.0;
    uint64_t frames = 0;
    for (const LevelRow& row : rows_) {
        Tally& tally = perMap[row.map];
        ++tally.played;
        if (row.won) {
            ++tally.won;
            ++won;
            // Losses add no soldiers, so the average is per win: wins with 4 and 7 soldiers give
            // 5.5.
            tally.soldiersAtWins += row.soldiers;
        }
        coins += static_cast<double>(row.coins);
        frames += row.frames;
    }
    char line[256];
    std::snprintf(line, sizeof line,
                  "levels %zu: %d won, %zu lost (%.0f %%), %.0f coins, %llu frames\n", rows_.size(),
                  won, rows_.size() - static_cast<size_t>(won),
                  rows_.empty() ? 0.0 : 100.0 * won / static_cast<double>(rows_.size()), coins,
                  static_cast<unsigned long long>(frames));
    std::string text = line;
    for (const auto& [map, tally] : perMap) {
        // An entry is created together with its first ++played, so played is at least 1 and can
        // divide. won can be 0 and needs the guard.
        std::snprintf(line, sizeof line,
                      "  %s: %d of %d won (%.0f %%), %.1f soldiers left per win\n", map.c_str(),
                      tally.won, tally.played, 100.0 * tally.won / tally.played,
                      tally.won > 0 ? static_cast<double>(tally.soldiersAtWins) / tally.won : 0.0);
        text += line;
    }
    return text;
}

}  // namespace ss::app
