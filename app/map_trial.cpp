// Generated maps played by the bot and by a player who never steers.
#include "app/map_trial.h"

#include <nlohmann/json.hpp>

#include "app/autoplay_bot.h"
#include "app/fixed_step.h"
#include "app/level_report.h"
#include "content/game_content.h"
#include "content/scene_loader.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "level/level_manager.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "squad/soliders_manager.h"

namespace ss::app {

namespace {

// A level not ended in this much game time counts as lost (the longest track takes a
// fraction of it).
constexpr uint64_t kTickLimit = 5 * 60 * kTicksPerSecond;
// The player who never steers taps the start screen once, half a second in, and lets go.
constexpr uint64_t kStartTapTick = kTicksPerSecond / 2;
constexpr glm::vec2 kStartTapPoint{540.0f, 1200.0f};

// Parsing runs with exceptions off: malformed text gives a discarded value, which is not an
// object, so it ends as "" like a missing or non-string name. Open refuses an empty listed name,
// so "" never counts as a match.
std::string MapNameOf(const std::string& text) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return "";
    const auto map = doc.find("map");
    if (map == doc.end() || !map->is_object()) return "";
    const auto name = map->find("name");
    return name != map->end() && name->is_string() ? name->get<std::string>() : "";
}

// Press and release share one point, three ticks apart, so the tap carries no sideways drag.
void DriveNoSteering(World& world, uint64_t tick) {
    if (tick == kStartTapTick) world.input().QueuePointerDown(kStartTapPoint);
    if (tick == kStartTapTick + 3) world.input().QueuePointerUp(kStartTapPoint);
}

}  // namespace

// Has to succeed before Play, FilesWith or standInName is used, since those index the slot lists
// without a check.
bool MapTrial::Open(const std::string& scenePath, std::string& error) {
    if (!content::ReadContentFiles(scenePath, files_, error)) return false;
    const nlohmann::json scene = nlohmann::json::parse(files_.scene.text, nullptr, false);
    const auto maps = scene.is_object() ? scene.find("maps") : scene.end();
    if (!scene.is_object() || maps == scene.end() || !maps->is_array() || maps->empty()) {
        error = files_.scene.name + ": the scene lists no map a generated map could stand in for";
        return false;
    }
    slotNames_.clear();
    slotFiles_.clear();
    // The scene lists maps by name, so each name is looked up in the map texts themselves and the
    // index of the file is kept. If the scene lists B, A and the files hold A, B, slotFiles_
    // becomes 1, 0.
    for (const nlohmann::json& listed : *maps) {
        const std::string name = listed.is_string() ? listed.get<std::string>() : "";
        size_t file = 0;
        while (file < files_.maps.size() && MapNameOf(files_.maps[file].text) != name) ++file;
        if (name.empty() || file == files_.maps.size()) {
            error = files_.scene.name + ": no map file defines the listed map \"" + name + "\"";
            return false;
        }
        slotNames_.push_back(name);
        slotFiles_.push_back(file);
    }
    return true;
}

// Works on a full copy, so files_ keeps the designed maps for the next trial. The slot must be
// below slotCount().
content::ContentFiles MapTrial::FilesWith(const std::string& mapText, size_t slot) const {
    content::ContentFiles files = files_;
    files.maps[slotFiles_[slot]].text = mapText;
    files.maps[slotFiles_[slot]].name = "generated map";
    return files;
}

bool MapTrial::Play(const std::string& mapText, int squadSize, TrialPlayer player, uint64_t seed,
                    TrialResult& result, std::string& error) const {
    const content::ContentFiles files = FilesWith(mapText, 0);
    RuntimeOptions runtime;
    runtime.inMemorySettings = true;
    runtime.seed = seed;
    std::unique_ptr<World> world = CreateRuntime(runtime);
    // Hundreds of trial plays would bury the generator's own lines in the pools' notes.
    world->log().SetSink([](LogLevel level, std::string_view line) {
        if (level != LogLevel::Info) Log::WriteToStderr(level, line);
    });
    content::RegisterGameTypesAndActions(*world);
    Settings& settings = world->Service<Settings>();
    // Written before the content loads, so whatever reads these settings during loading already
    // finds level 0 and this squad size.
    settings.SetInt(LevelManager::LevelKey, 0);
    settings.SetInt(SolidersManager::SoliderCountKey, squadSize);
    content::LoadOptions load;
    load.checks = content::GameLoadChecks();
    content::LoadedContent loaded;
    if (!content::LoadContent(*world, files, load, loaded, error)) return false;

    // The bot shares the runtime's seed, so the seed argument governs both.
    AutoplayBot bot(seed);
    LevelReport report;
    // One tick without input or scoring, so the world has run a frame before the bot first looks
    // at it.
    FrameDriver::Tick(*world, kTickSeconds);
    // Input is queued before the tick and the score read after it. The first closed row ends the
    // loop, so one level is played even if the game could go on.
    for (uint64_t tick = 0; tick < kTickLimit && report.rows().empty(); ++tick) {
        if (player == TrialPlayer::Bot) {
            bot.BeforeTick(*world);
        } else {
            DriveNoSteering(*world, tick);
        }
        FrameDriver::Tick(*world, kTickSeconds);
        report.AfterTick(*world);
    }
    // Catches a level that ended shortly before the limit with its start screen not back yet. One
    // still running gets no row, and the default result, not won, is returned with true: false is
    // kept for content that fails to load.
    report.Close(*world);
    result = TrialResult{};
    if (report.rows().empty()) return true;
    const LevelRow& row = report.rows().front();
    result.won = row.won;
    result.soldiers = row.soldiers;
    result.coins = row.coins;
    return true;
}

bool GenerateCheckedMap(const MapTrial& trial, const MapRequest& request, int maxTries,
                        CheckedMap& out, std::string& error) {
    // Difficulty 3, for example, is tried with 6 soldiers.
    const int squad = AssumedSquadSize(request.difficulty);
    for (int attempt = 0; attempt < maxTries; ++attempt) {
        const std::string played = GenerateMapText(request, attempt, trial.standInName());
        TrialResult bot, idle;
        if (!trial.Play(played, squad, TrialPlayer::Bot, request.seed, bot, error)) return false;
        // The idle play is skipped when the bot has already lost, which saves a whole simulated
        // level on a rejected attempt.
        if (!bot.won) continue;
        if (!trial.Play(played, squad, TrialPlayer::NoSteering, request.seed, idle, error))
            return false;
        if (idle.won) continue;
        out.text = GenerateMapText(request, attempt, GeneratedMapName(request));
        // Attempts count from 0: passing on attempt 2 reports 3 tries.
        out.tries = attempt + 1;
        out.bot = bot;
        return true;
    }
    error = "no map of seed " + std::to_string(request.seed) + " at difficulty " +
            std::to_string(request.difficulty) + " passed in " + std::to_string(maxTries) +
            " tries (the bot must win it and a player who never steers must lose it)";
    return false;
}

}  // namespace ss::app
