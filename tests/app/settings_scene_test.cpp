// The settings menu in the game's own scene: it pops out and folds on the start screen
// without starting the run, its buttons switch vibration and sound, and a tap on the
// start screen's open area still starts the run and folds the menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/headless_runner.h"
#include "engine/frame_driver.h"
#include "level/level_manager.h"
#include "platform/audio.h"
#include "platform/scene.h"
#include "ui/game_settings.h"
#include "ui/vibrator_manager.h"

namespace ss::app {
namespace {

// Plays the settings menu by touch in the loaded scene: taps enter as pointer events on the
// world's input, frames tick, and the outcome is read from GameSettings, LevelManager, the
// services and the scene objects. SetUp looks the two components up once, and the pointers are
// good only while the world lives. The test is one running story, in which a tap builds on the
// state left by the one before.
class SettingsSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Options options;
        options.headless = true;
        options.scenePath = std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
        RuntimeOptions runtime;
        runtime.inMemorySettings = true;
        std::string error;
        world = LoadSceneWorld(options, runtime, error);
        ASSERT_NE(world, nullptr) << error;
        Frames(2);
        menu = Find("/UI/SettingsCanvas")->GetComponent<GameSettings>();
        level = Find("/Managers/Level")->GetComponent<LevelManager>();
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(level, nullptr);
    }
    GameObject* Find(const char* path) {
        GameObject* found = world->FindByPath(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameDriver::Tick(*world, 1.0f / 60.0f);
    }
    // The object's position serves directly as a screen position with z dropped, so the tap
    // follows the layout instead of fixed numbers.
    void Tap(const char* path) {
        const glm::vec3 at = Find(path)->transform().position();
        Tap(glm::vec2(at.x, at.y));
    }
    // Down and up fall in separate frames, so the game sees a press and then a release. The twenty
    // frames after it, a third of a second, let the menu's tween finish before anything is
    // checked.
    void Tap(glm::vec2 at) {
        world->input().QueuePointerDown(at);
        Frames(1);
        world->input().QueuePointerUp(at);
        Frames(20);
    }
    bool StartShown() { return Find("/UI/StartCanvas")->activeInHierarchy(); }

    std::unique_ptr<World> world;
    GameSettings* menu = nullptr;
    LevelManager* level = nullptr;
};

TEST_F(SettingsSceneTest, TheMenuWorksOnTheStartScreenWithoutStartingTheRun) {
    // Scale zero is the folded state and exactly one the popped-out state, so the comparison after
    // the tap holds only once the tween has ended.
    EXPECT_EQ(Find("/UI/SettingsCanvas/Setting/Vibration")->transform().localScale(),
              glm::vec3(0.0f));
    Tap("/UI/SettingsCanvas/Setting");
    EXPECT_TRUE(menu->isShowing);
    EXPECT_EQ(Find("/UI/SettingsCanvas/Setting/Music")->transform().localScale(), glm::vec3(1.0f));

    Tap("/UI/SettingsCanvas/Setting/Vibration");
    EXPECT_FALSE(VibratorManager::Of(*world).VibratorEnable());
    EXPECT_TRUE(Find("/UI/SettingsCanvas/Setting/Vibration/Off")->activeSelf());
    // Music still plays after vibration went off, so it is the next tap that stops it and the two
    // switches are separate.
    EXPECT_TRUE(world->Service<Audio>().musicPlaying());
    Tap("/UI/SettingsCanvas/Setting/Music");
    EXPECT_FALSE(world->Service<Audio>().musicPlaying());
    EXPECT_TRUE(menu->isShowing);
    EXPECT_TRUE(StartShown()) << "no tap on the menu starts the run";
    EXPECT_FALSE(level->startGame);

    Tap(glm::vec2(540, 1200));  // the start screen's open area
    EXPECT_FALSE(menu->isShowing);
    EXPECT_FALSE(StartShown());
    EXPECT_TRUE(level->startGame);
}

}  // namespace
}  // namespace ss::app
