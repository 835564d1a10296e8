// Setting a run up for a replay, a recording or the bot, and ticking it.
#include "app/play_session.h"
#include "engine/frame_driver.h"

#include <ostream>

#include "app/fixed_step.h"
#include "app/text_file.h"
#include "content/content_files.h"
#include "level/ga_initializer.h"
#include "level/level_manager.h"
#include "platform/render.h"
#include "platform/settings.h"
#include "squad/soliders_manager.h"
#include "ui/music_manager.h"
#include "ui/ui_manager.h"
#include "ui/vibrator_manager.h"

namespace ss::app {

namespace {

// The stored values the game reads as it starts; a recording starts from the player's and
// its replay from the same.
struct StartKey {
    const char* key;
    StoredValue::Type type;
};
// Prepare walks this table when it builds a recording's header. A replay runs on in-memory
// settings filled only from that header, so a start value missing here would not reach the replay.
// The type picks the getter and which field of StoredValue is filled.
constexpr StartKey kStartKeys[] = {
    {LevelManager::LevelKey, StoredValue::Type::Int},
    {UIManager::MoneyString, StoredValue::Type::Float},
    {UIManager::UpgradeString1, StoredValue::Type::Int},
    {UIManager::UpgradeString2, StoredValue::Type::Int},
    {SolidersManager::SoliderCountKey, StoredValue::Type::Int},
    {GAInitializer::FirstInitGAPrefKey, StoredValue::Type::Int},
    {VibratorManager::VibratorEnableKey, StoredValue::Type::Int},
    {MusicManager::MusicEnableKey, StoredValue::Type::Int},
};

// Only the file's own name counts, so the same scene reached by another path is the same.
uint64_t FileDigest(const content::ContentFile& file, uint64_t digest) {
    const std::string name = std::filesystem::path(file.name).filename().string();
    // The name is hashed first, continuing from the digest so far, and the text continues from
    // that, so the result depends on every file before this one.
    return Fnv1a(file.text, Fnv1a(name, digest));
}

}  // namespace

bool SceneDigest(const std::string& scenePath, uint64_t& digest, std::string& error) {
    content::ContentFiles files;
    // On a read failure the caller's digest is left as it was.
    if (!content::ReadContentFiles(scenePath, files, error)) return false;
    digest = FileDigest(files.scene, Fnv1a(""));
    // The order is scene, templates, maps. Changing it changes the digest of unchanged files, and
    // Create would then refuse recordings that carry the old digest.
    for (const auto& file : files.templates) digest = FileDigest(file, digest);
    for (const auto& file : files.maps) digest = FileDigest(file, digest);
    return true;
}

// The runtime is changed only after every check has passed, so a nullptr return leaves it as the
// caller set it. On success with a replay, the caller has to start the world from the changed
// runtime.
std::unique_ptr<PlaySession> PlaySession::Create(const Options& options, RuntimeOptions& runtime,
                                                 std::string& error) {
    auto session = std::make_unique<PlaySession>();
    session->options_ = options;
    std::optional<Recording> recording;
    if (!options.replayPath.empty()) {
        std::string text;
        if (!ReadTextFile(options.replayPath, text, error)) return nullptr;
        recording = ParseRecording(text, options.replayPath, error);
        if (!recording) return nullptr;
        if (recording->version != BuildVersion()) {
            error = options.replayPath + ": recorded by stacksquad " + recording->version +
                    ", this is stacksquad " + BuildVersion() +
                    "; a recording replays only on the version that made it";
            return nullptr;
        }
        // A scene given on the command line wins over the recorded path, but it still has to pass
        // the digest check below.
        if (options.scenePath.empty()) session->options_.scenePath = recording->scenePath;
    }
    if (session->options_.scenePath.empty()) session->options_.scenePath = FindDefaultScene();
    const std::string& scene = session->options_.scenePath;
    if (!SceneDigest(scene, session->sceneDigest_, error)) return nullptr;

    if (recording) {
        if (recording->sceneDigest != session->sceneDigest_) {
            error = options.replayPath + ": recorded on the scene " + recording->scenePath +
                    " (files " + HexDigest(recording->sceneDigest) + "), but " + scene +
                    " is another scene or has changed since (files " +
                    HexDigest(session->sceneDigest_) + "); a recording replays only on its scene";
            return nullptr;
        }
        // Seed and screen size are copied here because the recording is moved into the ReplayFeed
        // below and must not be read after that.
        runtime.seed = recording->seed;
        runtime.screenSize = recording->screenSize;
        // A replay starts from the recorded progress and never touches the player's.
        runtime.inMemorySettings = true;
        runtime.dataDir.clear();
        session->replay_ = std::make_unique<ReplayFeed>(std::move(*recording));
    }
    // Copied after the replay's overrides, so a recording made during a replay gets the replay's
    // seed and screen size in its header, not the caller's.
    session->runtime_ = runtime;
    // The bot and its report are created together, so later code tests report_ alone when it deals
    // with the bot's levels.
    if (options.autoplay) {
        session->bot_ = std::make_unique<AutoplayBot>(runtime.seed);
        session->report_ = std::make_unique<LevelReport>();
    }
    return session;
}

// A replay's values are written before the recording header reads them, so recording a replay
// notes the same start values. Without a Settings service no recorder is made, and Tick and Finish
// then skip the recording.
void PlaySession::Prepare(World& world) {
    Settings* settings = world.TryService<Settings>();
    if (settings == nullptr) return;
    if (replay_ != nullptr) {
        for (const StoredValue& value : replay_->recording().stored) {
            if (value.type == StoredValue::Type::Int) {
                settings->SetInt(value.key, value.intValue);
            } else {
                settings->SetFloat(value.key, value.floatValue);
            }
        }
    }
    if (options_.recordPath.empty()) return;
    Recording header;
    header.version = BuildVersion();
    header.scenePath = options_.scenePath;
    header.sceneDigest = sceneDigest_;
    header.seed = runtime_.seed;
    header.screenSize = runtime_.screenSize;
    for (const StartKey& start : kStartKeys) {
        // An unset key is left out instead of being noted as 0, so a replay leaves it unset too
        // and the game meets the same missing key.
        if (!settings->HasKey(start.key)) continue;
        StoredValue value;
        value.key = start.key;
        value.type = start.type;
        if (start.type == StoredValue::Type::Int) {
            value.intValue = settings->GetInt(start.key);
        } else {
            value.floatValue = settings->GetFloat(start.key);
        }
        header.stored.push_back(std::move(value));
    }
    // The recorder is made here and not in Create because its header needs the stored values,
    // which are only reachable through the world.
    recorder_ = std::make_unique<InputRecorder>(std::move(header));
}

// Input goes in before the frame and is noted after it. Moving the recorder or the report ahead of
// the frame would make them see the previous tick's state. A replay also supplies the length of
// the tick; otherwise it is kTickSeconds.
void PlaySession::Tick(World& world) {
    float delta = kTickSeconds;
    if (replay_ != nullptr) delta = replay_->BeforeTick(world);
    if (bot_ != nullptr) bot_->BeforeTick(world);
    FrameDriver::Tick(world, delta);
    if (recorder_ != nullptr) recorder_->AfterTick(world, world.Service<Graphics>().screenSize());
    if (report_ != nullptr) report_->AfterTick(world);
}

// With --levels 3 a bot run finishes once the report holds 3 rows. Without --levels the bot alone
// does not end a run here.
bool PlaySession::finished(World& world) const {
    if (replay_ != nullptr && replay_->finished(world)) return true;
    return report_ != nullptr && options_.levels &&
           report_->rows().size() >= static_cast<size_t>(*options_.levels);
}

uint64_t PlaySession::replayTicks() const {
    return replay_ != nullptr ? replay_->recording().endTick : 0;
}

// The report, the recording and the replay check run independently: a failed write sets the result
// to 1 but the later parts still run, and nothing sets it back to 0.
int PlaySession::Finish(World& world, std::ostream& out, std::ostream& err) {
    int result = 0;
    std::string error;
    if (report_ != nullptr) {
        // Close comes before Csv and Summary, so the file and the printed text describe the same
        // closed report.
        report_->Close(world);
        if (!options_.reportPath.empty() &&
            !WriteTextFile(options_.reportPath, report_->Csv(), "report", error)) {
            err << "stacksquad: " << error << "\n";
            result = 1;
        }
        if (options_.levels) out << report_->Summary();
    }
    if (recorder_ != nullptr) {
        const Recording& recording = recorder_->Finish(world);
        if (!WriteTextFile(options_.recordPath, RecordingText(recording), "recording", error)) {
            err << "stacksquad: " << error << "\n";
            result = 1;
        } else {
            out << "stacksquad: recorded " << recording.endTick << " ticks to "
                << options_.recordPath << " (state " << HexDigest(recording.endHash) << ")\n";
        }
    }
    if (replay_ != nullptr) {
        const Recording& recording = replay_->recording();
        const uint64_t hash = StateHash(world);
        // Both the tick count and the state hash have to match. A replay stopped at tick 500 of a
        // 600-tick recording is reported as a mismatch, whatever its hash.
        if (world.frameCount() != recording.endTick || hash != recording.endHash) {
            err << "stacksquad: " << options_.replayPath << ": the replay ended after "
                << world.frameCount() << " ticks in state " << HexDigest(hash)
                << ", the recording after " << recording.endTick << " ticks in state "
                << HexDigest(recording.endHash) << "\n";
            result = 1;
        } else {
            out << "stacksquad: replayed " << recording.endTick << " ticks of "
                << options_.replayPath << ", ending in the recorded state " << HexDigest(hash)
                << "\n";
        }
    }
    return result;
}

}  // namespace ss::app
