// The game's own scene end to end, headless, with scripted input: the first tap, Map1's
// winning drags past its gap and block and its enemies and boss to the end point, their money
// pickups, the win screen, the reward, the next level, and what is stored on disk for the
// next launch.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/headless_runner.h"
#include "combat/enemy.h"
#include "combat/living_entity.h"
#include "engine/frame_driver.h"
#include "engine/scripted_input.h"
#include "game_run.h"
#include "level/level_manager.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"
#include "ui/ui_manager.h"

namespace ss::app {
namespace {

namespace fs = std::filesystem;

constexpr float kStep = 1.0f / 60.0f;

// One launch of the game's scene with its stored settings in a folder, so a later launch
// finds what this one wrote.
class Launch {
public:
    Launch(const fs::path& dataDir, std::string_view script) {
        Options options;
        options.headless = true;
        options.scenePath = std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
        RuntimeOptions runtime;
        runtime.dataDir = dataDir.string();
        std::string error;
        world = LoadSceneWorld(options, runtime, error);
        EXPECT_NE(world, nullptr) << error;
        auto parsed = ScriptedInput::Parse(script, "script", error);
        EXPECT_TRUE(parsed.has_value()) << error;
        if (parsed) input = std::move(*parsed);
    }

    bool ok() const { return world != nullptr; }
    // Runs frames until the game clock reaches `seconds`, feeding the script on the way.
    void RunTo(double seconds) {
        while (world->time().time() < seconds - 1e-9) Frame();
    }
    // Runs until the condition holds or the clock reaches `limit`; true when it held.
    template <class Condition>
    bool RunUntil(Condition condition, double limit) {
        while (!condition()) {
            if (world->time().time() >= limit) return false;
            Frame();
        }
        return true;
    }
    double now() const { return world->time().time(); }

