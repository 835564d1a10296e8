// --watch: the folder watch sees saves below the scene's folder, a save that loads gives a
// new world with the camera where it stood, and a refused one keeps the running world and
// its message until the next good save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/scene_reload.h"
#include "app/scene_watch.h"
#include "engine/frame_driver.h"
#include "engine/scripted_input.h"
#include "level/level_manager.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ss::app {
namespace {

namespace fs = std::filesystem;

// Edits files in a temporary folder of the test's own and checks what the watch reports and which
// world comes out of it. The first two tests drive SceneFolderWatch alone on tiny files; the
// others copy the game's scene, load it, and reload it through SceneWatcher or call KeepCamera
// directly. Poll is given its times by the test, so nothing waits for a real clock. It returns
// null both while a save settles and after a refusal, and refusal() tells the two apart. A watch
// has to be started before the edit it should see.
class SceneReloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("reload_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A copy of the game's scene that the test may edit.
    void CopyGameScene() {
        const fs::path assets = fs::path(SS_SOURCE_DIR) / "Assets";
        fs::copy_file(assets / "scene.json", dir / "scene.json");
        for (const char* folder : {"templates", "maps", "pictures"})
            fs::copy(assets / folder, dir / folder, fs::copy_options::recursive);
        options.headless = true;
        options.scenePath = (dir / "scene.json").string();
        runtime.inMemorySettings = true;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const fs::path& path, const std::string& text) {
        // The stream is a temporary, so the file is closed when this statement ends and the text
        // is on its way before the next Changed or Poll.
        std::ofstream(path, std::ios::trunc) << text;
    }
    static std::string Title(World& world) {
        return world.FindByPath("/UI/StartCanvas/Title")->GetComponent<Text>()->text();
    }
    static glm::vec3 SeenCameraAt(World& world) {
        // Takes the last camera in the list as the one seen, so the world must have at least one.
        return world.Service<Graphics>().cameras().back()->transform().position();
    }
    // Runs the world past a tap on the track, so the squad and its camera move on.
    static void RunFromATap(World& world, double seconds) {
        std::string error;
        auto tap = ScriptedInput::Parse("0.2 down 540 1200\n0.25 up 540 1200\n", "tap", error);
        // A failed ASSERT here leaves this helper but not the test that called it.
        ASSERT_TRUE(tap.has_value()) << error;
        // Frames count from 1 at 60 a second: 2.0 seconds give 120 ticks, with the tap down at
        // frame 12 (0.2 s) and up at frame 15 (0.25 s). The input is fed before the tick that is
        // to latch it.
        for (int frame = 1; frame <= static_cast<int>(seconds * 60); ++frame) {
            tap->Feed(world.input(), frame / 60.0);
            FrameDriver::Tick(world, 1.0f / 60.0f);
        }
    }

    fs::path dir;
    Options options;
    RuntimeOptions runtime;
};

TEST_F(SceneReloadTest, TheWatchSeesFilesSavedMadeAndRemovedBelowTheFolder) {
    fs::create_directories(dir / "maps");
    Write(dir / "maps" / "a.json", "{}");
    SceneFolderWatch watch;
    std::string error;
    ASSERT_TRUE(watch.Start(dir, error)) << error;
    EXPECT_FALSE(watch.Changed());
    Write(dir / "maps" / "a.json", "{ }");
    EXPECT_TRUE(watch.Changed()) << "a save in a folder below";
    // Asking uses the change up. The checks below depend on this: a true answer there must come
    // from the step just before it, not from an earlier one.
    EXPECT_FALSE(watch.Changed()) << "each change is told once";
    Write(dir / "scene.json.tmp", "{}");
    fs::rename(dir / "scene.json.tmp", dir / "scene.json");
    EXPECT_TRUE(watch.Changed()) << "a save through a rename, as editors do";
    fs::remove(dir / "maps" / "a.json");
    EXPECT_TRUE(watch.Changed());

    SceneFolderWatch missing;
    EXPECT_FALSE(missing.Start(dir / "nowhere", error));
    EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
}

TEST_F(SceneReloadTest, TheWatchSeesFoldersMadeAfterItStarted) {
    fs::create_directories(dir / "maps");
    SceneFolderWatch watch;
    std::string error;
    ASSERT_TRUE(watch.Start(dir, error)) << error;

    fs::create_directories(dir / "templates");
    EXPECT_TRUE(watch.Changed()) << "a new folder";
    Write(dir / "templates" / "a.json", "{}");
    EXPECT_TRUE(watch.Changed()) << "a save in a folder made after the start";

    // Made with a folder inside at once, as mkdir -p or a copy does.
    fs::create_directories(dir / "pictures" / "icons");
    EXPECT_TRUE(watch.Changed());
    // The inner folder can already exist by the time the watch learns of the outer one, so this
    // save shows that folders found inside a new one are watched as well.
    Write(dir / "pictures" / "icons" / "coin.png", "x");
    EXPECT_TRUE(watch.Changed()) << "a save two folders down in a new tree";

    // A folder thrown away and made again (a checkout, a copy over it) is watched anew.
    fs::remove_all(dir / "maps");
    EXPECT_TRUE(watch.Changed());
    fs::create_directories(dir / "maps");
    EXPECT_TRUE(watch.Changed());
    Write(dir / "maps" / "b.json", "{}");
    EXPECT_TRUE(watch.Changed()) << "a save in the folder made again";

    // A folder moved in from outside the watched one.
    const fs::path outside = dir.string() + "_outside";
    // This path lies beside the test's folder, so the rename can move the whole tree in one step.
    // The inner folder then arrives without being created under the watch. TearDown removes it
    // along with the rest, as it is inside by then.
    fs::create_directories(outside / "deep");
    fs::rename(outside, dir / "moved");
    EXPECT_TRUE(watch.Changed());
    Write(dir / "moved" / "deep" / "c.json", "{}");
    EXPECT_TRUE(watch.Changed()) << "a save in a folder moved in";
    EXPECT_FALSE(watch.Changed());
}

TEST_F(SceneReloadTest, AGoodSaveGivesTheNewSceneWithTheCameraWhereItStood) {
    CopyGameScene();
    std::string error;
    std::unique_ptr<World> running = LoadSceneWorld(options, runtime, error);
    ASSERT_NE(running, nullptr) << error;
    const glm::vec3 loadedAt = SeenCameraAt(*running);
    RunFromATap(*running, 2.0);
    const glm::vec3 cameraAt = SeenCameraAt(*running);
    // Without this distance the camera checks below would prove nothing: a new world that ignored
    // the old camera would stand at the loaded place and still pass.
    ASSERT_LT(cameraAt.z, loadedAt.z - 10.0f) << "the squad ran on, and its camera with it";

    SceneWatcher watcher(options, runtime);
    ASSERT_TRUE(watcher.Start(error)) << error;
    EXPECT_EQ(watcher.Poll(*running, 10.0), nullptr) << "nothing saved";
    std::string scene = Read(dir / "scene.json");
    // The quotes are part of the search, which makes 13 characters. The new title has the same
    // length.
    const size_t title = scene.find("\"STACK SQUAD\"");
    ASSERT_NE(title, std::string::npos);
    scene.replace(title, 13, "\"SQUAD AGAIN\"");
    Write(dir / "scene.json", scene);

    // The poll at 11.0 is the first to see the save and starts the wait. At 11.1 it is still
    // running, so kSettleSeconds has to be more than 0.1, and a poll at exactly 11.0 plus that
    // time must already load.
    EXPECT_EQ(watcher.Poll(*running, 11.0), nullptr) << "the save is left to settle";
    EXPECT_EQ(watcher.Poll(*running, 11.1), nullptr);
    std::unique_ptr<World> fresh = watcher.Poll(*running, 11.0 + SceneWatcher::kSettleSeconds);
    ASSERT_NE(fresh, nullptr) << watcher.refusal();
    EXPECT_TRUE(watcher.refusal().empty());
    EXPECT_EQ(Title(*fresh), "SQUAD AGAIN");
    EXPECT_EQ(Title(*running), "STACK SQUAD") << "the running world is not touched";
    const glm::vec3 keptAt = SeenCameraAt(*fresh);
    EXPECT_NEAR(keptAt.x, cameraAt.x, 1e-4f);
    EXPECT_NEAR(keptAt.y, cameraAt.y, 1e-4f);
    EXPECT_NEAR(keptAt.z, cameraAt.z, 1e-4f);
    // The squad carries the camera: it starts the next run from there, and its first frame
    // takes that place as its start.
    FrameDriver::Tick(*fresh, 1.0f / 60.0f);
    // Checked again after a tick because a position set on the camera alone could be overwritten
    // once the squad moves it.
    EXPECT_NEAR(SeenCameraAt(*fresh).z, cameraAt.z, 1e-4f);
    EXPECT_EQ(watcher.Poll(*fresh, 20.0), nullptr) << "one save, one reload";
}

TEST_F(SceneReloadTest, ARefusedSaveKeepsItsMessageUntilTheNextGoodSave) {
    CopyGameScene();
    std::string error;
    std::unique_ptr<World> running = LoadSceneWorld(options, runtime, error);
    ASSERT_NE(running, nullptr) << error;
    SceneWatcher watcher(options, runtime);
    ASSERT_TRUE(watcher.Start(error)) << error;

    const std::string good = Read(dir / "maps" / "map3.json");
    // Half of the file is JSON that breaks off in the middle, so it cannot be parsed.
    Write(dir / "maps" / "map3.json", good.substr(0, good.size() / 2));
    EXPECT_EQ(watcher.Poll(*running, 1.0), nullptr);
    // The first poll notices the save and this one, a second later, tries to load it. Both return
    // null, so the refusal text is what shows that the load was tried.
    EXPECT_EQ(watcher.Poll(*running, 2.0), nullptr) << "refused";
    const std::string refusal = watcher.refusal();
    EXPECT_NE(refusal.find("map3.json"), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find('\n'), std::string::npos) << "one line: " << refusal;
    EXPECT_EQ(watcher.Poll(*running, 5.0), nullptr);
    EXPECT_EQ(watcher.refusal(), refusal) << "the message stays while nothing is saved";
    EXPECT_TRUE(running->FindByPath("/Map3") != nullptr) << "the running world is whole";

    // The text is the same as when the running world was loaded, yet writing it counts as a save
    // and gives a new world.
    Write(dir / "maps" / "map3.json", good);
    EXPECT_EQ(watcher.Poll(*running, 6.0), nullptr);
    std::unique_ptr<World> fresh = watcher.Poll(*running, 7.0);
    ASSERT_NE(fresh, nullptr) << watcher.refusal();
    EXPECT_TRUE(watcher.refusal().empty()) << "the good save clears the message";
}

TEST_F(SceneReloadTest, TheCameraIsKeptOnlyWhenTheSameCameraIsSeen) {
    CopyGameScene();
    std::string error;
    std::unique_ptr<World> running = LoadSceneWorld(options, runtime, error);
    ASSERT_NE(running, nullptr) << error;
    // Moves the running camera away from its start, so a position carried over by mistake would
    // show.
    RunFromATap(*running, 1.0);
    std::unique_ptr<World> fresh = LoadSceneWorld(options, runtime, error);
    ASSERT_NE(fresh, nullptr) << error;
    // Read before KeepCamera is called, as the place the new scene chose for itself.
    const glm::vec3 loadedAt = SeenCameraAt(*fresh);
    // After a win the map's win camera is the one seen: the new scene shows its own start.
    running->FindByPath("/Managers/Level")->GetComponent<LevelManager>()->ChangeCamToWin();
    KeepCamera(*running, *fresh);
    // Compared exactly, unlike the kept camera above with its 1e-4 tolerance, because here the
    // position must not be written at all.
    EXPECT_EQ(SeenCameraAt(*fresh), loadedAt);
}

}  // namespace
}  // namespace ss::app
