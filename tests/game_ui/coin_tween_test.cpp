// The coin fly effect: the reward's split and order of delivery, landing times, the pop,
// coin reuse and growth, and flights whose coins cannot be made.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "level_scene.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "ui/coin_tween.h"
#include "ui/coin_tween_panel.h"
#include "ui/kio_tween_drivers.h"

namespace ss {
namespace {

// Launches the level, flies coins from the reward's place to the counter, and records what each
// landing delivers and the balance the HUD then holds. A reward goes out as 20 flights, while a
// single coin can also be sent alone. A landed coin pops, goes inactive and can then be taken
// again, so the tests count frames to catch it in flight, in its pop or idle. Payments are never
// negative here, so this value can share a vector with them and show where the completion fell.
constexpr int kDone = -1000000;  // marks the caller's completion among the deliveries

class CoinTweenTest : public test::LevelFixture {
protected:
    CoinTweenTest() {
        // Comes first because the handler below is put on the launched scene's panel.
        Launch();
        // After the HUD's own handler, so the balance seen here already holds the coin.
        coinPanel->onReceivedCoin.Subscribe([this](int coin) {
            deliveries.push_back(coin);
            balances.push_back(ui->Money);
        });
    }

    // Sends the completion into the same vector as the payments, so that their order can be
    // checked.
    void Reward(int amount) {
        coinPanel->ShowCoins(
            rewardStart->position(), *counter, amount, 2, [this] { deliveries.push_back(kDone); },
            1.0f);
    }
    // A coin is in use exactly while its object is active, in flight or in its pop, so 0 means
    // that every coin can be taken again.
    int Busy() const {
        int busy = 0;
        for (size_t i = 0; i < coinPanel->coinCount(); ++i)
            busy += coinPanel->coin(i)->gameObject().activeSelf();
        return busy;
    }

