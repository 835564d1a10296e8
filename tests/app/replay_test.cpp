// Recordings and replays: what a tick latched comes back exactly; a recorded game with drags
// and a win replays to the same state, also when it was recorded at a varying display rate;
// a recording of another build or scene is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

#include "app/fixed_step.h"
#include "app/headless_runner.h"
#include "app/input_recorder.h"
#include "app/play_session.h"
#include "app/replay_file.h"
#include "engine/frame_driver.h"
#include "game_run.h"
#include "level/level_manager.h"

namespace ss::app {
namespace {

namespace fs = std::filesystem;

std::string GameScene() {
    return std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- the latch, tick by tick ------------------------------------------------------------

struct Latched {
    bool down, up, held;
    glm::vec2 at;
    bool keyWentDown, keyHeld, focusLost;
    bool operator==(const Latched&) const = default;
};

Latched LatchedOf(const Input& input) {
    return {input.GetPointerDown(),  input.GetPointerUp(),         input.GetPointer(),
            input.pointerPosition(), input.GetKeyDown(Key::Right), input.GetKey(Key::Right),
            input.GetFocusLost()};
}

// One tick's worth of raw events, as a front end might queue them.
struct RawEvent {
    char kind;  // d(own) m(ove) u(p), k / K: the right key down / up, f(ocus lost)
    float x;
};
using TickEvents = std::vector<RawEvent>;

void Queue(Input& input, const TickEvents& events) {
    for (const RawEvent& e : events) {
        const glm::vec2 at(e.x, 100.0f);
        if (e.kind == 'd') input.QueuePointerDown(at);
        if (e.kind == 'm') input.QueuePointerMove(at);
        if (e.kind == 'u') input.QueuePointerUp(at);
        if (e.kind == 'k') input.QueueKeyDown(Key::Right);
        if (e.kind == 'K') input.QueueKeyUp(Key::Right);
        if (e.kind == 'f') input.QueueFocusLost();
    }
}

TEST(InputRecorder, WhatEveryTickLatchedIsLatchedAgainOnReplay) {
    // Every way two or three events can fall into one tick, from a held and a free pointer.
    const std::vector<TickEvents> ticks = {
        {{'d', 10}},
        {{'m', 14}, {'m', 19}},
        {{'u', 20}, {'d', 30}},  // lifted and pressed again within a tick
        {},
        {{'u', 31}, {'d', 32}, {'u', 33}},
        {{'d', 40}, {'u', 41}},  // a tap inside one tick
        {{'d', 50}, {'u', 51}, {'d', 52}},
        {{'k', 0}, {'m', 60}},
        {{'m', 61}, {'m', 60}},  // moved and back: nothing to see
        {{'K', 0}, {'k', 0}},    // the held key released and pressed again
        {{'u', 70}, {'K', 0}},
        {{'k', 0}, {'K', 0}},   // a key pressed and released inside one tick
        {{'m', 80}, {'f', 0}},  // hovering, then the window loses focus
        {{'k', 0}},
        {{'K', 0}, {'k', 0}, {'K', 0}},
    };
    RuntimeOptions runtime;
    runtime.inMemorySettings = true;
    std::unique_ptr<World> live = CreateRuntime(runtime);
    Recording header;
    header.version = "test";
    header.scenePath = "none";
    InputRecorder recorder(header);
    std::vector<Latched> seen;
    for (const TickEvents& events : ticks) {
        Queue(live->input(), events);
        FrameDriver::Tick(*live, kTickSeconds);
        seen.push_back(LatchedOf(live->input()));
        recorder.AfterTick(*live, live->Service<Graphics>().screenSize());
    }
    const Recording& recording = recorder.Finish(*live);

    std::string error;
    auto parsed = ParseRecording(RecordingText(recording), "rec", error);
    ASSERT_TRUE(parsed.has_value()) << error;
    std::unique_ptr<World> replayed = CreateRuntime(runtime);
    ReplayFeed feed(std::move(*parsed));
    for (size_t i = 0; i < ticks.size(); ++i) {
        FrameDriver::Tick(*replayed, feed.BeforeTick(*replayed));
        EXPECT_EQ(LatchedOf(replayed->input()), seen[i]) << "tick " << i + 1;
    }
    EXPECT_TRUE(feed.finished(*replayed));
}

TEST(RecordingFile, RefusesTextThatIsNotACompleteRecording) {
    const std::string head =
        "stacksquad-replay 1\nversion 0.1\nscene s.json 00ff\nseed 3\nscreen 1080 1920\n";
    const std::pair<std::string, const char*> cases[] = {
        {"hello\n", "rec:1: not a stacksquad recording"},
        {"stacksquad-replay 2\n", "rec:1: recording format 2, this build reads 1"},
        {head + "5 down 1 2\n", "the recording has no end line"},
        {head + "5 down 1\nend 9 00\n", "rec:6: expected: <tick> down <x> <y>"},
        // Comment and blank lines count in the place a message names.
        {head + "# a note\n\n  \t\n5 down 1 # short\nend 9 00\n",
         "rec:9: expected: <tick> down <x> <y>"},
        {head + "5 up 1 2\n4 down 1 2\nend 9 00\n", "rec:7: tick numbers must not decrease"},
        {head + "5 keydown nokey\nend 9 00\n", "rec:6: expected: <tick> keydown <name>"},
        {head + "12 up 1 2\nend 9 00\n", "rec:7: the end comes before the last event"},
        {head + "end 9 00\n3 up 1 2\n", "rec:7: nothing may follow the end line"},
        {"stacksquad-replay 1\nend 9 00\n", "the version, scene and seed lines are missing"},
    };
    for (const auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(ParseRecording(text, "rec", error).has_value()) << text;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    std::string error;
    auto good =
        ParseRecording(head + "7 move 1.5 2.25\n8 screen 720 1280\nend 9 0a\n", "rec", error);
    ASSERT_TRUE(good.has_value()) << error;
    EXPECT_EQ(good->sceneDigest, 0xffu);
    EXPECT_EQ(good->endHash, 0x0au);
    ASSERT_EQ(good->events.size(), 2u);
    EXPECT_EQ(good->events[0].position, glm::vec2(1.5f, 2.25f));
}

// ---- whole games ------------------------------------------------------------------------

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("replay_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    int Run(const Options& options) {
        out.str("");
        err.str("");
        return RunHeadless(options, out, err);
    }
    Options Replay(const std::string& recording, const std::string& dump) const {
        Options o;
        o.headless = true;
        o.replayPath = recording;
        o.dumpPath = dump;
        return o;
    }

    fs::path dir;
    std::ostringstream out, err;
};

// Map1's winning script: the first tap starts the run, drags stack the squad to the middle
// and spread it to the edges on the way, the squad reaches the end point, and the win screen
// comes up; a key on the way.
std::string DragsAndAWin() {
    return test::LevelScript("map1_win.txt") + "7.0 key c\n";
}

TEST_F(ReplayTest, AGameWithDragsAndAWinReplaysTwiceToTheSameState) {
    Options record;
    record.headless = true;
    record.scenePath = GameScene();
    record.seed = 11;
    record.seconds = 10.0;
    record.inputPath = Path("input.txt");
    std::ofstream(record.inputPath) << DragsAndAWin();
    record.recordPath = Path("game.replay");
    record.dumpPath = Path("recorded.json");
    ASSERT_EQ(Run(record), 0) << err.str();
    const std::string recorded = ReadAll(record.dumpPath);
    EXPECT_NE(recorded.find("\"gameSuccess\": true"), std::string::npos) << "the run was won";
    const std::string text = ReadAll(record.recordPath);
    for (const char* line :
         {"\n30 down ", " move ", " up ", " keydown c\n", " keyup c\n", "seed 11\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    for (const char* name : {"first.json", "second.json"}) {
        ASSERT_EQ(Run(Replay(record.recordPath, Path(name))), 0) << err.str();
        EXPECT_NE(out.str().find("ending in the recorded state"), std::string::npos) << out.str();
        EXPECT_EQ(ReadAll(Path(name)), recorded) << name;
    }
}

TEST_F(ReplayTest, AReplayThatEndsElsewhereIsReportedAsAFailure) {
    Options record;
    record.headless = true;
    record.scenePath = GameScene();
    record.seconds = 3.0;
    record.inputPath = Path("input.txt");
    std::ofstream(record.inputPath) << DragsAndAWin();
    record.recordPath = Path("game.replay");
    ASSERT_EQ(Run(record), 0) << err.str();
    // The same recording without the first tap: the run never starts, so the state at the
    // end differs.
    std::string text = ReadAll(record.recordPath);
    const size_t tap = text.find("\n30 down 540 1200\n33 up 540 1200");
    ASSERT_NE(tap, std::string::npos) << text;
    text.erase(tap, 32);
    std::ofstream(Path("edited.replay")) << text;
    EXPECT_EQ(Run(Replay(Path("edited.replay"), "")), 1);
    EXPECT_NE(err.str().find("the replay ended after 180 ticks in state"), std::string::npos)
        << err.str();
}

// A window: display frames of 5 to 45 ms, events arriving between them, whole fixed ticks.
TEST_F(ReplayTest, AGameRecordedAtAVaryingFrameRateReplaysHeadless) {
    Options options;
    options.scenePath = GameScene();
    options.recordPath = Path("window.replay");
    options.seed = 4;
    RuntimeOptions runtime;
    runtime.inMemorySettings = true;
    runtime.seed = options.seed;
    runtime.screenSize = {540, 960};
    std::string error;
    auto session = PlaySession::Create(options, runtime, error);
    ASSERT_NE(session, nullptr) << error;
    auto world = LoadSceneWorld(session->options(), runtime, error,
                                [&](World& fresh) { session->Prepare(fresh); });
    ASSERT_NE(world, nullptr) << error;

    std::mt19937 display(99);
    std::uniform_real_distribution<float> frameSeconds(0.005f, 0.045f);
    FixedStep step;
    double clock = 0.0;
    bool tapped = false, dragging = false;
    float x = 270.0f;
    int ticksRun = 0, framesWithoutTicks = 0;
    // Long enough for the run to Map1's end point.
    constexpr double kSeconds = 9.6;
    while (clock < kSeconds) {
        const float frame = frameSeconds(display);
        clock += frame;
        // What the mouse did during this display frame.
        Input& input = world->input();
        if (!tapped && clock > 0.4) {
            input.QueuePointerDown({270, 600});
            input.QueuePointerUp({270, 600});
            tapped = true;
        } else if (tapped && clock > 2.2 && clock < 5.0) {
            // Right to stack for Map1's wall gap, still while the squad passes it, then left
            // to spread for the middle block.
            if (!dragging) input.QueuePointerDown({x, 450});
            dragging = true;
            x += clock < 3.0 ? 9.0f : (clock < 4.0 ? 0.0f : -9.0f);
            input.QueuePointerMove({x, 450});
        } else if (dragging) {
            input.QueuePointerUp({x, 450});
            dragging = false;
        }
        const int ticks = step.Advance(frame);
        framesWithoutTicks += ticks == 0;
        for (int i = 0; i < ticks; ++i) session->Tick(*world);
        ticksRun += ticks;
    }
    EXPECT_GT(framesWithoutTicks, 10) << "some display frames ran no tick";
    EXPECT_NEAR(ticksRun, kSeconds * kTicksPerSecond, 6.0) << "ticks follow real time";
    EXPECT_TRUE(LevelManager::instance(*world)->gameSuccess) << "the drags kept the squad alive";
    std::ostringstream ignored;
    ASSERT_EQ(session->Finish(*world, ignored, err), 0) << err.str();

    ASSERT_EQ(Run(Replay(options.recordPath, "")), 0) << err.str();
    EXPECT_NE(out.str().find("ending in the recorded state"), std::string::npos) << out.str();
}

TEST_F(ReplayTest, ARecordingOfAnotherVersionOrSceneIsRefused) {
    Options record;
    record.headless = true;
    record.scenePath = GameScene();
    record.frames = 30;
    record.recordPath = Path("game.replay");
    ASSERT_EQ(Run(record), 0) << err.str();
    const std::string text = ReadAll(record.recordPath);

    // A copy of the scene's files with one map edited.
    const fs::path assets = dir / "Assets";
    fs::copy(fs::path(SS_SOURCE_DIR) / "Assets", assets, fs::copy_options::recursive);
    std::ofstream(assets / "maps" / "map1.json", std::ios::app) << "\n";

    struct Case {
        std::string from, to;  // an edit of the recording
        std::string scene;     // --scene, empty for the recorded one
        std::string message;
    };
    const Case cases[] = {
        {"version 0.1", "version 0.0.9", "",
         "recorded by stacksquad 0.0.9, this is stacksquad 0.1"},
        {"", "", std::string(SS_SOURCE_DIR) + "/Assets/demo/scene.json",
         "is another scene or has changed since"},
        {"", "", (assets / "scene.json").string(), "is another scene or has changed since"},
    };
    for (const Case& c : cases) {
        std::string edited = text;
        if (!c.from.empty()) edited.replace(edited.find(c.from), c.from.size(), c.to);
        std::ofstream(Path("edited.replay")) << edited;
        Options replay = Replay(Path("edited.replay"), Path("dump.json"));
        replay.scenePath = c.scene;
        EXPECT_EQ(Run(replay), 1) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_FALSE(fs::exists(Path("dump.json"))) << "nothing ran";
    }
    // The same files under another folder are the same scene.
    fs::copy(fs::path(SS_SOURCE_DIR) / "Assets/maps/map1.json", assets / "maps" / "map1.json",
             fs::copy_options::overwrite_existing);
    Options replay = Replay(record.recordPath, "");
    replay.scenePath = (assets / "scene.json").string();
    EXPECT_EQ(Run(replay), 0) << err.str();
}

}  // namespace
}  // namespace ss::app
