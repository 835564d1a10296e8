// The headless runner end to end: options, a scene run at 60 Hz with scripted input, the
// state dump, and the exit codes and messages for bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/headless_runner.h"
#include "content_fixture.h"

namespace ss::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One command line and the outcome it must have. The error is looked for as a substring, so a row
// may hold just the telling part of a longer message.
struct OptionCase {
    std::vector<std::string> args;
    const char* error;  // null: accepted
};

// Runs each row through ParseOptions, then parses the first row once more to see that the values
// land in the right fields. A new rule needs a new row, added after the first.
TEST(RunnerOptions, AcceptsTheDocumentedOptionsAndRefusesTheRest) {
    const OptionCase cases[] = {
        {{"--headless", "--scene", "s.json", "--seed", "42", "--frames", "10", "--input", "i.txt",
          "--dump", "-"},
         nullptr},
        {{"--headless", "--seconds", "2.5", "--data-dir", "/tmp/x"}, nullptr},
        {{"--data-dir", "/tmp/x", "--window", "720x1280", "--fps"}, nullptr},
        {{"--dump", "-"}, "--frames, --seconds, --input and --dump need --headless"},
        {{"--seconds", "2"}, "--frames, --seconds, --input and --dump need --headless"},
        {{"--headless", "--fps"}, "--quit-after, --fps and --no-vsync are for the window"},
        {{"--watch", "--scene", "s.json"}, nullptr},
        {{"--headless", "--watch"}, "--watch is for the window"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames expects a whole number from 0, got \"ten\""},
        {{"--frames", "-1"}, "--frames expects a whole number from 0"},
        {{"--seconds", "nan"}, "--seconds expects a number of seconds from 0"},
        {{"--seed", "-3"}, "--seed expects a whole number from 0"},
        {{"--headless", "--frames", "1", "--seconds", "1"}, "give --frames or --seconds, not both"},
        {{"--fullscreen"}, "unknown option \"--fullscreen\""},
        {{"--replay", "r.txt"}, nullptr},
        {{"--replay", "r.txt", "--record", "s.txt"}, "--replay brings its own input"},
        {{"--headless", "--autoplay", "--levels", "3", "--report", "r.csv"}, nullptr},
        {{"--replay", "r.txt", "--autoplay"}, "--replay brings its own input and length"},
        {{"--headless", "--replay", "r.txt", "--frames", "3"}, "--replay brings its own input"},
        {{"--autoplay", "--levels", "3"}, "--levels and --report need --autoplay --headless"},
        {{"--headless", "--autoplay", "--report", "r.csv"}, "--report needs --levels"},
        {{"--headless", "--autoplay", "--levels", "0"}, "--levels expects a whole number from 1"},
        {{"--watch", "--record", "r.txt"}, "--watch reloads the scene mid-game"},
        {{"--watch", "--autoplay"}, "--watch reloads the scene mid-game"},
    };
    for (const OptionCase& c : cases) {
        // Fresh options for each row, so a flag set by one command line cannot make the next one
        // conflict.
        Options o;
        std::string error;
        const bool ok = ParseOptions(c.args, o, error);
        // The first argument labels a failure, so a row needs at least one argument.
        EXPECT_EQ(ok, c.error == nullptr) << c.args[0];
        // An accepted row has a null error, which must not reach find().
        if (c.error != nullptr) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
    // This relies on the full headless command line staying at index 0 of the table.
    Options o;
    std::string error;
    ASSERT_TRUE(ParseOptions(cases[0].args, o, error));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scenePath, "s.json");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.dumpPath, "-");
}

// At 60 frames a second, 0.01 s is 0.6 of a frame and becomes 1, while 0 s stays 0. A sixtieth of
// a second must give exactly 1: rounding up must not turn a tiny floating-point excess into a
// second frame.
TEST(RunnerOptions, SecondsBecomeWholeFramesRoundedUp) {
    const std::pair<double, int> cases[] = {
        {1.0, 60}, {2.5, 150}, {0.01, 1}, {0.0, 0}, {1.0 / 60.0, 1}};
    for (auto [seconds, frames] : cases) {
        Options o;
        o.seconds = seconds;
        EXPECT_EQ(FramesToRun(o), frames) << seconds;
    }
    // With neither frames nor seconds given, the run lasts 60 frames, one second.
    EXPECT_EQ(FramesToRun(Options{}), 60);
}

