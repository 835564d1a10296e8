// --reset-progress: asks on a terminal and keeps the progress unless told yes; without a
// terminal it deletes at once; the next launch is a first launch.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/progress_reset.h"
#include "game_run.h"
#include "level/level_manager.h"
#include "platform/settings.h"

namespace ss::app::test {
namespace {

namespace fs = std::filesystem;

// Each test starts from a stored level of 3 in a data folder of its own, resets it, and judges the
// outcome by starting the game on that folder again. SetUp stores the level through one GameRun,
// Reset hands the code under test string streams in place of a terminal, and StoredLevel reads the
// level back through a further GameRun.
class ProgressReset : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = fs::path(::testing::TempDir()) /
                  ("progress_reset_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
        options.dataDir = dataDir.string();
        GameRun game("", options.dataDir);
        ASSERT_TRUE(game.ok());
        game.world->Service<Settings>().SetInt(LevelManager::LevelKey, 3);
    }
    void TearDown() override { fs::remove_all(dataDir); }

    int StoredLevel() {
        GameRun game("", options.dataDir);
        EXPECT_TRUE(game.ok());
        game.RunTo(0.05);
        return game.Component<LevelManager>("/Managers/Level").level;
    }
    int Reset(const std::string& answer, bool askFirst) {
        std::istringstream in(answer);
        // Emptied on each call, so a search of out sees the latest reset alone. err is not emptied
        // and gathers the messages of all calls in a test.
        out.str("");
        return ResetProgress(options, in, out, err, askFirst);
    }

    fs::path dataDir;
    Options options;
    std::ostringstream out, err;
};

TEST_F(ProgressReset, OnATerminalOnlyAYesDeletes) {
    // The empty string is an input that ends without a line, and "yes please" shows that starting
    // with yes is not enough.
    for (const char* answer : {"n\n", "\n", "", "yes please\n"}) {
        EXPECT_EQ(Reset(answer, true), 0);
        EXPECT_NE(out.str().find("[y/N]"), std::string::npos) << "it asked";
        EXPECT_NE(out.str().find("the progress is kept"), std::string::npos) << answer;
    }
    EXPECT_EQ(StoredLevel(), 3);
    EXPECT_EQ(Reset("y\n", true), 0);
    EXPECT_NE(out.str().find("the next start is a first launch"), std::string::npos);
    EXPECT_EQ(StoredLevel(), 0);
}

TEST_F(ProgressReset, WithoutATerminalItDeletesWithoutAsking) {
    EXPECT_EQ(Reset("", false), 0);
    EXPECT_EQ(out.str().find("[y/N]"), std::string::npos);
    EXPECT_FALSE(fs::exists(dataDir / "settings.db"));
    // SQLite's write-ahead log can hold changes not yet moved into the database, so it has to go
    // too.
    EXPECT_FALSE(fs::exists(dataDir / "settings.db-wal"));
    EXPECT_EQ(Reset("", false), 0);
    EXPECT_NE(out.str().find("no progress is stored"), std::string::npos);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(StoredLevel(), 0);
}

}  // namespace
}  // namespace ss::app::test
