// The headless run: load, step at 60 Hz feeding the script, dump.
#include "app/headless_runner.h"

#include <cmath>
#include <iostream>
#include <optional>

#include "app/offscreen_view.h"
#include "app/play_session.h"
#include "app/text_file.h"
#include "content/game_content.h"
#include "content/scene_loader.h"
#include "content/state_dump.h"
#include "engine/runtime.h"
#include "engine/scripted_input.h"
#include "platform/device.h"

namespace ss::app {

namespace {

// Ten minutes of ticks for each level: at 60 Hz, 10 * 60 * 60 = 36000.
constexpr uint64_t kTicksPerLevelAtMost = 10 * 60 * kHeadlessHz;

// No input path is a success that leaves the script untouched, so the run simply gets no scripted
// events. The script is replaced only after the whole text has parsed.
bool LoadScript(const Options& options, ScriptedInput& script, std::string& error) {
    if (options.inputPath.empty()) return true;
    std::string text;
    if (!ReadTextFile(options.inputPath, text, error)) return false;
    auto parsed = ScriptedInput::Parse(text, options.inputPath, error);
    if (!parsed) return false;
    script = std::move(*parsed);
    return true;
}

// A path of "-" sends the dump to out and cannot fail here; any other path is written as a file,
// with the reason in error on failure.
bool WriteDump(World& world, const std::string& path, std::ostream& out, std::string& error) {
    const std::string text = content::DumpStateText(world);
    if (path == "-") {
        out << text << std::flush;
        return true;
    }
    return WriteTextFile(path, text, "state dump", error);
}

}  // namespace

int FramesToRun(const Options& options) {
    if (options.frames) return *options.frames;
    // The small subtraction keeps a product that lands a hair above a whole number from gaining a
    // frame. At 60 Hz, 1.5 s gives 90 frames and 0.11 s, 6.6 frames, gives 7.
    if (options.seconds) return static_cast<int>(std::ceil(*options.seconds * kHeadlessHz - 1e-9));
    return kHeadlessHz;
}

namespace {

// A replay's own length wins over a level count, and that over --frames and --seconds. With three
// levels at 60 Hz the bound is 108000 ticks.
uint64_t TicksToRun(const Options& options, const PlaySession& session) {
    if (!options.replayPath.empty()) return session.replayTicks();
    // The bot stops after its levels; this only ends a run that no level would end.
    if (options.levels) return static_cast<uint64_t>(*options.levels) * kTicksPerLevelAtMost;
    return static_cast<uint64_t>(FramesToRun(options));
}

}  // namespace

std::unique_ptr<World> LoadSceneWorld(const Options& options, const RuntimeOptions& runtime,
                                      std::string& error, const PrepareWorld& prepare) {
    const std::string scene = options.scenePath.empty() ? FindDefaultScene() : options.scenePath;
    std::unique_ptr<World> world = CreateRuntime(runtime);
    // The game's types and actions go in first, then the caller's hook, and the scene last, so
    // that everything the hook registers is there when the file is loaded.
    content::RegisterGameTypesAndActions(*world);
    if (prepare) prepare(*world);
    content::LoadOptions load;
    load.checks = content::GameLoadChecks();
    content::LoadedContent loaded;
    if (!content::LoadSceneFile(*world, scene, load, loaded, error)) return nullptr;
    return world;
}

// Steps run in a fixed order: script, session, world, ticks, screenshot check, dump, then the
// session's Finish. Any refusal along the way returns 1 at once, so a failed screenshot or dump
// means Finish is not called.
int RunHeadless(const Options& options, std::ostream& out, std::ostream& err,
                const PrepareWorld& prepare) {
    std::string error;
    ScriptedInput script;
    if (!LoadScript(options, script, error)) {
        err << "stacksquad: " << error << "\n";
        return 1;
    }

    RuntimeOptions runtime;
    runtime.dataDir = options.dataDir;
    // Without a data directory the run keeps its settings in memory.
    runtime.inMemorySettings = options.dataDir.empty();
    runtime.seed = options.seed;
    std::unique_ptr<PlaySession> session = PlaySession::Create(options, runtime, error);
    if (session == nullptr) {
        err << "stacksquad: " << error << "\n";
        return 1;
    }
    // Taken from the session's options, which the world below is loaded with too, rather than from
    // the caller's.
    const std::string& scene = session->options().scenePath;
    std::unique_ptr<World> world =
        LoadSceneWorld(session->options(), runtime, error, [&](World& fresh) {
            if (prepare) prepare(fresh);
            session->Prepare(fresh);
        });
    if (world == nullptr) {
        err << "stacksquad: " << error << "\n";
        return 1;
    }

    // Captures are real rendered frames, drawn offscreen at the runtime's screen size.
    OffscreenView offscreen(*world);
    // A copy that is cleared once the capture is due, so it happens once; a value left after the
    // loop means the time was never reached.
    std::optional<double> screenshotAt = options.screenshotAt;
    const uint64_t frames = TicksToRun(options, *session);
    const Device& device = world->Service<Device>();
    // Counts completed ticks. The script is fed the time at the end of the coming tick, so at 60
    // Hz an event at 0.5 s goes in when frame is 29, since 30 / 60 = 0.5.
    uint64_t frame = 0;
    // The game may quit itself (the pause menu's quit): the run ends with that frame.
    for (; frame < frames && !session->finished(*world) && !device.quitRequested(); ++frame) {
        // An event belongs to the first frame whose clock reaches its time.
        script.Feed(world->input(), static_cast<double>(frame + 1) / kHeadlessHz);
        session->Tick(*world);
        // Checked after the tick, on the unscaled clock, so a changed time scale does not shift
        // the capture. The tolerance stops rounding in the clock from delaying it by one frame.
        if (screenshotAt && world->time().unscaledTime() >= *screenshotAt - 1e-9) {
            screenshotAt.reset();
            if (!offscreen.CaptureNow(options.screenshotPath)) {
                err << "stacksquad: the screenshot " << options.screenshotPath
                    << " was not written\n";
                return 1;
            }
        }
    }
    if (screenshotAt) {
        err << "stacksquad: the run ended before the screenshot time " << *screenshotAt << " s\n";
        return 1;
    }

    if (!options.dumpPath.empty() && !WriteDump(*world, options.dumpPath, out, error)) {
        err << "stacksquad: " << error << "\n";
        return 1;
    }
    // With the dump on out, this summary is left out so that it does not get mixed into the dump's
    // text.
    if (options.dumpPath != "-") {
        out << "stacksquad: ran " << frame << " frames ("
            << static_cast<double>(frame) / kHeadlessHz << " s) of " << scene
            << (device.quitRequested() ? ", and the game quit" : "") << "\n";
    }
    // The session has the last word on the exit code, even after a run and dump that went well.
    return session->Finish(*world, out, err);
}

}  // namespace ss::app
