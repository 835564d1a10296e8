// Money pickups: the touch sends one coin to the counter and the balance grows when it lands;
// one pickup pays once however many soldiers touch it; without a main camera the coin starts
// at the coin panel's centre and still pays; and the anchored position of a screen point.
#include <gtest/gtest.h>

#include "enemy_scene.h"
#include "level_scene.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "pool/object_pool_manager.h"
#include "ui/coin_tween.h"

namespace ss::test {
namespace {

class MoneyTest : public LevelFixture {
protected:
    void SetUp() override {
        Launch();
        coinTemplate = MakeMoneyTemplate(world);
        camera = world.CreateObject("Main Camera");
        camera->tag(Camera::kMainCameraTag);
        camera->transform().position({0.0f, 6.0f, 12.0f});
        camera->transform().eulerAngles({20.0f, 180.0f, 0.0f});
        camera->AddComponent<Camera>();
        // Anchored positions are offsets from the centre, as the game's panel has it.
        auto* temp =
            coinPanel->transform().Find("TempRect")->gameObject().GetComponent<RectTransform>();
        temp->anchorMin({0.5f, 0.5f});
        temp->anchorMax({0.5f, 0.5f});
        Step();
    }

    Money* Drop(glm::vec3 at) {
        Transform* node = ObjectPoolManager::Instance(world)->Spawn(coinTemplate, at,
                                                                    glm::quat(1, 0, 0, 0), -1.0f);
        EXPECT_NE(node, nullptr);
        Step();
        return node->gameObject().GetComponent<Money>();
    }
    // A body tagged as a soldier, overlapping the point from the next physics step on.
    GameObject* Toucher(glm::vec3 at) {
        GameObject* toucher = world.CreateObject("Toucher");
        toucher->tag("Solider");
        toucher->transform().position(at);
        toucher->AddComponent<Rigidbody>()->useGravity(false);
        toucher->AddComponent<SphereCollider>()->radius(0.3f);
        return toucher;
    }
    // Steps until a physics step has run, so contacts begun now are delivered.
    void StepPhysics() {
        const uint64_t steps = world.Service<Physics>().stepCount();
        while (world.Service<Physics>().stepCount() == steps) Step();
    }
    std::vector<CoinTween*> FlyingCoins() const {
        std::vector<CoinTween*> flying;
        for (size_t i = 0; i < coinPanel->coinCount(); ++i) {
            CoinTween* coin = coinPanel->coin(i);
            if (coin != nullptr && coin->gameObject().activeSelf()) flying.push_back(coin);
        }
        return flying;
    }
    glm::vec3 TempRectAt() const { return coinPanel->transform().Find("TempRect")->position(); }