    std::vector<int> deliveries;
    std::vector<float> balances;
};

TEST_F(CoinTweenTest, ARewardIsSplitOverTwentyCoinsWithTheRemainderOnCoinZeroWhichLandsLast) {
    struct Case {
        int amount;
        int each;
        int coinZero;
    };
    // 250 / 20 gives 12 a coin, and the remainder of 10 makes coin 0 bring 22. With 19 the others
    // bring 0 and coin 0 all of it. An amount of 0 still makes 20 deliveries.
    for (const Case c : {Case{300, 15, 15}, Case{250, 12, 22}, Case{0, 0, 0}, Case{19, 0, 19}}) {
        SCOPED_TRACE(c.amount);
        deliveries.clear();
        const float before = ui->Money;
        Reward(c.amount);
        StepSeconds(1.1);
        ASSERT_EQ(deliveries.size(), 21u) << "20 deliveries and the completion";
        for (size_t i = 0; i < 19; ++i) EXPECT_EQ(deliveries[i], c.each) << "delivery " << i;
        EXPECT_EQ(deliveries[19], c.coinZero) << "coin 0 lands last";
        EXPECT_EQ(deliveries[20], kDone) << "the completion follows coin 0's delivery";
        EXPECT_EQ(ui->Money, before + static_cast<float>(c.amount))
            << "the HUD adds every delivery";
        // Coin 0 lands after about 1 s and pops for a third of a second, so 1.1 + 0.4 = 1.5 s lets
        // the next case start with idle coins only.
        StepSeconds(0.4);
        EXPECT_EQ(Busy(), 0);
    }
}

TEST_F(CoinTweenTest, TheBalanceGrowsCoinByCoinAndCoinZeroTakesTheWholeSecond) {
    Reward(300);
    std::vector<int> landedAtFrame;
    for (int frame = 1; frame <= 70; ++frame) {
        const size_t before = deliveries.size();
        Step();
        // Several coins can land in one frame, and each gets that frame's number; the completion
        // is no coin and is left out, which keeps the count at 20.
        for (size_t i = before; i < deliveries.size(); ++i) {
            if (deliveries[i] == kDone) continue;
            landedAtFrame.push_back(frame);
        }
    }
    ASSERT_EQ(landedAtFrame.size(), 20u);
    // Coin 19 flies at speed factor 2.9: about 0.34 s; coin 0 at 1: the whole second.
    EXPECT_NEAR(landedAtFrame.front(), 60.0 / 2.9, 1.5);
    EXPECT_NEAR(landedAtFrame.back(), 60.0, 1.5);
    for (size_t i = 0; i < balances.size(); ++i) {
        EXPECT_EQ(balances[i], 15.0f * static_cast<float>(i + 1)) << "after coin " << i;
    }
    // The stored balance must have kept up too, not just the HUD's own field.
    EXPECT_EQ(settings.GetFloat(UIManager::MoneyString), 300.0f);
}

TEST_F(CoinTweenTest, ALandedCoinDoublesAndFadesForAThirdOfASecondThenHidesAndIsReused) {
    CoinTween* coin =
        coinPanel->ShowSingleCoin(rewardStart->position(), *counter, 40, 1, 2.0f, nullptr, 1.0f);
    ASSERT_NE(coin, nullptr);
    // Stops in the landing frame, so that the counts below start with the pop; the cap ends the
    // loop if the coin never lands.
    for (int frame = 0; frame < 60 && deliveries.empty(); ++frame) Step();
    EXPECT_EQ(deliveries, std::vector<int>{40});
    // Nine frames are 0.15 s, close to half of the pop: the scale is on its way from 1 to 2 and
    // the alpha from 1 to 0.
    Step(9);
    EXPECT_NEAR(coin->transform().localScale().x, 1.5f, 0.06f);
    EXPECT_NEAR(coin->image->color().w, 0.5f, 0.06f);
    const CoinTween* second =
        coinPanel->ShowSingleCoin(rewardStart->position(), *counter, 1, 1, 2.0f, nullptr, 1.0f);
    EXPECT_NE(second, coin) << "a popping coin is still busy: a second flight gets a new coin";
    EXPECT_EQ(coinPanel->coinCount(), 2u);
    Step(10);
    EXPECT_FALSE(coin->gameObject().activeSelf());
    // A hidden coin keeps the values its pop ended with; they are put back when it is taken again,
    // as the last checks show.
    EXPECT_EQ(coin->transform().localScale(), glm::vec3(2.0f));
    EXPECT_EQ(coin->image->color(), glm::vec4(1, 1, 1, 0));
    // The second coin is only 10 frames into a flight of about 30, so the first is the one idle
    // coin.
    EXPECT_EQ(
        coinPanel->ShowSingleCoin(rewardStart->position(), *counter, 1, 1, 2.0f, nullptr, 1.0f),
        coin);
    EXPECT_EQ(coin->transform().localScale(), glm::vec3(1.0f));
    EXPECT_EQ(coin->image->color(), glm::vec4(1.0f));
    EXPECT_EQ(coinPanel->coinCount(), 2u);
}

TEST_F(CoinTweenTest, OverlappingFlightsTakeIdleCoinsFirstAndCloneOnlyWhatIsMissing) {
    for (int i = 0; i < 5; ++i)
        coinPanel->ShowSingleCoin(rewardStart->position(), *counter, 1, 1, 2.0f, nullptr, 1.0f);
    // At speed factor 2 a flight takes 0.5 s and the pop a third of a second, about 0.83 s in all.
    StepSeconds(0.9);
    ASSERT_EQ(coinPanel->coinCount(), 5u);
    ASSERT_EQ(Busy(), 0);
    coinPanel->ShowSingleCoin(rewardStart->position(), *counter, 1, 1, 2.0f, nullptr, 1.0f);
    EXPECT_EQ(coinPanel->coinCount(), 5u) << "an idle coin was taken";
    Reward(100);
    EXPECT_EQ(coinPanel->coinCount(), 21u) << "4 idle coins reused, 16 new ones";
    EXPECT_EQ(Busy(), 21);
    coinPanel->ShowSingleCoin(rewardStart->position(), *counter, 1, 1, 2.0f, nullptr, 1.0f);
    EXPECT_EQ(coinPanel->coinCount(), 22u) << "every coin busy: exactly one more";
    StepSeconds(1.5);
    EXPECT_EQ(Busy(), 0);
    // All 22 coins are idle by now, so the 20 needed are found and none is cloned.
    Reward(100);
    EXPECT_EQ(coinPanel->coinCount(), 22u);
}

TEST_F(CoinTweenTest, AReusedCoinNeverFliesAtDoubleSizeWhenItsFadeEndedFirst) {
    // A coin whose colour driver updates before its scale driver: the fade's completion
    // hides the coin before the scale driver's last frame, leaving it one frame short.
    coinPanel->ShowSingleCoin(rewardStart->position(), *counter, 1, 1, 2.0f, nullptr, 1.0f);
    CoinTween* coin = coinPanel->coin(0);
    // Added during the flight, before the pop needs them, and colour first: updates run in
    // creation order, and the pop takes up the drivers it finds.
    coin->gameObject().AddComponent<KioTweenColorDriver>();
    coin->gameObject().AddComponent<KioTweenScaleDriver>();
    StepSeconds(1.0);
    ASSERT_FALSE(coin->gameObject().activeSelf());
    ASSERT_LT(coin->transform().localScale().x, 2.0f) << "the scale driver was cut short";
    coinPanel->ShowSingleCoin(rewardStart->position(), *counter, 1, 1, 2.0f, nullptr, 1.0f);
    ASSERT_TRUE(coin->gameObject().activeSelf());
    // A driver goes on when its object is active again, so a pop left unfinished would snap the
    // size to 2 in the first of these frames.
    for (int frame = 0; frame < 20; ++frame) {
        Step();
        EXPECT_EQ(coin->transform().localScale(), glm::vec3(1.0f))
            << "frame " << frame << " of the second flight";
    }
}

TEST_F(CoinTweenTest, ACoinFollowsItsCurveAndIsPlacedBeforeItsTimerAdvances) {
    const glm::vec3 start = rewardStart->position();
    const glm::vec3 control = start + glm::vec3(0, 500, 0);
    // This flight only gets a coin made; once it is idle, Move sends it along a control point the
    // test knows.
    CoinTween* coin = coinPanel->ShowSingleCoin(start, *counter, 0, 0, 1.0f, nullptr, 0.5f);
    StepSeconds(1.0);
    ASSERT_FALSE(coin->gameObject().activeSelf());
    coin->Move(0, start, control, *counter, 1.0f, nullptr, 0.5f);
    Step();
    EXPECT_EQ(coin->transform().position(), start) << "the first frame places it at t = 0";
    Step(14);
    // The first frame drew t = 0 and then advanced the timer, so the 15th draws 14 frames of the
    // 30 in half a second.
    const glm::vec3 expected =
        CoinTween::GetBezierPos(14.0f / 30.0f, start, control, counter->position());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(coin->transform().position()[k], expected[k], 0.5f);
    // At t = 0.5 the weights are 1/4, 1/2 and 1/4: x = 0 + 1 + 1 = 2 and y = 0 + 2 + 0 = 2.
    EXPECT_EQ(CoinTween::GetBezierPos(0.5f, {0, 0, 0}, {2, 4, 0}, {4, 0, 0}), glm::vec3(2, 2, 0));
}

TEST_F(CoinTweenTest, OnceTheCoinsExistARewardAndItsFramesAllocateNothing) {
    // A first round with the same load makes the coins and whatever else they need before the
    // counting starts.
    Reward(300);
    coinPanel->ShowSingleCoin(rewardStart->position(), *counter, 5, 1, 2.0f, nullptr, 1.0f);
    StepSeconds(1.5);
    // The recording itself must not allocate: two rounds of 20 coins, a completion and a single
    // coin make 44 entries.
    deliveries.reserve(64);
    balances.reserve(64);
    const uint64_t before = test::AllocationCount();
    Reward(300);
    coinPanel->ShowSingleCoin(rewardStart->position(), *counter, 5, 1, 2.0f, nullptr, 1.0f);
    StepSeconds(1.5);
    EXPECT_EQ(test::AllocationCount() - before, 0u)
        << "flights, deliveries, the counter and the pops";
    // 2 * (300 + 5) = 610, so the counted round really paid out in full.
    EXPECT_EQ(ui->Money, 610.0f);
}

TEST_F(CoinTweenTest, CoinsThatCannotBeMadeAreLeftOutAndTheMoneyAndCompletionStillCome) {
    // No coin has been made yet, so with an empty template there is neither an idle one to take
    // nor one to clone.
    coinPanel->coinTweenTemplate = ObjectTemplate();
    Reward(250);
    // No frame has run since the call: the 250 comes as one payment, not 20, with the completion
    // right behind it.
    EXPECT_EQ(deliveries, (std::vector<int>{250, kDone})) << "no coin: paid at once";
    EXPECT_EQ(
        coinPanel->ShowSingleCoin(rewardStart->position(), *counter, 7, 1, 2.0f, nullptr, 1.0f),
        nullptr);
    EXPECT_EQ(deliveries.back(), 7);
    EXPECT_EQ(ui->Money, 257.0f);
    EXPECT_FALSE(logs.Lines(LogLevel::Error).empty());
}

}  // namespace
}  // namespace ss
