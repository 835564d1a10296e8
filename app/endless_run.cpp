// Endless play: a generated level after another over the player's own settings.
#include "app/endless_run.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <ostream>

#include "app/endless_settings.h"
#include "app/generate_command.h"
#include "app/map_generator.h"
#include "app/play_session.h"
#include "content/game_content.h"
#include "content/scene_loader.h"
#include "engine/frame_driver.h"
#include "level/level_manager.h"
#include "platform/device.h"
#include "ui/ui_manager.h"

namespace ss::app {

namespace {

// Plays an endless run by building a new world for each level and throwing the previous one away.
// Create opens the scene's maps and a keeper world whose Settings every level's world goes on to
// share; LevelWorld then builds the world for level_ on request. NextLevelDue is asked after a
// tick and moves level_ on, so LevelWorld has to be called again once it returns true. The
// headless loop drives this cycle until its frames run out, the session finishes or the device
// asks to quit.
constexpr uint64_t kTicksPerLevelAtMost = 10 * 60 * kTicksPerSecond;

}  // namespace

// tm_year counts from 1900 and tm_mon from zero, hence the two corrections; month 3 and day 7 end
// the number in 0307.
uint64_t SeedOfToday() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    return static_cast<uint64_t>((utc.tm_year + 1900) * 10000 + (utc.tm_mon + 1) * 100 +
                                 utc.tm_mday);
}

int EndlessRun::DifficultyOf(int level) {
    // Levels count from zero and the division drops the remainder, so levels 0 and 1 get the
    // lowest difficulty, 2 and 3 one more, up to the cap.
    return std::min(kLowestDifficulty + level / 2, kHighestDifficulty);
}

std::unique_ptr<EndlessRun> EndlessRun::Create(const Options& options,
                                               const RuntimeOptions& runtime, std::string& error) {
    std::unique_ptr<EndlessRun> run(new EndlessRun());
    const std::string scene = options.scenePath.empty() ? FindDefaultScene() : options.scenePath;
    if (!run->trial_.Open(scene, error)) return nullptr;
    run->runtime_ = runtime;
    run->seed_ = options.seedGiven ? options.seed : SeedOfToday();
    // A runtime of its own keeps the player's store open for the whole run, opened as
    // every runtime opens it.
    run->keeper_ = CreateRuntime(runtime);
    return run;
}

std::unique_ptr<World> EndlessRun::LevelWorld(const PrepareWorld& prepare, std::string& error) {
    MapRequest request;
    // The request depends on the run's seed and the level alone: level 3 of a run seeded 100 asks
    // for seed 103.
    request.seed = seed_ + static_cast<uint64_t>(level_);
    request.difficulty = DifficultyOf(level_);
    CheckedMap map;
    if (!GenerateCheckedMap(trial_, request, kGeneratorTries, map, error)) return nullptr;
    const int slots = static_cast<int>(trial_.slotCount());
    const int slot = LevelManager::MapIndexOf(level_, slots);
    if (slot < 0) {
        error = "the scene has fewer than two maps";
        return nullptr;
    }
    const size_t at = static_cast<size_t>(slot);
    // The map is generated again because its text must carry the name of the slot it fills. Tries
    // count from one and attempts from zero, so a map that passed on its third try is attempt 2.
    const std::string text = GenerateMapText(request, map.tries - 1, trial_.slotName(at));

    // The runtime's own store is replaced before anything reads it: the level's world
    // reads and writes the shared one.
    RuntimeOptions runtime = runtime_;
    runtime.inMemorySettings = true;
    std::unique_ptr<World> world = CreateRuntime(runtime);
    // EndlessSettings keeps a reference into the keeper's store, so this EndlessRun must outlive
    // every world it hands out.
    world->AddService<Settings>(
        std::make_unique<EndlessSettings>(keeper_->Service<Settings>(), level_));
    content::RegisterGameTypesAndActions(*world);
    if (prepare) prepare(*world);
    content::LoadOptions load;
    load.checks = content::GameLoadChecks();
    content::LoadedContent loaded;
    if (!content::LoadContent(*world, trial_.FilesWith(text, at), load, loaded, error))
        return nullptr;
    return world;
}

bool EndlessRun::NextLevelDue(World& world) {
    const LevelManager* level = LevelManager::instance(world);
    const UIManager* ui = UIManager::instance(world);
    if (level == nullptr || ui == nullptr || level->level <= level_) return false;
    const GameObject* start = ui->StartCanvas.Get();
    if (start == nullptr || !start->activeInHierarchy()) return false;
    // Taking over the level makes the first test fail on later ticks, so each advance is reported
    // once.
    level_ = level->level;
    return true;
}

int RunEndlessHeadless(const Options& options, std::ostream& out, std::ostream& err) {
    RuntimeOptions runtime;
    runtime.dataDir = options.dataDir;
    runtime.inMemorySettings = options.dataDir.empty();
    runtime.seed = options.seed;
    std::string error;
    std::unique_ptr<PlaySession> session = PlaySession::Create(options, runtime, error);
    // Skipping the second Create when the session failed keeps the session's reason in error.
    std::unique_ptr<EndlessRun> endless =
        session == nullptr ? nullptr : EndlessRun::Create(options, runtime, error);
    if (endless == nullptr) {
        err << "stacksquad: " << error << "\n";
        return 1;
    }
    const auto prepare = [&](World& fresh) { session->Prepare(fresh); };
    std::unique_ptr<World> world = endless->LevelWorld(prepare, error);
    if (world == nullptr) {
        err << "stacksquad: " << error << "\n";
        return 1;
    }
    // With --levels this is only a ceiling: 3 levels allow 3 * 36000 = 108000 ticks.
    const uint64_t frames = options.levels
                                ? static_cast<uint64_t>(*options.levels) * kTicksPerLevelAtMost
                                : static_cast<uint64_t>(FramesToRun(options));
    uint64_t frame = 0;
    for (;
         frame < frames && !session->finished(*world) && !world->Service<Device>().quitRequested();
         ++frame) {
        session->Tick(*world);
        if (!endless->NextLevelDue(*world)) continue;
        std::unique_ptr<World> next = endless->LevelWorld(prepare, error);
        if (next == nullptr) {
            err << "stacksquad: " << error << "\n";
            return 1;
        }
        // The old world is destroyed only here, after its successor has loaded; pointers into it
        // end with it.
        world = std::move(next);
    }
    out << "stacksquad: endless run of seed " << endless->seed() << ": " << frame
        << " frames, reached level " << endless->level() + 1 << "\n";
    return session->Finish(*world, out, err);
}

}  // namespace ss::app
