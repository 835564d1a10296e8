// Saved progress: the keys a first launch leaves in the store, the two read modes, and the
// first-launch mark for analytics.
#include <gtest/gtest.h>

#include "engine/recording_analytics.h"
#include "level/ga_initializer.h"
#include "level/stored_progress.h"
#include "level_scene.h"
#include "platform/analytics.h"
#include "platform/scene.h"

namespace ss {
namespace {

using Events = std::vector<std::pair<std::string, std::string>>;

class SavedProgressTest : public test::LevelFixture {
protected:
    // The managers that own keys, as a fresh scene would hold them.
    void LaunchBareScene() {
        GameObject* levelObject = world.CreateObject("Level", nullptr, false);
        level = levelObject->AddComponent<LevelManager>();
        for (int k = 0; k < 2; ++k) {
            GameObject* map = world.CreateObject("Map" + std::to_string(k));
            world.CreateObject("WinCam", &map->transform())->tag("WinCam");
            world.CreateObject("EndPoint", &map->transform())->tag("EndPoint");
            level->maps.emplace_back(map);
        }
        levelObject->SetActive(true);
        world.CreateObject("Squad")->AddComponent<SolidersManager>();
        world.CreateObject("Analytics")->AddComponent<GAInitializer>();
        Step();
    }
    const Events& AnalyticsEvents() {
        return dynamic_cast<RecordingAnalytics&>(world.Service<Analytics>()).events();
    }
};

TEST_F(SavedProgressTest, AFirstLaunchLeavesItsKeysAndMarksTheNewUser) {
    LaunchBareScene();
    EXPECT_EQ(settings.GetInt("Level", -1), 0);
    EXPECT_EQ(settings.GetInt("SoliderCount", -1), 2);
    EXPECT_EQ(settings.GetInt("FirstInitGAPrefKey", -1), 1);
    EXPECT_FALSE(settings.HasKey("VibratorEnable")) << "absent until the player switches vibration";
    EXPECT_EQ(AnalyticsEvents(),
              (Events{{"initialize", ""}, {"custom_dimension_01", "new_user_tag"}}));
}

TEST_F(SavedProgressTest, ALaterLaunchStartsAnalyticsButSetsNoDimension) {
    settings.SetInt("FirstInitGAPrefKey", 1);
    settings.SetInt("Level", 3);
    LaunchBareScene();
    EXPECT_EQ(AnalyticsEvents(), (Events{{"initialize", ""}}));
    EXPECT_EQ(settings.GetInt("Level", -1), 3) << "a stored level is read, not reseeded";
    EXPECT_EQ(level->level, 3);
}

TEST_F(SavedProgressTest, AnyNonZeroMarkCountsAsALaterLaunch) {
    settings.SetInt("FirstInitGAPrefKey", 7);
    LaunchBareScene();
    EXPECT_EQ(AnalyticsEvents().size(), 1u);
    EXPECT_EQ(settings.GetInt("FirstInitGAPrefKey", -1), 7);
}

TEST_F(SavedProgressTest, TestAndSeedWritesTheDefaultOnlyWhenTheKeyIsMissing) {
    EXPECT_EQ(ReadOrSeedInt(settings, "UpgradeLevel1", 1), 1);
    EXPECT_EQ(settings.GetInt("UpgradeLevel1", -1), 1);
    settings.SetInt("UpgradeLevel1", 4);
    EXPECT_EQ(ReadOrSeedInt(settings, "UpgradeLevel1", 1), 4);

    EXPECT_EQ(ReadOrSeedFloat(settings, "Money", 0.0f), 0.0f);
    EXPECT_TRUE(settings.HasKey("Money"));
    settings.SetFloat("Money", 250.5f);
    EXPECT_EQ(ReadOrSeedFloat(settings, "Money", 0.0f), 250.5f);
}

// The store keeps a value no read understands (another type here; a foreign or damaged
// file's row in the store's own tests): test and seed reads the seed and writes nothing.
TEST_F(SavedProgressTest, TestAndSeedLeavesAValueOfAnotherTypeInTheStore) {
    settings.SetString("Level", "three");
    settings.SetString("Money", "lots");
    settings.SetFloat("UpgradeLevel1", 2.5f);
    EXPECT_EQ(ReadOrSeedInt(settings, "Level", 0), 0);
    EXPECT_EQ(ReadOrSeedFloat(settings, "Money", 0.0f), 0.0f);
    EXPECT_EQ(ReadOrSeedInt(settings, "UpgradeLevel1", 1), 1);
    EXPECT_EQ(settings.GetString("Level"), "three");
    EXPECT_EQ(settings.GetString("Money"), "lots");
    EXPECT_EQ(settings.GetFloat("UpgradeLevel1"), 2.5f);
}

}  // namespace
}  // namespace ss
