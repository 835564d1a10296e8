// The HUD: first launch, the money counter, the shop's prices and guards, the first tap,
// the screens' timing and the reward that leads to the next level.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "combat/living_entity.h"
#include "level_scene.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "ui/coin_tween.h"

namespace ss {
namespace {

// Drives the HUD by calling its button methods or by taps and keys, then compares three things
// that have to agree: the fields of ui, the stored settings and the texts on screen.
class UIManagerTest : public test::LevelFixture {
protected:
    // Sets the balance directly and runs a frame, because the buy buttons are refreshed once per
    // frame and not at the assignment.
    void GiveMoney(float money) {
        ui->Money = money;
        Step();
    }
    // A run needs both flags, the level's and the carrier's, so a start that sets just one of them
    // does not count.
    bool Running() const { return level->startGame && carrier->startMoving(); }
    // Wins with the squad as it stands and waits for the win screen.
    void WinAndWaitForTheScreen() {
        Win();
        StepSeconds(3.6);
        // A failed ASSERT leaves this helper and not the calling test, which carries on with its
        // next line; it also requires the helper to return void.
        ASSERT_TRUE(ui->WinCanvas->activeSelf());
    }
};

TEST_F(UIManagerTest, AFreshInstallEndsItsFirstFrameWithEveryKeyAtItsFirstLaunchValue) {
    Launch({.freshInstall = true});
    // The -1 defaults lie outside the expected values, so a key that was never written cannot pass
    // for one holding its first value.
    EXPECT_EQ(settings.GetInt("Level", -1), 0);
    EXPECT_TRUE(settings.HasKey("Money"));
    EXPECT_EQ(settings.GetFloat("Money", -1.0f), 0.0f);
    EXPECT_EQ(settings.GetInt("UpgradeLevel1", -1), 1);
    EXPECT_EQ(settings.GetInt("UpgradeLevel2", -1), 1);
    EXPECT_EQ(settings.GetInt("SoliderCount", -1), 2);
    EXPECT_EQ(moneyText->text(), "0");
    EXPECT_EQ(upgradeLabel1->text(), "Level 1");
    EXPECT_EQ(upgradeLabel2->text(), "Level 1");
    EXPECT_EQ(price1->text(), "100");
    EXPECT_EQ(price2->text(), "100");
    EXPECT_FALSE(buy1->interactable());
    EXPECT_FALSE(buy2->interactable());
    EXPECT_LT(buy1->tint().w, 1.0f) << "an unaffordable button looks disabled";
    EXPECT_TRUE(ui->StartCanvas->activeSelf());
    EXPECT_TRUE(ui->UpgradeCanvas->activeSelf());
    EXPECT_FALSE(ui->SliderCanvas->activeSelf());
}

TEST_F(UIManagerTest, KeyCStoresFiveThousandAtOnceAndTheCounterCountsToItInHalfASecond) {
    Launch();
    world.input().QueueKeyDown(Key::C);
    Step();
    // The stored value and the field jump at once; the label alone counts up, so text and balance
    // differ for the next half second.
    EXPECT_EQ(settings.GetFloat("Money"), 5000.0f);
    EXPECT_EQ(ui->Money, 5000.0f);
    StepSeconds(0.25);
    // Halfway through the count an even rise stands near 2500. The window of 2000 to 3000 allows
    // for the frames around that moment.
    const int shown = std::stoi(moneyText->text());
    EXPECT_GT(shown, 2000);
    EXPECT_LT(shown, 3000);
    StepSeconds(0.3);
    EXPECT_EQ(moneyText->text(), "5000");
    EXPECT_TRUE(buy1->interactable());
    EXPECT_TRUE(buy2->interactable());
}

// The expected prices fit 100 × (n² − n + 1) for level n: 1300 at level 4 and 300 at level 2.
TEST_F(UIManagerTest, PricesAtLoadComeFromTheStoredLevelsWithTheLoadFormula) {
    settings.SetInt("UpgradeLevel1", 4);
    settings.SetInt("UpgradeLevel2", 2);
    Launch();
    EXPECT_EQ(price1->text(), "1300");
    EXPECT_EQ(price2->text(), "300");
    EXPECT_EQ(upgradeLabel1->text(), "Level 4");
    GiveMoney(1000.0f);
    ui->UpgradeKillMoney();
    // 1000 − 300 leaves 700. The next price then follows the purchase formula, 100 × 3² = 900,
    // where the load formula would have given 700 for level 3.
    EXPECT_EQ(ui->Money, 700.0f) << "charged the price shown at load";
    EXPECT_EQ(price2->text(), "900");
}

// One row of the table: store puts the bad value into the settings, and the remaining fields are
// the balance, the two levels and the exact warning expected after launch.
struct AbsurdProgress {
    const char* name;
    std::function<void(Settings&)> store;
    float money;
    int upgrade1;
    int upgrade2;
    const char* warning;
};

// A number outside its range goes to the nearer bound, such as 3E+38 to 1E+09. NaN has no nearer
// bound and a value of the wrong type is not converted, so even the text "900" gives 0 and the
// float 3 gives level 1.
const AbsurdProgress kAbsurdProgress[] = {
    {"nanMoney", [](Settings& s) { s.SetFloat("Money", NAN); }, 0.0f, 1, 1,
     "Stored \"Money\" holds nan, outside 0 to 1E+09; 0 is used instead"},
    {"negativeMoney", [](Settings& s) { s.SetFloat("Money", -250.0f); }, 0.0f, 1, 1,
     "Stored \"Money\" holds -250, outside 0 to 1E+09; 0 is used instead"},
    {"hugeMoney", [](Settings& s) { s.SetFloat("Money", 3.0e38f); }, 1.0e9f, 1, 1,
     "Stored \"Money\" holds 3E+38, outside 0 to 1E+09; 1E+09 is used instead"},
    {"moneyAsText", [](Settings& s) { s.SetString("Money", "900"); }, 0.0f, 1, 1,
     "Stored \"Money\" holds no number; 0 is used instead"},
    {"upgradeZero", [](Settings& s) { s.SetInt("UpgradeLevel1", 0); }, 0.0f, 1, 1,
     "Stored \"UpgradeLevel1\" holds 0, outside 1 to 10000; 1 is used instead"},
    {"upgradeLargest", [](Settings& s) { s.SetInt("UpgradeLevel2", 2147483647); }, 0.0f, 1, 10000,
     "Stored \"UpgradeLevel2\" holds 2147483647, outside 1 to 10000; 10000 is used instead"},
    {"upgradeAsFloat", [](Settings& s) { s.SetFloat("UpgradeLevel1", 3.0f); }, 0.0f, 1, 1,
     "Stored \"UpgradeLevel1\" holds no whole number; 1 is used instead"},
};

class AbsurdStoredProgressTest : public test::LevelFixture,
                                 public ::testing::WithParamInterface<AbsurdProgress> {};

// Values the game never writes: a NaN balance could never buy or be shown, a negative one
// shows a debt, and the largest upgrade level would overflow the next purchase.
TEST_P(AbsurdStoredProgressTest, IsUsedAtTheNearestSaneValueWithOneWarningAndThePlayGoesOn) {
    // Has to come before Launch, since the stored progress is read while the scene loads.
    GetParam().store(settings);
    Launch();
    EXPECT_EQ(ui->Money, GetParam().money);
    EXPECT_EQ(ui->upgradeLevel1(), GetParam().upgrade1);
    EXPECT_EQ(ui->upgradeLevel2(), GetParam().upgrade2);
    // Comparing the complete list also rules out a second warning, for instance one from the keys
    // left unset.
    EXPECT_EQ(logs.Lines(LogLevel::Warning), std::vector<std::string>{GetParam().warning});
    // Longer than the half-second count, so the label has reached its final value.
    StepSeconds(0.6);
    EXPECT_EQ(moneyText->text(), std::to_string(static_cast<long long>(GetParam().money)));

    // The balance counts on from the sane value and is stored as such.
    ui->UpdateMoney(500);
    // Near 1E+09 neighbouring floats are 64 apart, so adding 500 gives 1000000512. The expected
    // side is computed in float as well and rounds the same way.
    EXPECT_EQ(settings.GetFloat("Money", -1.0f), GetParam().money + 500.0f);
    ui->UpgradeSolidersCount();
    // The poorest rows hold 0 + 500, which covers the 100 asked at level 1, so the purchase goes
    // through in each row and stores level 2.
    EXPECT_EQ(settings.GetInt("UpgradeLevel1", -1),
              GetParam().money + 500.0f >= 100.0f ? GetParam().upgrade1 + 1 : GetParam().upgrade1);
    EXPECT_TRUE(logs.Lines(LogLevel::Error).empty());
}

// The row names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(StoredValues, AbsurdStoredProgressTest,
                         ::testing::ValuesIn(kAbsurdProgress),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(UIManagerTest, EachPurchaseChargesThePriceShownAndPricesTheNextLevelByItsOwnFormula) {
    Launch();
    GiveMoney(100000.0f);
    // Prices after each purchase, for new levels 2 to 5: soldiers fit 100 × (n² + n − 1), kill
    // money fits 100 × n². At level 3 that is 1100 and 900.
    const int soliderPrices[] = {500, 1100, 1900, 2900};
    const int killMoneyPrices[] = {400, 900, 1600, 2500};
    int soldiers = squad->createSoliderCount;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        float before = ui->Money;
        // Read before buying, because the purchase replaces this field with the price of the next
        // level.
        const int charge1 = ui->upgradeNeedMoneyCount1;
        ui->UpgradeSolidersCount();
        EXPECT_EQ(ui->Money, before - static_cast<float>(charge1));
        EXPECT_EQ(settings.GetFloat("Money"), ui->Money);
        EXPECT_EQ(ui->upgradeNeedMoneyCount1, soliderPrices[i]);
        EXPECT_EQ(price1->text(), std::to_string(soliderPrices[i]));
        EXPECT_EQ(upgradeLabel1->text(), "Level " + std::to_string(i + 2));
        EXPECT_EQ(settings.GetInt("UpgradeLevel1"), i + 2);
        // The increment belongs to the check: the expected count goes up by one here, and the
        // squad is compared with the raised number just below.
        EXPECT_EQ(settings.GetInt("SoliderCount"), ++soldiers);
        EXPECT_EQ(squad->aliveSolidersCount(), soldiers)
            << "the bought soldier joins the waiting squad";

        before = ui->Money;
        const int charge2 = ui->upgradeNeedMoneyCount2;
        ui->UpgradeKillMoney();
        EXPECT_EQ(ui->Money, before - static_cast<float>(charge2));
        EXPECT_EQ(ui->upgradeNeedMoneyCount2, killMoneyPrices[i]);
        EXPECT_EQ(price2->text(), std::to_string(killMoneyPrices[i]));
        EXPECT_EQ(settings.GetInt("UpgradeLevel2"), i + 2);
    }
}

TEST_F(UIManagerTest, EveryAssignmentOfAnUpgradeLevelRaisesItsEvent) {
    // Build stops short of the first frame, which leaves room to register the listeners before the
    // load assigns the levels; after Launch those two events would already be past.
    Build();
    int soliders = 0;
    int killMoney = 0;
    ui->RegistUpgradeSolidersCountChanged([&] { ++soliders; });
    ui->RegistUpgradeKillMoneyChanged([&] { ++killMoney; });
    Step();
    EXPECT_EQ(soliders, 1) << "the load assigns both levels";
    EXPECT_EQ(killMoney, 1);
    GiveMoney(1000.0f);
    ui->UpgradeKillMoney();
    // Buying one upgrade must not raise the other's event, so this count stays at its value from
    // the load.
    EXPECT_EQ(soliders, 1);
    EXPECT_EQ(killMoney, 2);
}

TEST_F(UIManagerTest, ABuyWithoutEnoughMoneyDoesNothingSoTwoQuickPressesChargeOnce) {
    Launch();
    GiveMoney(150.0f);
    const int soldiers = squad->aliveSolidersCount();
    // Both presses land before the next button refresh.
    ui->UpgradeSolidersCount();
    // The first press took 100 of the 150 and raised the price to 500. No frame has run to disable
    // the button, so the method itself has to refuse the remaining 50.
    ui->UpgradeSolidersCount();
    EXPECT_EQ(ui->Money, 50.0f);
    EXPECT_EQ(settings.GetFloat("Money"), 50.0f);
    EXPECT_EQ(ui->upgradeLevel1(), 2);
    EXPECT_EQ(settings.GetInt("SoliderCount"), 3);
    EXPECT_EQ(squad->aliveSolidersCount(), soldiers + 1);
    // The other upgrade still costs 100, so 50 is too little here as well, and neither balance nor
    // level moves.
    ui->UpgradeKillMoney();
    EXPECT_EQ(ui->Money, 50.0f);
    EXPECT_EQ(ui->upgradeLevel2(), 1);
    EXPECT_EQ(settings.GetInt("UpgradeLevel2"), 1);
}

TEST_F(UIManagerTest, TheFirstTapStartsTheRunOnlyWhenItsBackMostElementIsOnSortingOrderFive) {
    Launch();
    struct Case {
        const char* where;
        glm::vec2 point;
        bool starts;
    };
    for (const Case c : {Case{"the start screen's tap area (order 5)", kTapArea, true},
                         Case{"no UI element at all", kOffEveryElement, true},
                         Case{"the shop panel (order 10)", kShopPanel, false},
                         Case{"a buy button (order 10)", kButton1, false}}) {
        SCOPED_TRACE(c.where);
        // All cases share one scene, so each begins by putting back what a started run changes:
        // both flags and the three canvases.
        level->startGame = false;
        carrier->startMoving(false);
        ui->StartCanvas->SetActive(true);
        ui->UpgradeCanvas->SetActive(true);
        ui->SliderCanvas->SetActive(false);
        // A value other than 0 makes the reset visible: a started run sets the slider to 0, a
        // refused tap leaves it at 3.
        ui->slider->value(3.0f);
        Tap(c.point);
        EXPECT_EQ(Running(), c.starts);
        EXPECT_EQ(ui->StartCanvas->activeSelf(), !c.starts);
        EXPECT_EQ(ui->UpgradeCanvas->activeSelf(), !c.starts);
        EXPECT_EQ(ui->SliderCanvas->activeSelf(), c.starts);
        EXPECT_EQ(ui->slider->value(), c.starts ? 0.0f : 3.0f);
    }
}

TEST_F(UIManagerTest, ATapOverTheUiSkipsTheDeveloperKeyAndTheButtonRefreshInThatFrame) {
    Launch();
    // Assigned without a step, so the buy button is still disabled from the frame before, although
    // 1000 would cover its price.
    ui->Money = 1000.0f;
    world.input().QueuePointerDown(kShopPanel);
    world.input().QueueKeyDown(Key::C);
    Step();
    EXPECT_EQ(ui->Money, 1000.0f);
    EXPECT_FALSE(buy1->interactable()) << "not refreshed in the frame of the tap";
    world.input().QueuePointerUp(kShopPanel);
    world.input().QueueKeyDown(Key::C);
    Step();
    // 1000 + 5000 shows that the key press of the tap's frame was dropped and not saved up;
    // otherwise two payments would give 11000.
    EXPECT_EQ(ui->Money, 6000.0f);
    EXPECT_TRUE(buy1->interactable());
}

TEST_F(UIManagerTest, TheFailScreenComesOneSecondAfterTheLastDeath) {
    Launch();
    Tap(kTapArea);
    // Setting the count to 0 plays the part of the last death. The screen is then checked at 0.95
    // s and at about 1.05 s, on either side of the one-second delay.
    squad->aliveSolidersCount(0);
    StepSeconds(0.95);
    EXPECT_FALSE(ui->FailCanvas->activeSelf());
    StepSeconds(0.1);
    EXPECT_TRUE(ui->FailCanvas->activeSelf());
}

TEST_F(UIManagerTest, NextLevelPaysTheRewardThenMovesOnAndASecondPressDuringTheFlyIsIgnored) {
    Launch({.mapCount = 3, .soliderCount = 7});
    Tap(kTapArea);
    WinAndWaitForTheScreen();
    ASSERT_EQ(winMoney->text(), "300");
    ui->NextLevel();
    EXPECT_TRUE(ui->isReceiveAward);
    StepSeconds(0.5);
    // Pressed halfway through the flight of the coins. If it were accepted, the reward would be
    // paid twice and the balance would end at 600.
    ui->NextLevel();
    EXPECT_EQ(level->level, 0) << "the level moves on only when the coins have landed";
    StepSeconds(0.55);
    EXPECT_FALSE(ui->isReceiveAward);
    EXPECT_EQ(ui->Money, 300.0f) << "paid once";
    EXPECT_EQ(level->level, 1);
    EXPECT_EQ(settings.GetInt("Level"), 1);
    EXPECT_EQ(ActiveMap(), 1);
    EXPECT_FALSE(ui->WinCanvas->activeSelf());
    EXPECT_FALSE(ui->FailCanvas->activeSelf());
    // Levels are counted from 0 in the code and from 1 on the label, so level 1 reads "Level 2".
    EXPECT_EQ(levelLabels[0]->text(), "Level 2");
    // At most 1.45 s have gone by since the level moved on, just inside the pause of 1.5 s; the
    // tap that follows must therefore start nothing, and the further 0.2 s passes the end of the
    // pause.
    StepSeconds(1.4);
    EXPECT_FALSE(ui->StartCanvas->activeSelf())
        << "taps do nothing for 1.5 s after the next-level step";
    Tap(kTapArea);
    EXPECT_FALSE(Running());
    StepSeconds(0.2);
    EXPECT_TRUE(ui->StartCanvas->activeSelf());
    EXPECT_TRUE(ui->UpgradeCanvas->activeSelf());
}

TEST_F(UIManagerTest, ASingleSoldierStillFliesZeroCoinsAndMovesOn) {
    Launch({.mapCount = 3, .soliderCount = 1});
    WinAndWaitForTheScreen();
    ui->NextLevel();
    // The number of coins flown does not depend on the reward: 20 fly for an amount of 0. The
    // flight has to take place because the level moves on when it ends.
    EXPECT_EQ(coinPanel->coinCount(), 20u);
    StepSeconds(1.05);
    EXPECT_EQ(ui->Money, 0.0f);
    EXPECT_EQ(level->level, 1);
}

TEST_F(UIManagerTest, EachWonLevelRaisesTheHealthByLevelTimesFiveOverTheMapsBeyondTheFirst) {
    Launch({.mapCount = 5});
    // With 5 maps the raise is level × 5 / 4 with the remainder dropped, using the level after the
    // step: 5/4 gives 1, 10/4 gives 2, 15/4 gives 3, 20/4 gives 5 and 25/4 gives 6. The fifth
    // value shows that raises continue once the level number has reached the map count.
    const float raises[] = {1, 2, 3, 5, 6};
    for (float raise : raises) {
        const float before = living->maxHealth;
        WinAndWaitForTheScreen();
        ui->NextLevel();
        // Just over the one-second flight of the coins; the raise comes with the level step at its
        // end, so an earlier check would find no change.
        StepSeconds(1.05);
        EXPECT_EQ(living->maxHealth - before, raise) << "after level " << level->level;
    }
}

}  // namespace
}  // namespace ss
