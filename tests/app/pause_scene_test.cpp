// The pause in the game's own scene, played headless with scripted keys: Esc freezes game
// time (the run resumes exactly where it stood) and holds the music, a focus loss shows
// the same overlay, the overlay's buttons resume, restart and quit, and Space and Enter
// press the front screen's main button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "content/state_dump.h"
#include "game_run.h"
#include "level/level_manager.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"
#include "ui/pause_menu.h"
#include "ui/ui_manager.h"

namespace ss::app::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStartTap = "0.5 down 540 1200\n0.55 up 540 1200\n";
// Screen points of the overlay's buttons on a 1080 x 1920 screen (from the bottom-left);
// quit is at 540 538.
constexpr const char* kResume = "540 998";
constexpr const char* kRestart = "540 768";

std::string TapAt(double at, const char* point) {
    std::ostringstream out;
    out << at << " down " << point << "\n" << at + 0.05 << " up " << point << "\n";
    return out.str();
}

// A drag across the track from the screen's middle, 12 pixels a frame for three frames a
// step: `steps` > 0 to the right, < 0 to the left.
std::string DragAt(double at, int steps) {
    std::ostringstream out;
    int x = 540;
    out << at << " down " << x << " 1000\n";
    for (int frame = 1; frame <= 3 * std::abs(steps); ++frame) {
        x += steps > 0 ? 12 : -12;
        out << at + frame / 60.0 << " move " << x << " 1000\n";
    }
    out << at + (3 * std::abs(steps) + 1) / 60.0 << " up " << x << " 1000\n";
    return out.str();
}

// Every object's state, less the overlay's own (once shown, its layout has been done).
nlohmann::json Objects(World& world) {
    nlohmann::json objects = nlohmann::json::array();
    const auto dump = content::DumpState(world);
    for (const auto& object : dump["objects"]) {
        if (object["path"].get<std::string>().starts_with("/UI/PauseCanvas")) continue;
        objects.push_back(nlohmann::json(object));
    }
    return objects;
}

// Empty when equal; else the first few differences as a JSON patch, to read in a failure.
std::string Differences(const nlohmann::json& from, const nlohmann::json& to) {
    const nlohmann::json patch = nlohmann::json::diff(from, to);
    nlohmann::json first = nlohmann::json::array();
    for (size_t i = 0; i < patch.size() && i < 5; ++i) first.push_back(patch[i]);
    if (patch.empty()) return "";
    const std::string at = patch[0]["path"].get<std::string>();
    const size_t index = std::stoul(at.substr(1, at.find('/', 1) - 1));
    return "at " + (index < from.size() ? from[index]["path"].dump() : std::string("?")) + " vs " +
           (index < to.size() ? to[index]["path"].dump() : std::string("?")) + ": " + first.dump();
}

TEST(PauseScene, EscFreezesGameTimeAndTheRunResumesWhereItStood) {
    // Paused at frame 90 by the first Esc, resumed at frame 150 by the second: frames 91
    // to 150 take no time, so the paused run at frame 240 stands where the other stands at
    // frame 180.
    GameRun paused(std::string(kStartTap) + FrameTime(90) + " key escape\n" + FrameTime(150) +
                   " key escape\n");
    GameRun straight(kStartTap);
    ASSERT_TRUE(paused.ok() && straight.ok());
    PauseMenu& pause = paused.Component<PauseMenu>("/Managers/Pause");
    paused.RunTo(1.5 + 1.0 / GameRun::kHz);  // the first frame without time
    EXPECT_TRUE(pause.isPaused());
    EXPECT_TRUE(paused.Shown("/UI/PauseCanvas"));
    EXPECT_TRUE(paused.Shown("/UI/HudCanvas")) << "the HUD still draws";
    const double clock = paused.world->time().time();
    const nlohmann::json frozen = Objects(*paused.world);
    paused.RunTo(2.4);
    EXPECT_EQ(paused.world->time().time(), clock);
    EXPECT_EQ(Differences(frozen, Objects(*paused.world)), "") << "nothing moved while paused";

    paused.RunTo(2.5);
    EXPECT_FALSE(pause.isPaused());
    EXPECT_FALSE(paused.Shown("/UI/PauseCanvas"));
    paused.RunTo(4.0);
    straight.RunTo(3.0);
    EXPECT_DOUBLE_EQ(paused.world->time().time(), straight.world->time().time());
    EXPECT_EQ(Differences(Objects(*straight.world), Objects(*paused.world)), "");
    EXPECT_LT(paused.Component<SolidersParent>("/SolidersParent").transform().position().z, -5.0f)
        << "the run did run";
}

