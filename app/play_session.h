// What a run does around each tick, the same in the window and headless: where the input
// comes from besides the front end (a recording being replayed, the autoplay bot), what is
// kept (a recording, the bot's level report), and how the run starts so that a replay
// starts exactly where its recording did (seed, screen, stored progress).
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "app/autoplay_bot.h"
#include "app/input_recorder.h"
#include "app/level_report.h"
#include "app/options.h"
#include "engine/runtime.h"

namespace ss::app {

class PlaySession {
public:
    // Reads and checks --replay (refused, with the reason in error, when it was recorded
    // with another build or scene) and sets the runtime up to start as the recording did:
    // its seed and screen, stored settings in memory.
    static std::unique_ptr<PlaySession> Create(const Options& options, RuntimeOptions& runtime,
                                               std::string& error);

    // Before the scene loads (its objects read the stored settings as they wake): seeds the
    // stored values of a replay, or notes those a recording starts from.
    void Prepare(World& world);

    // One fixed tick: the replay's or the bot's input, the tick, the recording.
    void Tick(World& world);

    // A replay has run its last tick, or the bot has played its levels.
    bool finished(World& world) const;
    // The replay or the bot owns the pointer; the front end's own is not passed on.
    bool drivesPointer() const { return replay_ != nullptr || bot_ != nullptr; }
    // A replay also sets the screen size the game sees, as recorded.
    bool replaying() const { return replay_ != nullptr; }
    // Ticks a headless run takes when nothing else ends it.
    uint64_t replayTicks() const;

    // Writes the recording and the report, and says whether a replay ended where its
    // recording did. Returns 0, or 1 with the message on err.
    int Finish(World& world, std::ostream& out, std::ostream& err);

    const LevelReport* report() const { return report_.get(); }
    // The options with the scene resolved (a replay's own when none was given).
    const Options& options() const { return options_; }

private:
    Options options_;
    std::string scenePath_;
    uint64_t sceneDigest_ = 0;
    RuntimeOptions runtime_;
    std::unique_ptr<InputRecorder> recorder_;
    std::unique_ptr<ReplayFeed> replay_;
    std::unique_ptr<AutoplayBot> bot_;
    std::unique_ptr<LevelReport> report_;
};

// The digest of a scene's files (the scene, its templates and maps): any edit changes it.
bool SceneDigest(const std::string& scenePath, uint64_t& digest, std::string& error);

}  // namespace ss::app