    GameObject& Object(const char* path) const {
        GameObject* found = world->FindByPath(path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    template <class T>
    T& Component(const char* path) const {
        T* found = Object(path).GetComponent<T>();
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    bool Shown(const char* path) const { return Object(path).activeInHierarchy(); }
    std::string TextAt(const char* path) const { return Component<Text>(path).text(); }
    Settings& settings() const { return world->Service<Settings>(); }

    std::unique_ptr<World> world;

private:
    void Frame() {
        ++frames_;
        input.Feed(world->input(), static_cast<double>(frames_) / 60.0);
        FrameDriver::Tick(*world, kStep);
    }
    ScriptedInput input;
    int frames_ = 0;
};

class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = fs::path(::testing::TempDir()) /
                  ("game_scene_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
    }
    void TearDown() override { fs::remove_all(dataDir); }

    fs::path dataDir;
};

// Map1's winning script (its start tap on the track at 0.5 s), then the win screen's button
// at 14 s (screen points on a 1080 x 1920 screen, pixels from the bottom-left).
constexpr double kRewardTap = 14.0;
std::string WinAndTakeTheReward() {
    return test::LevelScript("map1_win.txt") + "14.0 down 540 576\n14.05 up 540 576\n";
}

TEST_F(GameSceneTest, AFirstTapRunsTheSquadToTheEndPointAndTheRewardLeadsToTheNextMap) {
    Launch game(dataDir, WinAndTakeTheReward());
    ASSERT_TRUE(game.ok());
    LevelManager& level = game.Component<LevelManager>("/Managers/Level");
    UIManager& ui = game.Component<UIManager>("/Managers/UIManager");
    SolidersParent& carrier = game.Component<SolidersParent>("/SolidersParent");
    game.RunTo(0.4);
    EXPECT_TRUE(game.Shown("/Map1"));
    EXPECT_FALSE(game.Shown("/Map2"));
    EXPECT_EQ(game.TextAt("/UI/HudCanvas/LevelLabel"), "Level 1");
    EXPECT_EQ(game.TextAt("/UI/HudCanvas/MoneyPanel/MoneyText"), "0");
    EXPECT_TRUE(game.Shown("/UI/StartCanvas"));
    EXPECT_FALSE(level.startGame);

    game.RunTo(0.6);
    EXPECT_TRUE(level.startGame) << "the tap on the track started the run";
    EXPECT_TRUE(carrier.startMoving());
    EXPECT_FALSE(game.Shown("/UI/StartCanvas"));
    EXPECT_FALSE(game.Shown("/UI/UpgradeCanvas"));
    EXPECT_TRUE(game.Shown("/UI/SliderCanvas"));

    ASSERT_TRUE(game.RunUntil([&] { return level.gameSuccess; }, 11.0))
        << "the squad never reached the end point";
    // Map1's two enemies and its boss, shot down before the squad reached them.
    for (const char* path : {"/Map1/Enemy1", "/Map1/Enemy2", "/Map1/Boss"})
        EXPECT_TRUE(game.Component<Enemy>(path).isDead) << path;
    const double wonAt = game.now();
    EXPECT_NEAR(carrier.transform().position().z, -70.0, 1.5) << "won at Map1's end point";
    EXPECT_FALSE(carrier.startMoving());
    // The two of the start and the hostage freed on the way, less the one the pillar took.
    ASSERT_EQ(SolidersManager::instance(*game.world)->allSoliders.size(), 2u);
    EXPECT_EQ(game.TextAt("/UI/WinCanvas/Reward/Amount"), "100");

    ASSERT_TRUE(game.RunUntil([&] { return game.Shown("/UI/WinCanvas"); }, wonAt + 4.0));
    EXPECT_NEAR(game.now() - wonAt, 3.5, 0.05) << "the win screen comes with the end of the carry";
    ASSERT_LT(game.now(), kRewardTap) << "the script taps the win screen's button at 14 s";

    game.RunTo(kRewardTap + 0.1);
    EXPECT_TRUE(ui.isReceiveAward) << "the button started the reward fly";
    EXPECT_EQ(level.level, 0);
    ASSERT_TRUE(game.RunUntil([&] { return level.level == 1; }, kRewardTap + 1.5))
        << "the coins never all landed";
    // At kill-money level 1 the enemies are worth 20 each and the boss 70, every pickup
    // collected on the way: 110, then the reward of 100.
    EXPECT_EQ(ui.Money, 210.0f);
    EXPECT_FALSE(game.Shown("/Map1"));
    EXPECT_TRUE(game.Shown("/Map2")) << "the next level shows the next map";
    EXPECT_FALSE(game.Shown("/UI/WinCanvas"));
    EXPECT_EQ(game.TextAt("/UI/HudCanvas/LevelLabel"), "Level 2");
    EXPECT_EQ(game.settings().GetInt("Level", -1), 1);
    EXPECT_EQ(game.settings().GetFloat("Money", -1.0f), 210.0f);
    EXPECT_EQ(&LivingEntity::instance(*game.world)->gameObject(),
              &game.Object("/Managers/LivingEntities"))
        << "the registry is the managers' object, so the next-level raise leaves the enemies alone";
    EXPECT_FALSE(game.Component<Enemy>("/Map2/Boss").isDead);
    EXPECT_EQ(game.Component<Enemy>("/Map2/Boss").health(), 5.0f);

    game.RunTo(game.now() + 1.6);
    EXPECT_TRUE(game.Shown("/UI/StartCanvas"))
        << "the start screen is back 1.5 s after the next-level step";
    EXPECT_EQ(game.TextAt("/UI/HudCanvas/MoneyPanel/MoneyText"), "210");
    EXPECT_EQ(carrier.transform().position().z, 0.0f) << "the carrier is back at the start";
    game.world.reset();

    Launch again(dataDir, "");
    ASSERT_TRUE(again.ok());
    again.RunTo(0.1);
    EXPECT_TRUE(again.Shown("/Map2")) << "the stored level's map";
    EXPECT_EQ(again.TextAt("/UI/HudCanvas/LevelLabel"), "Level 2");
    EXPECT_EQ(again.TextAt("/UI/HudCanvas/MoneyPanel/MoneyText"), "210");
}

TEST_F(GameSceneTest, PricesChangeAcrossARelaunchAsTheirFormulasSay) {
    {
        // C adds 5000; the "+1 Soldier" button sits at 27 % across, 290 px up.
        Launch game(dataDir, "0.2 key c\n1.0 down 292 290\n1.05 up 292 290\n");
        ASSERT_TRUE(game.ok());
        game.RunTo(0.5);
        EXPECT_TRUE(
            game.Component<Button>("/UI/UpgradeCanvas/ShopPanel/SoliderButton").interactable());
        game.RunTo(1.2);
        EXPECT_FALSE(game.Component<LevelManager>("/Managers/Level").startGame)
            << "a tap on the shop is no first tap";
        EXPECT_EQ(game.TextAt("/UI/UpgradeCanvas/ShopPanel/SoliderButton/Price/Amount"), "500");
        EXPECT_EQ(game.TextAt("/UI/UpgradeCanvas/ShopPanel/SoliderButton/Level"), "Level 2");
        EXPECT_EQ(game.settings().GetInt("UpgradeLevel1"), 2);
        EXPECT_EQ(game.settings().GetInt("SoliderCount"), 3);
        EXPECT_EQ(game.settings().GetFloat("Money"), 4900.0f);
        EXPECT_EQ(SolidersManager::instance(*game.world)->aliveSolidersCount(), 3);
    }
    Launch again(dataDir, "");
    ASSERT_TRUE(again.ok());
    again.RunTo(0.1);
    EXPECT_EQ(again.TextAt("/UI/UpgradeCanvas/ShopPanel/SoliderButton/Price/Amount"), "300")
        << "level 2 at load costs (4 - 2 + 1) x 100";
    EXPECT_EQ(again.TextAt("/UI/HudCanvas/MoneyPanel/MoneyText"), "4900");
    EXPECT_EQ(SolidersManager::instance(*again.world)->aliveSolidersCount(), 3);
}

}  // namespace
}  // namespace ss::app