// Gives each test its own empty folder and options that already name a valid scene. GoogleTest
// builds a new fixture for each test, so changed options do not reach the next test, but they do
// carry over between Run calls within one.
class HeadlessRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test programs running side by side out of each
        // other's folder.
        dir = fs::path(::testing::TempDir()) /
              ("runner_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed leaves its folder behind, and process ids are reused. An old
        // dump.json would break the checks that no dump was written.
        fs::remove_all(dir);
        fs::create_directories(dir);
        options.headless = true;
        options.scenePath = test::FixturePath("rich/scene.json");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Returns the full path, ready to go into an option. The temporary stream closes at the end of
    // its statement, so the text is on disk before the path is returned; a second call with the
    // same name replaces the file.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // Runs the current options and returns the exit code. Both streams are emptied first, so they
    // hold the output of the latest run alone; a test that compares two runs must copy the first
    // text.
    int Run() {
        out.str("");
        err.str("");
        return RunHeadless(options, out, err,
                           [](World& w) { test::RegisterProbeTypes(w.componentTypes()); });
    }
    // A missing or empty file makes the parser throw, which fails the test.
    json ReadDump(const std::string& path) {
        std::ifstream in(path);
        return json::parse(in);
    }
    // Looks at the object's first component only, so the probe must come first in the scene. The
    // result refers into the dump, which has to outlive it.
    static const json& ProbeState(const json& dump, const std::string& path) {
        for (const auto& o : dump["objects"]) {
            if (o["path"] == path) return o["components"][0]["state"];
        }
        throw std::runtime_error("no " + path);
    }

    fs::path dir;
    Options options;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(HeadlessRunTest, RunsTheSceneWithScriptedInputAndDumpsTheEndState) {
    options.seconds = 1.0;
    // At 60 Hz the press at 0.5 s falls on frame 30 (0.5 x 60), the number the probe is expected
    // to have recorded.
    options.inputPath =
        Write("input.txt", "# tap at half a second\n0.5 down 540 960\n0.55 up 540 960\n");
    options.dumpPath = (dir / "dump.json").string();
    ASSERT_EQ(Run(), 0) << err.str();
    EXPECT_TRUE(err.str().empty()) << err.str();
    EXPECT_NE(out.str().find("ran 60 frames (1 s)"), std::string::npos) << out.str();

    const json dump = ReadDump(options.dumpPath);
    EXPECT_EQ(dump["frame"], 60);
    EXPECT_EQ(ProbeState(dump, "/Managers")["pointerDownFrame"], 30)
        << "the frame whose clock reaches 0.5 s";
    EXPECT_EQ(ProbeState(dump, "/Carrier")["pointerDownFrame"], -1)
        << "a disabled component never updated";
}

// The parser rejects any text around the JSON value, so a summary line printed to the same stream
// would make this test fail.
TEST_F(HeadlessRunTest, DumpToStandardOutputIsJsonAlone) {
    options.frames = 2;
    options.dumpPath = "-";
    ASSERT_EQ(Run(), 0) << err.str();
    const json dump = json::parse(out.str());
    EXPECT_EQ(dump["frame"], 2);
    EXPECT_EQ(dump["objects"][0]["path"], "/Managers");
}

TEST_F(HeadlessRunTest, TheSameRunTwiceGivesTheSameDump) {
    options.frames = 20;
    options.seed = 7;
    options.dumpPath = "-";
    ASSERT_EQ(Run(), 0);
    // A copy, because the next Run clears the stream.
    const std::string first = out.str();
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(out.str(), first);
}

// Covers a scene with a broken reference, a scene that does not exist and a script with an unknown
// event. All share one dump path in a folder that starts without the file, so its presence after
// any case means a failed run wrote it.
TEST_F(HeadlessRunTest, BadInputExitsWithTheMessageAndWritesNoDump) {
    options.dumpPath = (dir / "dump.json").string();
    struct Case {
        std::string scene;
        std::string input;
        const char* message;
    };
    const Case cases[] = {
        {test::FixturePath("errors/dangling_reference/scene.json"), "",
         "dangling_reference/scene.json:10: /objects/0/components/0/fields/target: field "
         "\"target\" of Probe: no object"},
        {(dir / "missing.json").string(), "", "missing.json: cannot be read"},
        {test::FixturePath("rich/scene.json"), "0.5 tap 1 2\n",
         "input.txt:1: unknown event \"tap\""},
    };
    for (const Case& c : cases) {
        options.scenePath = c.scene;
        // An empty input stands for no script at all, so the scene is the only thing that can
        // fail.
        options.inputPath = c.input.empty() ? "" : Write("input.txt", c.input);
        EXPECT_EQ(Run(), 1) << c.message;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(err.str().rfind("stacksquad: ", 0), 0u) << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_FALSE(fs::exists(options.dumpPath));
    }
    // A folder given as the script is refused, not read as a script with no events.
    options.scenePath = test::FixturePath("rich/scene.json");
    options.inputPath = dir.string();
    EXPECT_EQ(Run(), 1);
    EXPECT_NE(err.str().find(": is a folder, not a text file"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(options.dumpPath));
}

// Calls RunHeadless directly rather than through Run, so the demo has to load without the probe
// types being registered.
TEST_F(HeadlessRunTest, TheShippedDemoSceneRunsItsPhysics) {
    options.scenePath = std::string(SS_SOURCE_DIR) + "/Assets/demo/scene.json";
    options.seconds = 2.0;
    options.dumpPath = "-";
    ASSERT_EQ(RunHeadless(options, out, err), 0) << err.str();
    const json dump = json::parse(out.str());
    // The explicit return type keeps this a reference into the dump instead of a copy of the whole
    // entry.
    auto entry = [&](const std::string& path) -> const json& {
        for (const auto& o : dump["objects"]) {
            if (o["path"] == path) return o;
        }
        throw std::runtime_error("no " + path);
    };
    // Dropped from 3 m and 6 m, the boxes come to rest on the ground's top face (y = 0).
    EXPECT_NEAR(entry("/DemoTrack/Box1")["position"][1].get<double>(), 0.5, 0.05);
    // Two seconds are 120 frames, which must be enough for both boxes to fall and settle within
    // the 0.05 tolerance.
    EXPECT_NEAR(entry("/DemoTrack/Box2")["position"][1].get<double>(), 1.0, 0.05)
        << "the scaled box";
    EXPECT_EQ(entry("/DemoTrack/Box2/Lid")["active"], false) << "the instance's override";
    EXPECT_EQ(entry("/Canvas/Label")["components"][1]["fields"]["text"], "Stack Squad demo");
}

TEST_F(HeadlessRunTest, AnUnwritableOutputFileIsAFailureNamingTheFile) {
    const std::string nowhere = (dir / "no" / "such" / "folder" / "out.txt").string();
    const struct {
        // A pointer to member lets the same loop body fill in either path option.
        std::string Options::*path;
        const char* message;
    } cases[] = {
        {&Options::dumpPath, "out.txt: the state dump cannot be written"},
        {&Options::recordPath, "out.txt: the recording cannot be written"},
    };
    for (const auto& c : cases) {
        // Starts from blank options, otherwise the bad dump path of the first case would still be
        // set in the second. The reset also drops what SetUp chose, hence the scene and the
        // headless flag again.
        options = Options{};
        options.headless = true;
        options.scenePath = test::FixturePath("rich/scene.json");
        options.frames = 1;
        options.*c.path = nowhere;
        EXPECT_EQ(Run(), 1) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace ss::app