TEST(PauseScene, TheMusicFallsSilentWhilePausedAndPlaysOnAfterResume) {
    GameRun game(std::string(kStartTap) + "1.0 key escape\n2.0 key escape\n");
    ASSERT_TRUE(game.ok());
    Audio& audio = game.world->Service<Audio>();
    audio.outputAttached(true);  // pulled after every frame, as the window's sound device does
    std::vector<float> out(Audio::kSampleRate / GameRun::kHz);
    const auto loudest = [&out] {
        float peak = 0.0f;
        for (const float sample : out) peak = std::max(peak, std::abs(sample));
        return peak;
    };
    for (double until : {0.9, 1.9, 3.0}) {
        float peak = 0.0f;
        while (game.frames() < static_cast<int>(until * GameRun::kHz + 0.5)) {
            game.Frame();
            audio.Mix(out);
            if (game.frames() > static_cast<int>((until - 0.5) * GameRun::kHz))
                peak = std::max(peak, loudest());
        }
        if (until == 1.9) {
            EXPECT_EQ(peak, 0.0f) << "paused";
        } else {
            EXPECT_GT(peak, 0.01f) << "the music plays at " << until << " s";
        }
    }
    EXPECT_TRUE(audio.musicPlaying());
}

TEST(PauseScene, AFocusLossShowsTheOverlayAndOnlyItsResumeButtonGoesOn) {
    GameRun game("0.3 focuslost\n" + TapAt(0.5, "540 1200") + TapAt(1.0, kResume) +
                 TapAt(1.5, "540 1200"));
    ASSERT_TRUE(game.ok());
    LevelManager& level = game.Component<LevelManager>("/Managers/Level");
    game.RunTo(0.4);
    EXPECT_TRUE(game.Component<PauseMenu>("/Managers/Pause").isPaused());
    EXPECT_TRUE(game.Shown("/UI/PauseCanvas"));
    game.RunTo(0.7);
    EXPECT_FALSE(level.startGame) << "a tap on the overlay starts no run behind it";
    EXPECT_TRUE(game.Shown("/UI/StartCanvas"));
    game.RunTo(1.2);
    EXPECT_FALSE(game.Shown("/UI/PauseCanvas")) << "resume";
    EXPECT_FALSE(level.startGame) << "the tap on resume is no first tap";
    game.RunTo(1.7);
    EXPECT_TRUE(level.startGame);
}

TEST(PauseScene, RestartTakesTheRunBackToTheStartScreenOfTheSameLevel) {
    GameRun game(std::string(kStartTap) + "2.0 key escape\n" + TapAt(2.2, kRestart));
    ASSERT_TRUE(game.ok());
    LevelManager& level = game.Component<LevelManager>("/Managers/Level");
    SolidersParent& carrier = game.Component<SolidersParent>("/SolidersParent");
    game.RunTo(2.1);
    ASSERT_TRUE(level.startGame);
    ASSERT_LT(carrier.transform().position().z, -5.0f);
    game.RunTo(2.5);
    EXPECT_FALSE(game.Component<PauseMenu>("/Managers/Pause").isPaused());
    EXPECT_FALSE(level.startGame);
    EXPECT_FALSE(carrier.startMoving());
    EXPECT_EQ(carrier.transform().position().z, 0.0f);
    EXPECT_TRUE(game.Shown("/UI/StartCanvas"));
    EXPECT_FALSE(game.Shown("/UI/SliderCanvas"));
    EXPECT_TRUE(game.Shown("/Map1"));
    EXPECT_EQ(SolidersManager::instance(*game.world)->aliveSolidersCount(), 2);
    game.RunTo(4.0);
    EXPECT_EQ(carrier.transform().position().z, 0.0f) << "the squad waits for the first tap";
}

TEST(PauseScene, SpaceAndEnterPressTheFrontScreensMainButton) {
    // Space starts the run; Esc pauses; Enter resumes without doing anything else; Map1's
    // winning drags, half a second later for the pause, win it; Space on the win screen
    // takes the reward.
    GameRun game("0.5 key space\n1.0 key escape\n1.5 key enter\n" +
                 LevelScript("map1_win.txt", 0.5, false));
    ASSERT_TRUE(game.ok());
    LevelManager& level = game.Component<LevelManager>("/Managers/Level");
    UIManager& ui = game.Component<UIManager>("/Managers/UIManager");
    PauseMenu& pause = game.Component<PauseMenu>("/Managers/Pause");
    game.RunTo(0.6);
    EXPECT_TRUE(level.startGame);
    EXPECT_TRUE(game.Shown("/UI/SliderCanvas"));
    game.RunTo(1.1);
    EXPECT_TRUE(pause.isPaused());
    game.RunTo(1.6);
    EXPECT_FALSE(pause.isPaused());
    EXPECT_FALSE(ui.isReceiveAward);
    while (!game.Shown("/UI/WinCanvas") && game.frames() < 20 * GameRun::kHz) game.Frame();
    ASSERT_TRUE(game.Shown("/UI/WinCanvas")) << "the squad never won";
    const auto press = [&](Key key) {
        game.world->input().QueueKeyDown(key);
        game.world->input().QueueKeyUp(key);
        game.Frame();
    };
    press(Key::Escape);
    EXPECT_TRUE(pause.isPaused());
    EXPECT_FALSE(game.Component<Button>("/UI/PauseCanvas/RestartButton").interactable())
        << "a won level is not thrown away";
    press(Key::Space);
    EXPECT_FALSE(pause.isPaused()) << "the overlay's resume is in front";
    EXPECT_FALSE(ui.isReceiveAward) << "one press, one button";
    press(Key::Space);
    EXPECT_TRUE(ui.isReceiveAward) << "the win screen's button took the key";
}

class PauseSceneOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = fs::path(::testing::TempDir()) /
                  ("pause_scene_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
    }
    void TearDown() override { fs::remove_all(dataDir); }
    fs::path dataDir;
};

TEST(PauseScene, EnterOnTheFailScreenRetries) {
    GameRun game(kStartTap);
    ASSERT_TRUE(game.ok());
    game.RunTo(1.0);
    SolidersManager::instance(*game.world)->aliveSolidersCount(0);  // the squad is lost
    game.RunTo(2.5);
    ASSERT_TRUE(game.Shown("/UI/FailCanvas"));
    game.world->input().QueueKeyDown(Key::Enter);
    game.Frame();
    EXPECT_FALSE(game.Shown("/UI/FailCanvas")) << "retry";
}

TEST_F(PauseSceneOnDisk, QuitDuringTheRewardsFlightKeepsTheCoinsThatLanded) {
    // C adds 5000 and four buys make six soldiers, so the reward flies as several coins
    // even after losses on the way; Space takes it on the win screen. With the hostage the
    // seven win Map1 with longer drags than two need: a right one stacks every row for the
    // wall's gap, a left one takes the stacks down and spreads past the middle block, a right
    // one brings the rows back in.
    const std::string buys = "0.05 key c\n" + TapAt(0.10, "292 290") + TapAt(0.20, "292 290") +
                             TapAt(0.30, "292 290") + TapAt(0.40, "292 290") +
                             TapAt(0.6, "540 1200") + DragAt(2.9, 4) + DragAt(4.1, -6) +
                             DragAt(5.9, 4);
    float landed = 0.0f;
    float before = 0.0f;
    {
        GameRun game(buys, dataDir.string());
        ASSERT_TRUE(game.ok());
        UIManager& ui = game.Component<UIManager>("/Managers/UIManager");
        while (!game.Shown("/UI/WinCanvas") && game.frames() < 20 * GameRun::kHz) game.Frame();
        ASSERT_TRUE(game.Shown("/UI/WinCanvas")) << "the squad never won";
        const int gathered =
            static_cast<int>(SolidersManager::instance(*game.world)->allSoliders.size());
        ASSERT_GE(gathered, 4) << "a reward of several coins";
        const float reward = static_cast<float>((gathered / 2) * 100);
        before = ui.Money;
        game.world->input().QueueKeyDown(Key::Space);
        game.Frame();
        ASSERT_TRUE(ui.isReceiveAward);
        while (ui.Money == before && game.frames() < 30 * GameRun::kHz) game.Frame();
        // Quit from the pause overlay, as a player would.
        game.world->input().QueueKeyDown(Key::Escape);
        game.Frame();
        landed = ui.Money;
        ASSERT_LT(landed, before + reward) << "the quit comes while coins are still flying";
        game.world->input().QueuePointerDown({540, 538});
        game.Frame();
        game.world->input().QueuePointerUp({540, 538});
        game.Frame();
        EXPECT_EQ(ui.Money, landed) << "paused: nothing lands";
        EXPECT_TRUE(game.world->Service<Device>().quitRequested());
    }
    GameRun again("", dataDir.string());
    ASSERT_TRUE(again.ok());
    again.RunTo(0.1);
    EXPECT_EQ(again.Component<UIManager>("/Managers/UIManager").Money, landed);
    EXPECT_GT(landed, before);
    EXPECT_EQ(again.Component<LevelManager>("/Managers/Level").level, 0)
        << "the level is raised only when the whole reward has landed";
}

TEST_F(PauseSceneOnDisk, TheHeadlessRunnerEndsWhenTheGameQuits) {
    fs::create_directories(dataDir);
    const fs::path script = dataDir / "quit.txt";
    std::ofstream(script) << kStartTap << "1.0 key escape\n" << TapAt(1.2, "540 538");
    Options options;
    options.headless = true;
    options.scenePath = std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
    options.inputPath = script.string();
    options.seconds = 10.0;
    std::ostringstream out, err;
    ASSERT_EQ(RunHeadless(options, out, err), 0) << err.str();
    // The quit button clicks as the tap lifts, at 1.25 s: frame 75 is the last one run.
    EXPECT_NE(out.str().find("ran 75 frames"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("and the game quit"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace ss::app::test
