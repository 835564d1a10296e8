// The autoplay bot on the game's scene: it plays levels through the screens and reports
// them, it changes the game only through the pointer, and on a track with a wall that has a
// middle gap and a block in the middle it reshapes the squad to pass both, where a player
// who never steers loses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/headless_runner.h"
#include "platform/settings.h"

namespace ss::app {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("autoplay_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        options.headless = true;
        options.scenePath = std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    int Run(int soldiers = 0) {
        out.str("");
        err.str("");
        return RunHeadless(options, out, err, [soldiers](World& world) {
            if (soldiers > 0) world.Service<Settings>().SetInt("SoliderCount", soldiers);
        });
    }

    fs::path dir;
    Options options;
    std::ostringstream out, err;
};

TEST_F(AutoplayTest, PlaysLevelsThroughTheScreensAndWritesAReport) {
    options.autoplay = true;
    options.levels = 3;
    options.reportPath = Path("levels.csv");
    ASSERT_EQ(Run(), 0) << err.str();
    const auto rows = Lines(ReadAll(options.reportPath));
    ASSERT_EQ(rows.size(), 4u) << ReadAll(options.reportPath);
    EXPECT_EQ(rows[0], "level,map,result,soldiers,coins,seconds,frames");
    // Levels follow one another, so the win screen's button and the start tap were pressed.
    EXPECT_EQ(rows[1].rfind("0,Map1,win,", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("1,Map2,win,", 0), 0u) << rows[2];
    EXPECT_EQ(rows[3].rfind("2,Map3,", 0), 0u) << rows[3];
    EXPECT_NE(out.str().find("levels 3: "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("  Map1: "), std::string::npos) << out.str();
}

TEST_F(AutoplayTest, ChangesTheGameOnlyThroughThePointer) {
    options.autoplay = true;
    options.levels = 2;
    options.seed = 8;
    options.recordPath = Path("bot.replay");
    ASSERT_EQ(Run(), 0) << err.str();
    const std::string recording = ReadAll(options.recordPath);
    EXPECT_NE(recording.find(" down "), std::string::npos);

    // The recording, played back without the bot, ends where the bot's game ended.
    Options replay;
    replay.headless = true;
    replay.replayPath = options.recordPath;
    options = replay;
    ASSERT_EQ(Run(), 0) << err.str();
    EXPECT_NE(out.str().find("ending in the recorded state"), std::string::npos) << out.str();
}

// Map1 replaced by a track that needs steering: a wall across it with a gap in the middle,
// then a block in the middle, then the end point.
constexpr const char* kSteeringMap = R"({
  "version": 1,
  "map": {
    "name": "Map1",
    "children": [
      {"instance": "Finish", "name": "Finish", "position": [0, 0, -60]},
      {"name": "WallLeft", "layer": 10, "position": [-4.4, 1.5, -15], "components": [
        {"type": "BoxCollider", "fields": {"size": [6, 3, 1]}}, {"type": "Obs"}]},
      {"name": "WallRight", "layer": 10, "position": [4.4, 1.5, -15], "components": [
        {"type": "BoxCollider", "fields": {"size": [6, 3, 1]}}, {"type": "Obs"}]},
      {"name": "Block", "layer": 10, "position": [0, 1.5, -38], "components": [
        {"type": "BoxCollider", "fields": {"size": [2.6, 3, 1]}}, {"type": "Obs"}]}
    ]
  }
})";

TEST_F(AutoplayTest, StacksInTheMiddleForAGapAndAtTheEdgesForABlock) {
    fs::copy(fs::path(SS_SOURCE_DIR) / "Assets", dir / "Assets", fs::copy_options::recursive);
    std::ofstream(dir / "Assets" / "maps" / "map1.json", std::ios::trunc) << kSteeringMap;
    options.scenePath = (dir / "Assets" / "scene.json").string();
    options.reportPath = Path("levels.csv");
    options.levels = 1;

    // Six soldiers stand three a side, 1.1 m apart: the outer ones meet the wall.
    options.autoplay = true;
    ASSERT_EQ(Run(6), 0) << err.str();
    const auto bot = Lines(ReadAll(options.reportPath));
    ASSERT_EQ(bot.size(), 2u);
    EXPECT_EQ(bot[1].rfind("0,Map1,win,6,", 0), 0u) << "every soldier passed: " << bot[1];

    // The same track with a tap and no steering: the wall takes four, the block the rest.
    options.autoplay = false;
    options.levels.reset();
    options.reportPath.clear();
    options.seconds = 12.0;
    options.inputPath = Path("tap.txt");
    options.dumpPath = Path("dump.json");
    std::ofstream(options.inputPath) << "0.5 down 540 1200\n0.55 up 540 1200\n";
    ASSERT_EQ(Run(6), 0) << err.str();
    const std::string dump = ReadAll(options.dumpPath);
    EXPECT_NE(dump.find("\"aliveSolidersCount\": 0"), std::string::npos)
        << "without steering the squad is lost";
}

}  // namespace
}  // namespace ss::app
