// The screenshot keys: the folder and file names, the count in the log line, freezing
// and resuming, and what happens when the picture cannot be saved.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../services/temp_folder.h"
#include "platform/input.h"
#include "platform/render.h"
#include "settings_world.h"
#include "ui/screen_shot.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

// Each test runs a world with one ScreenShot component whose capture back end is replaced by a
// lambda. The lambda notes the path and size before it looks at failWrites, so written counts the
// attempts to save, failed ones included.
class ScreenShotTest : public ::testing::Test {
protected:
    ScreenShotTest() : game("iPhone10,3", data.path().string()) {
        game.world.CreateObject("ScreenShot")->AddComponent<ScreenShot>();
        // Stands in for the renderer: writes a file where the picture would go.
        game.world.Service<Graphics>().SetCaptureBackEnd(
            [this](const std::string& path, glm::ivec2 size) {
                written.push_back(path);
                sizes.push_back(size);
                if (failWrites) return false;
                std::ofstream(path) << "png";
                return true;
            });
    }
    // Queues the whole list before a single step, so keys passed together are seen in the same
    // frame and keys in separate calls fall in successive frames.
    void Press(std::initializer_list<Key> keys) {
        for (Key key : keys) game.world.input().QueueKeyDown(key);
        game.Step();
    }
    std::vector<std::string> infoLines() const { return game.logs.Lines(LogLevel::Info); }
    std::string SizeFolder(const char* size) const {
        return data.path().string() + "/StackSquad_Screenshot/" + size;
    }

    // Must stay declared before game: members are built in declaration order, and the game's data
    // path is taken from this folder.
    test::TempFolder data;
    test::GameWorld game;
    std::vector<std::string> written;
    std::vector<glm::ivec2> sizes;
    bool failWrites = false;
};

TEST_F(ScreenShotTest, FirstCaptureCountsOneTheNextTwoBothOfTheFrozenMoment) {
    Press({Key::P});
    EXPECT_EQ(game.world.time().timeScale(), 0.0f);
    // Taken after the freezing frame. With the time scale at 0 the second press still runs a
    // frame, but world time must not move at all, hence the exact comparison of doubles.
    const double frozenAt = game.world.time().time();
    Press({Key::P});
    EXPECT_EQ(game.world.time().time(), frozenAt) << "several pictures of one frozen moment";

    const std::string folder = SizeFolder("1080x1920");
    ASSERT_EQ(written.size(), 2u);
    // The name is the size, an underscore and lower-case hex digits in groups of 8-4-4-4-12; a
    // capital hex digit or a missing group fails the match.
    const std::regex name(
        "1080x1920_[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.png");
    std::vector<std::string> names;
    for (const std::string& path : written) {
        const fs::path file(path);
        EXPECT_EQ(file.parent_path().string(), folder);
        names.push_back(file.filename().string());
        EXPECT_TRUE(std::regex_match(names.back(), name)) << names.back();
    }
    EXPECT_NE(names[0], names[1]) << "nothing is overwritten";
    // Compares the complete list, so an extra info line fails as surely as a wrong one. The final
    // number counts the pictures of this size: 1, then 2.
    EXPECT_EQ(infoLines(),
              (std::vector<std::string>{
                  "***截图成功:" + names[0] + "  |***存放路径" + folder + "  |***该尺寸数量1",
                  "***截图成功:" + names[1] + "  |***存放路径" + folder + "  |***该尺寸数量2",
              }));

    Press({Key::O});
    EXPECT_EQ(game.world.time().timeScale(), 1.0f);
    // The scale changes while the O frame is being handled, so one more frame is run before time
    // is expected to have passed the frozen moment.
    game.Step();
    EXPECT_GT(game.world.time().time(), frozenAt);
}

TEST_F(ScreenShotTest, PAndOInOneFrameSavesAndKeepsRunning) {
    // O is queued ahead of P, so handling the keys in queue order would end frozen at scale 0. The
    // expected 1 means the resume has the last word in a shared frame.
    Press({Key::O, Key::P});
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(game.world.time().timeScale(), 1.0f);
}

TEST_F(ScreenShotTest, TwoScreenSizesGoToTwoFolders) {
    Press({Key::P});
    // The size changes while the world is running, so the second capture has to take the current
    // size for its folder, its file name and the back end alike.
    game.world.Service<Graphics>().screenSize({720, 1280});
    Press({Key::P});
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(fs::path(written[0]).parent_path().string(), SizeFolder("1080x1920"));
    EXPECT_EQ(fs::path(written[1]).parent_path().string(), SizeFolder("720x1280"));
    EXPECT_EQ(sizes[1], glm::ivec2(720, 1280));
    EXPECT_TRUE(fs::path(written[1]).filename().string().starts_with("720x1280_"));
    ASSERT_EQ(infoLines().size(), 2u);
    EXPECT_TRUE(infoLines()[1].ends_with("  |***该尺寸数量1")) << "a new size starts its own count";
}

TEST_F(ScreenShotTest, AFailedWriteIsNotReportedAsSaved) {
    failWrites = true;
    Press({Key::P});
    // The attempt is still recorded because the back end notes the path before returning false;
    // what must be absent is the success line, with one error in its place.
    EXPECT_EQ(written.size(), 1u);
    EXPECT_TRUE(infoLines().empty());
    EXPECT_EQ(game.logs.Lines(LogLevel::Error).size(), 1u);
}

TEST_F(ScreenShotTest, TheSuccessLineComesOnlyOnceTheFileIsWritten) {
    // Replaces the fixture's back end. The check runs inside the callback, when the file does not
    // exist yet, so a success line logged ahead of the write is caught here.
    game.world.Service<Graphics>().SetCaptureBackEnd([this](const std::string& path, glm::ivec2) {
        EXPECT_TRUE(infoLines().empty()) << "logged before the write";
        std::ofstream(path) << "png";
        written.push_back(path);
        return true;
    });
    Press({Key::P});
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(infoLines().size(), 1u);
}

TEST_F(ScreenShotTest, AFolderThatCannotBeMadeGivesOneErrorAndNoCapture) {
    // A plain file already holds the folder's name, so the directory cannot be created. The
    // capture is then never asked for, yet the freeze happens regardless.
    test::WriteAll(data.path() / "StackSquad_Screenshot", "a file where the folder should be");
    Press({Key::P});
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(game.world.time().timeScale(), 0.0f) << "P still freezes";
    const std::vector<std::string> errors = game.logs.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("screenshot: cannot make the folder ")) << errors[0];
    EXPECT_TRUE(infoLines().empty());
}

TEST(ScreenShotFolderTest, AssetsInTheDataPathBecomeASlash) {
    // The expected folders follow from plain text replacement, with no regard for path components.
    // "/a/Assets/b/Assets" turns into "/a//b/", keeping the double slash. "/data/AssetsX" turns
    // into "/data/X", and as no separator is added before the product name the folder starts with
    // "XStackSquad".
    const std::pair<const char*, const char*> cases[] = {
        {"/home/dev/game/Assets", "/home/dev/game/StackSquad_Screenshot/1080x1920"},
        {"/home/dev/game/", "/home/dev/game/StackSquad_Screenshot/1080x1920"},  // unchanged
        {"/a/Assets/b/Assets", "/a//b/StackSquad_Screenshot/1080x1920"},        // every one
        {"/data/AssetsX", "/data/XStackSquad_Screenshot/1080x1920"},
    };
    for (const auto& [dataPath, folder] : cases) {
        EXPECT_EQ(ScreenShot::FolderFor(dataPath, "StackSquad", "1080x1920"), folder) << dataPath;
    }
}

}  // namespace
}  // namespace ss
