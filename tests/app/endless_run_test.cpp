// Endless play: generated levels over the player's own money and upgrades, and the stored
// level of the designed game left as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/endless_run.h"
#include "app/headless_runner.h"
#include "app/options.h"
#include "engine/runtime.h"
#include "level/level_manager.h"
#include "platform/settings.h"
#include "ui/ui_manager.h"

namespace ss::app {
namespace {

namespace fs = std::filesystem;

// Plays a designed run and an endless run over one temporary data folder, then reopens the stored
// settings to see what each left behind. Options go through the real parser, and each look at the
// settings opens a fresh world on the folder, so a value counts only if a later start would find
// it. The designed run has to come first, because its level and money are what the endless run is
// compared with. The other tests look inside one generated level's world and at the seed and
// option rules.
class EndlessRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // settings. Tests within one process share the name, so the folder is emptied before each
        // of them.
        dir = fs::path(::testing::TempDir()) / ("endless_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Options Headless(std::vector<std::string> extra) const {
        std::vector<std::string> args = {
            "--headless", "--autoplay", "--data-dir",
            dir.string(), "--scene",    std::string(SS_SOURCE_DIR) + "/Assets/scene.json"};
        args.insert(args.end(), extra.begin(), extra.end());
        Options options;
        std::string error;
        // EXPECT, because ASSERT needs a function that returns void; after a failed parse the
        // caller still gets the options and runs on.
        EXPECT_TRUE(ParseOptions(args, options, error)) << error;
        return options;
    }
    // The stored settings as the next start reads them.
    std::unique_ptr<World> Stored() const {
        RuntimeOptions runtime;
        runtime.dataDir = dir.string();
        return CreateRuntime(runtime);
    }

    fs::path dir;
};

TEST_F(EndlessRunTest, KeepsTheDesignedLevelAndCarriesTheMoney) {
    std::ostringstream out, err;
    ASSERT_EQ(RunHeadless(Headless({"--levels", "1"}), out, err), 0) << err.str();
    // The fallback of -1 tells a level that was never stored from a stored level 0.
    const int designedLevel = Stored()->Service<Settings>().GetInt(LevelManager::LevelKey, -1);
    const float moneyBefore = Stored()->Service<Settings>().GetFloat(UIManager::MoneyString);
    // One won level moves the stored level from 0 to 1. With 1 stored, an endless run that wrote
    // back 0 or 2 would be noticed below.
    ASSERT_EQ(designedLevel, 1);

    std::ostringstream endlessOut, endlessErr;
    ASSERT_EQ(RunEndlessHeadless(Headless({"--endless", "--seed", "5", "--levels", "2"}),
                                 endlessOut, endlessErr),
              0)
        << endlessErr.str();
    EXPECT_NE(endlessOut.str().find("levels 2: 2 won"), std::string::npos) << endlessOut.str();
    // Levels are counted from 1 in this text: two wins starting at level 1 reach level 3.
    EXPECT_NE(endlessOut.str().find("reached level 3"), std::string::npos) << endlessOut.str();

    auto stored = Stored();
    EXPECT_EQ(stored->Service<Settings>().GetInt(LevelManager::LevelKey, -1), designedLevel);
    EXPECT_GT(stored->Service<Settings>().GetFloat(UIManager::MoneyString), moneyBefore)
        << "the coins won on generated levels are the player's";
}

TEST_F(EndlessRunTest, ALevelShowsItsGeneratedMapInThePlaceOfTheDesignedOne) {
    RuntimeOptions runtime;
    runtime.inMemorySettings = true;
    std::string error;
    auto endless = EndlessRun::Create(Headless({"--endless", "--seed", "9"}), runtime, error);
    ASSERT_NE(endless, nullptr) << error;
    auto world = endless->LevelWorld(nullptr, error);
    ASSERT_NE(world, nullptr) << error;
    const LevelManager* level = LevelManager::instance(*world);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->level, 0);
    const GameObject* shown = nullptr;
    // Empty slots are skipped, and if several maps were active the last one would be taken.
    for (const Ref<GameObject>& map : level->maps)
        if (map.Get() != nullptr && map.Get()->activeSelf()) shown = map.Get();
    ASSERT_NE(shown, nullptr);
    // Every generated track holds a middle block; the designed first map has none.
    EXPECT_NE(world->FindByPath(("/" + shown->name() + "/Block1").c_str()), nullptr)
        << shown->name() << " is the designed map";
    EXPECT_EQ(endless->seed(), 9u);
}

TEST(EndlessSeed, WithoutASeedTheRunIsSeededFromTheDate) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions({"--endless", "--headless"}, options, error)) << error;
    EXPECT_FALSE(options.seedGiven);
    const uint64_t today = SeedOfToday();
    // The bounds are dates written as year, month and day digits, from 1 January 2000 to 31
    // December 9999. A count of days or of seconds since 1970 would fall outside them.
    EXPECT_GE(today, 20000101u);
    EXPECT_LE(today, 99991231u);
    EXPECT_FALSE(ParseOptions({"--endless", "--record", "r.txt"}, options, error));
    EXPECT_NE(error.find("--endless plays on its own"), std::string::npos) << error;
}

}  // namespace
}  // namespace ss::app