    ObjectTemplate coinTemplate;
    GameObject* camera = nullptr;
};

const glm::vec3 kPickupAt{10.0f, 0.5f, -5.0f};

TEST_F(MoneyTest, APickupWorthTenRaisesTheBalanceWhenItsCoinLandsNotAtTheTouch) {
    const float before = ui->Money;
    Money* pickup = Drop(kPickupAt);
    ASSERT_EQ(pickup->money, 10);
    Toucher(kPickupAt);
    StepPhysics();
    EXPECT_FALSE(pickup->gameObject().activeSelf()) << "back in its pool at once";
    ASSERT_EQ(FlyingCoins().size(), 1u);
    EXPECT_EQ(ui->Money, before);
    StepSeconds(0.4);
    EXPECT_EQ(ui->Money, before) << "a pickup coin flies for 0.5 s";
    StepSeconds(0.15);
    EXPECT_EQ(ui->Money, before + 10.0f);
    EXPECT_EQ(settings.GetFloat(UIManager::MoneyString, -1.0f), before + 10.0f);
}

TEST_F(MoneyTest, TheCoinStartsWhereTheMainCameraSeesThePickup) {
    Money* pickup = Drop(kPickupAt);
    const Camera* cam = camera->GetComponent<Camera>();
    const glm::vec2 expected = Money::ScreenToAnchorPos(cam->WorldToScreenPoint(kPickupAt),
                                                        world.Service<Graphics>().screenSize());
    EXPECT_EQ(pickup->WorldToUgui(kPickupAt), expected);
    Toucher(kPickupAt);
    StepPhysics();
    ASSERT_EQ(FlyingCoins().size(), 1u);
    const auto* temp =
        coinPanel->transform().Find("TempRect")->gameObject().GetComponent<RectTransform>();
    EXPECT_EQ(temp->anchoredPosition(), expected);
    EXPECT_NEAR(glm::distance(FlyingCoins()[0]->transform().position(), TempRectAt()), 0.0f, 1e-3f);
}

// Both contacts begin in the same step; the first sends the pickup home.
TEST_F(MoneyTest, TwoSolidersTouchingOnePickupInOneStepPayOnce) {
    const float before = ui->Money;
    Drop(kPickupAt);
    Toucher(kPickupAt + glm::vec3(0.2f, 0.0f, 0.0f));
    Toucher(kPickupAt - glm::vec3(0.2f, 0.0f, 0.0f));
    StepPhysics();
    EXPECT_EQ(FlyingCoins().size(), 1u);
    StepSeconds(1.0);
    EXPECT_EQ(ui->Money, before + 10.0f);

    // The same two contacts handed to the pickup one after the other: the second finds it
    // back in its pool.
    Money* pickup = Drop(kPickupAt + glm::vec3(5.0f, 0.0f, 0.0f));
    Collider& first = *Toucher(glm::vec3(-30.0f, 0.0f, 0.0f))->GetComponent<Collider>();
    Collider& second = *Toucher(glm::vec3(-40.0f, 0.0f, 0.0f))->GetComponent<Collider>();
    ComponentHooks::TriggerEnter(*pickup, first);
    ComponentHooks::TriggerEnter(*pickup, second);
    EXPECT_EQ(FlyingCoins().size(), 1u);
    StepSeconds(1.0);
    EXPECT_EQ(ui->Money, before + 20.0f);
}

// The main camera is off from a win to the restart. A pickup first used then looks it up
// again at the touch; with none it starts its coin at the panel's centre and still pays.
TEST_F(MoneyTest, WithoutAMainCameraTheCoinStartsAtThePanelsCentreAndStillPays) {
    camera->SetActive(false);
    const float before = ui->Money;
    Money* pickup = Drop(kPickupAt);
    GameObject* toucher = Toucher(kPickupAt);
    StepPhysics();
    ASSERT_EQ(FlyingCoins().size(), 1u);
    EXPECT_NEAR(glm::distance(FlyingCoins()[0]->transform().position(), glm::vec3(540, 960, 0)),
                0.0f, 1e-3f);
    StepSeconds(1.0);
    EXPECT_EQ(ui->Money, before + 10.0f);

    // The same clone, handed out again once the camera is back, finds it at the touch.
    world.Destroy(toucher);
    camera->SetActive(true);
    Step();
    EXPECT_EQ(Drop(kPickupAt), pickup);
    Toucher(kPickupAt);
    StepPhysics();
    ASSERT_EQ(FlyingCoins().size(), 1u);
    EXPECT_NE(TempRectAt(), glm::vec3(540, 960, 0)) << "the pickup lies off the screen's centre";
    EXPECT_NEAR(glm::distance(FlyingCoins()[0]->transform().position(), TempRectAt()), 0.0f, 1e-3f);
    StepSeconds(1.0);
    EXPECT_EQ(ui->Money, before + 20.0f);
    EXPECT_TRUE(logs.Lines(LogLevel::Error).empty());
}

TEST_F(MoneyTest, OnlySolidersCollectAPickup) {
    Money* pickup = Drop(kPickupAt);
    GameObject* other = Toucher(kPickupAt);
    other->tag("Untagged");
    StepPhysics();
    EXPECT_TRUE(pickup->gameObject().activeSelf());
    EXPECT_TRUE(FlyingCoins().empty());
}

TEST(MoneyAnchoredPosition, AScreenPointMapsToAnOffsetFromTheReferenceCanvassCentre) {
    struct AnchorCase {
        glm::vec3 screen;
        glm::vec2 canvas;
        glm::vec2 anchored;
    };
    const glm::ivec2 screen{1080, 2400};
    const AnchorCase cases[] = {
        {{540, 1200, 0}, Money::kReferenceCanvas, {0, 0}},
        {{1080, 2400, 0}, Money::kReferenceCanvas, {540, 675}},
        {{0, 0, 0}, Money::kReferenceCanvas, {-540, -675}},
        {{270, 1800, 35}, Money::kReferenceCanvas, {-270, 337.5f}},  // depth plays no part
        {{1080, 2400, 0}, {1080, 1920}, {540, 960}},
    };
    for (const AnchorCase& c : cases) {
        EXPECT_EQ(Money::ScreenToAnchorPos(c.screen, screen, c.canvas), c.anchored)
            << c.screen.x << ", " << c.screen.y;
    }
    EXPECT_EQ(Money::ScreenToAnchorPos({1080, 2400, 0}, screen), glm::vec2(540, 675))
        << "the reference canvas is 1080 x 1350 unless given";
}

TEST_F(MoneyTest, WorldToUguiProjectsWithTheMainCameraOnTheScreensSize) {
    world.Service<Graphics>().screenSize({1080, 2400});
    Money* pickup = Drop(kPickupAt);
    const Camera* cam = camera->GetComponent<Camera>();
    const glm::vec3 centre = cam->ScreenToWorldPoint({540, 1200, 10});
    const glm::vec3 corner = cam->ScreenToWorldPoint({1080, 2400, 10});
    const glm::vec2 atCentre = pickup->WorldToUgui(centre);
    const glm::vec2 atCorner = pickup->WorldToUgui(corner);
    EXPECT_NEAR(atCentre.x, 0.0f, 1e-2f);
    EXPECT_NEAR(atCentre.y, 0.0f, 1e-2f);
    EXPECT_NEAR(atCorner.x, 540.0f, 1e-2f);
    EXPECT_NEAR(atCorner.y, 675.0f, 1e-2f);
}

}  // namespace
}  // namespace ss::test
