// The soldier and the carrier: equipment by level, the reset on every hand-out, the fall
// and the return to the pool after death, and the carrier's run, its Z key and its reset.
#include <gtest/gtest.h>

#include "combat/gun_controller.h"
#include "level/level_manager.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "pool/object_pool_manager.h"
#include "squad_test_util.h"

namespace ss::test {
namespace {

using SoliderTest = SquadTest;

// Follows single soldiers through their life: equipment, running, death, the pool and the win,
// plus the carrier that moves them. Many effects appear only after frames have run, so tests set a
// flag or queue a key, step the world and then read the transform, animator, material or gun. Two
// helpers read equipment as one number: the index of the single active item or gun child, -1 for
// none and -2 for more than one, so an old item left showing fails the comparison. Some tests also
// need soldiers in their places, which UpdateAllPos starts and a short run of frames completes.
int ShownItem(const Solider& s) {
    int shown = -1;
    for (size_t i = 0; i < s.levelItems.size(); ++i) {
        if (s.levelItems[i]->activeSelf()) {
            if (shown != -1) return -2;  // more than one
            shown = static_cast<int>(i);
        }
    }
    return shown;
}

int ShownGunChild(const Solider& s) {
    const Transform& node = s.gun->transform();
    int shown = -1;
    for (size_t i = 0; i < node.childCount(); ++i) {
        if (node.GetChild(i).gameObject().activeSelf())
            shown = shown == -1 ? static_cast<int>(i) : -2;
    }
    return shown;
}

struct LevelRow {
    int calls;
    int level;
    int item;
    int gunLevel;
};

TEST_F(SoliderTest, EachBuffRaisesTheLevelAndShowsTheItemOfTheLevelBefore) {
    // ChangeItems shows the item whose number it is given and then raises the level, so the item
    // trails the level by one: one call gives item 1 and level 2. The fifth call shows item 5 but
    // the level stays at 5, the last item's index.
    const LevelRow rows[] = {{0, 1, 0, 0}, {1, 2, 1, 1}, {2, 3, 2, 1},
                             {3, 4, 3, 2}, {4, 5, 4, 2}, {5, 5, 5, 2}};
    for (const LevelRow& row : rows) {
        Solider* s = scene.NewSolider();
        for (int i = 0; i < row.calls; ++i) s->ChangeItems(s->soliderLevel());
        EXPECT_EQ(s->soliderLevel(), row.level) << row.calls << " calls";
        EXPECT_EQ(ShownItem(*s), row.item) << row.calls << " calls";
        EXPECT_EQ(s->gun->gunLevel, row.gunLevel) << row.calls << " calls";
        EXPECT_EQ(ShownGunChild(*s), row.gunLevel) << row.calls << " calls";
    }
}

TEST_F(SoliderTest, TheLevelSetsTheGunLevel) {
    Solider* s = scene.NewSolider();
    // The gun level is half the soldier's level rounded down, kept within 0 to 3: level 5 gives 2,
    // and level 9 would give 4 but stops at 3.
    const std::pair<int, int> table[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1},
                                         {4, 2},  {5, 2}, {6, 3}, {9, 3}};
    for (auto [level, gunLevel] : table) {
        s->soliderLevel(level);
        EXPECT_EQ(s->gun->gunLevel, gunLevel) << "level " << level;
    }
}

TEST_F(SoliderTest, WithOneItemTheLevelNeverRises) {
    Solider* s = scene.NewSolider();
    // The highest level is the last item's index, so one item means level 0, below the usual start
    // of 1. Init has to run again because it is what sets the level from the list.
    s->levelItems.resize(1);
    s->Init();
    EXPECT_EQ(s->soliderLevel(), 0);
    s->ChangeItems(0);
    EXPECT_EQ(s->soliderLevel(), 0);
    EXPECT_EQ(ShownItem(*s), 0);
}

TEST_F(SoliderTest, EveryHandOutStartsAFreshRifleman) {
    Lay(scene, "Lg0=0");
    Solider* s = scene.FiledSoliders()[0];
    // Level, weapon type and fire rate are changed first, so that a value the hand-out failed to
    // reset would show up below.
    s->ChangeItems(s->soliderLevel());
    s->ChangeItems(s->soliderLevel());
    s->gun->type = GunController::WeaponType::shot;
    s->gun->fireRate = 0.1f;
    manager().RemoveSolider(s);
    ObjectPoolManager::Instance(world)->DeSpawn(&s->gameObject());
    Solider* again = scene.NewSolider();
    ASSERT_EQ(again, s) << "the pool hands the same clone out again";
    EXPECT_FALSE(s->isDead);
    EXPECT_EQ(s->DespawnTimer, 0.0f);
    EXPECT_EQ(s->soliderLevel(), 1);
    EXPECT_EQ(ShownItem(*s), 0);
    EXPECT_EQ(s->gun->type, GunController::WeaponType::rifle);
    EXPECT_FLOAT_EQ(s->gun->fireRate, 0.4f);
    EXPECT_FLOAT_EQ(s->gun->fireDistance, 0.3f);
    EXPECT_FALSE(s->rb->useGravity());
    EXPECT_FALSE(s->rb->isKinematic());
    EXPECT_EQ(s->rb->velocity(), glm::vec3(0.0f));
}

TEST_F(SoliderTest, ADeadSoldierFallsAndGoesBackToItsPoolJustAfterTwoSeconds) {
    Lay(scene, "Lg0=0 1");
    Solider* s = scene.FiledSoliders()[0];
    const float startY = s->transform().position().y;
    manager().RemoveSolider(s);
    EXPECT_TRUE(s->rb->useGravity());
    // 0.25 is exact in binary, so eight steps sum to exactly 2.0 and show that the timer must pass
    // 2 seconds, not just reach them; steps of 0.1 would blur this with rounding.
    Step(8, 0.25f);  // exactly 2.0 s summed: not yet
    EXPECT_TRUE(s->gameObject().activeSelf());
    EXPECT_LT(s->transform().position().y, startY - 1.0f) << "it fell";
    Step(1, 0.25f);
    EXPECT_FALSE(s->gameObject().activeSelf()) << "back in its pool";
}

TEST_F(SoliderTest, OutsideARunEverySoldierIdlesFacingSeventyFiveDegrees) {
    Lay(scene, "Lg0=0; Lm0=1");
    Step();
    for (Solider* s : scene.FiledSoliders())
        EXPECT_NEAR(s->transform().localEulerAngles().y, 75.0f, 1e-3f);
}

using CarrierTest = SquadTest;

TEST_F(CarrierTest, RunsForwardWhileSetAndZTogglesItAtAnyTime) {
    SolidersParent& carrier = *scene.carrier;
    carrier.transform().localEulerAngles({0.0f, 90.0f, 0.0f});  // forward is +x now
    const glm::vec3 start = carrier.transform().position();
    Step(10, 0.1f);
    EXPECT_EQ(carrier.transform().position(), start);
    world.input().QueueKeyDown(Key::Z);
    Step(1, 0.1f);
    EXPECT_TRUE(carrier.startMoving());
    Step(10, 0.1f);
    // Only these ten steps count: 10 times 0.1 s at 2 units a second is 2.0. The step that read
    // the key did not move the carrier, or the distance from start would be 2.2.
    EXPECT_NEAR(carrier.transform().position().x - start.x, 2.0f, 1e-4f)
        << "2 units a second along its forward";
    EXPECT_NEAR(carrier.transform().position().z, start.z, 1e-4f);
    world.input().QueueKeyDown(Key::Z);
    Step(1, 0.1f);
    EXPECT_FALSE(carrier.startMoving());
}

TEST_F(CarrierTest, InitPutsItBackWhereItStartedBeforeItsFirstFrame) {
    SolidersParent& carrier = *scene.carrier;
    const glm::vec3 start = carrier.transform().localPosition();
    const glm::quat turn = carrier.transform().localRotation();
    carrier.startMoving(true);
    Step(30);
    carrier.transform().localEulerAngles({0.0f, 30.0f, 0.0f});
    carrier.Init();
    EXPECT_EQ(carrier.transform().localPosition(), start);
    EXPECT_EQ(carrier.transform().localRotation(), turn);
    EXPECT_TRUE(carrier.startMoving()) << "Init leaves the flag to the level flow";
}

}  // namespace
}  // namespace ss::test

namespace ss::test {
namespace {

class RunTest : public SquadTest {
protected:
    static bool Running(const Solider& s) {
        return s.anim->GetBool(Solider::kStartMovingParameter);
    }
    static float Heading(const Solider& s) { return s.transform().localEulerAngles().y; }
};

TEST_F(RunTest, DuringARunGroundSoldiersRunAtFiftyFiveAndStackedOnesIdleAtSeventyFive) {
    Lay(scene, "Lg0=0; Lm0=1");
    // Lay fills the buckets; the layout started here and its 0.3 seconds lift the stacked soldier
    // above kGroundHeight, which the assertion below requires before the two poses are compared.
    manager().UpdateAllPos();
    StepSeconds(0.3);
    scene.level->startGame = true;
    Step();
    const std::vector<Solider*> filed = scene.FiledSoliders();
    EXPECT_TRUE(Running(*filed[0]));
    EXPECT_NEAR(Heading(*filed[0]), 55.0f, 1e-3f);
    ASSERT_GT(filed[1]->transform().localPosition().y, Solider::kGroundHeight);
    EXPECT_FALSE(Running(*filed[1]));
    EXPECT_NEAR(Heading(*filed[1]), 75.0f, 1e-3f);

    scene.level->startGame = false;  // a loss
    Step();
    EXPECT_FALSE(Running(*filed[0]));
    EXPECT_NEAR(Heading(*filed[0]), 75.0f, 1e-3f);
}

// The heading is kept from frame to frame without going through Euler angles again; a
// soldier turned by anything else still gets it back, from the angles of its new turn.
TEST_F(RunTest, ASoldierTurnedByOtherCodeTakesItsHeadingBackAndKeepsItsTilt) {
    Lay(scene, "Lg0=0 1");
    Solider* s = scene.FiledSoliders()[0];
    Step(3);
    ASSERT_NEAR(Heading(*s), 75.0f, 1e-3f);
    Transform& node = s->transform();
    node.localEulerAngles({20.0f, 10.0f, 5.0f});
    // The angles are read back rather than reused as written, since turning angles into a rotation
    // and back can change their last bits. The reference is built from the same numbers, which is
    // what allows the exact comparison after the step.
    const glm::vec3 tilt = node.localEulerAngles();
    Transform& reference = world.CreateObject("reference")->transform();
    reference.localEulerAngles({tilt.x, 75.0f, tilt.z});
    Step();
    EXPECT_EQ(node.localRotation(), reference.localRotation());
    Step(3);
    EXPECT_NEAR(Heading(*s), 75.0f, 1e-3f);
    EXPECT_NEAR(node.localEulerAngles().x, 20.0f, 1e-3f);
    EXPECT_NEAR(node.localEulerAngles().z, 5.0f, 1e-3f);
}

TEST_F(RunTest, ADeadSoldierLooksDeadIdlesAndPlaysDie) {
    Lay(scene, "Lg0=0 1");
    // With the run on, a living ground soldier would head at 55 degrees, so the 75 below shows
    // that death takes precedence.
    scene.level->startGame = true;
    Solider* s = scene.FiledSoliders()[0];
    Renderer* body = s->gameObject().GetComponentInChildren<Renderer>();
    manager().RemoveSolider(s);
    Step();
    EXPECT_EQ(body->sharedMaterial(), scene.deadMaterial);
    EXPECT_EQ(s->anim->currentState(), Solider::kDieState);
    EXPECT_NEAR(Heading(*s), 75.0f, 1e-3f);
    // Only the item shown takes the dead look.
    EXPECT_EQ(s->levelItems[0]
                  ->transform()
                  .GetChild(0)
                  .gameObject()
                  .GetComponent<Renderer>()
                  ->sharedMaterial(),
              scene.deadMaterial);
    EXPECT_NE(s->levelItems[1]
                  ->transform()
                  .GetChild(0)
                  .gameObject()
                  .GetComponent<Renderer>()
                  ->sharedMaterial(),
              scene.deadMaterial);
    // Back from the pool it is alive again.
    ObjectPoolManager::Instance(world)->DeSpawn(&s->gameObject());
    ASSERT_EQ(scene.NewSolider(), s);
    EXPECT_EQ(body->sharedMaterial(), scene.aliveMaterial);
}

// The dead look paints the pieces of the item shown; the return to the pool paints every
// piece back, so a soldier handed out again does not wear its last death.
TEST_F(RunTest, EquipmentGetsItsOwnLookBackWhenTheDeadSoldierReturnsToItsPool) {
    Lay(scene, "Lg0=0 1");
    scene.level->startGame = true;
    Solider* s = scene.FiledSoliders()[0];
    s->ChangeItems(s->soliderLevel());  // wears item 1
    auto look = [s](size_t item) {
        return s->levelItems[item]
            ->transform()
            .GetChild(0)
            .gameObject()
            .GetComponent<Renderer>()
            ->sharedMaterial();
    };
    manager().RemoveSolider(s);
    ASSERT_EQ(look(1), scene.deadMaterial);
    StepSeconds(2.1);
    ASSERT_FALSE(s->gameObject().activeSelf()) << "back in its pool";
    for (size_t i = 0; i < s->levelItems.size(); ++i) EXPECT_EQ(look(i), scene.itemMaterial) << i;

    ASSERT_EQ(scene.NewSolider(), s);
    // The hand-out put the level back to 1, so this call shows item 1 again, the very piece that
    // had been painted dead.
    s->ChangeItems(s->soliderLevel());
    EXPECT_TRUE(s->levelItems[1]->activeSelf());
    EXPECT_EQ(look(1), scene.itemMaterial);
}

TEST_F(RunTest, AtTheWinASoldierStopsWhereItMeetsTheWinWallAndNotBefore) {
    Lay(scene, "Lg0=0");
    Solider* s = scene.FiledSoliders()[0];
    GameObject* wall = world.CreateObject("WinWall");
    wall->tag("WinWall");
    wall->transform().position({0.0f, 0.5f, 3.0f});
    // The near face is at 3 - 0.25 = 2.75, so a soldier held at the wall stays short of z 3, while
    // 2.5 seconds at 2 units a second would otherwise carry it 5 units.
    wall->AddComponent<BoxCollider>()->size({20.0f, 4.0f, 0.5f});
    manager().UpdateAllPos();
    StepSeconds(0.3);
    scene.carrier->startMoving(true);
    StepSeconds(2.5);  // carried into the wall before the win: the contact is ignored
    ASSERT_GT(s->transform().position().z, 2.0f) << "it reached the wall";
    EXPECT_EQ(s->transform().parent(), &scene.carrier->transform());
    EXPECT_FALSE(s->rb->isKinematic());

    scene.carrier->startMoving(false);
    // The carrier goes back to its start before the win is flagged, so the soldier is clear of the
    // wall and has to meet it afresh; a flag set while the two still touched would be a different
    // case.
    scene.carrier->Init();
    scene.level->gameSuccess = true;
    StepSeconds(0.1);
    scene.carrier->startMoving(true);
    StepSeconds(2.5);
    EXPECT_EQ(s->transform().parent(), nullptr) << "detached at the wall";
    EXPECT_TRUE(s->rb->isKinematic());
    EXPECT_LT(s->transform().position().z, 3.0f);
}

TEST_F(RunTest, TheWinLinesTheSoldiersUpInTwoColumnsAtTheEndPoint) {
    Lay(scene, "Lg0=0 1 2; Rg0=0 1");
    // The line-up works from allSoliders, not from the buckets, so the test fills the list itself;
    // a soldier's position in it decides its place.
    for (Solider* s : scene.FiledSoliders()) manager().allSoliders.emplace_back(s);
    const glm::vec3 left0 = manager().leftPoints[0]->position();
    const glm::vec3 right0 = manager().rightPoints[0]->position();
    const float h = manager().soliderHeight;
    manager().GoToWinPoint();
    StepSeconds(0.2);
    for (size_t i = 0; i < manager().allSoliders.size(); ++i) {
        const glm::vec3 p = manager().allSoliders[i]->transform().position();
        // Even positions go left and odd ones right, and each pair is one soliderHeight higher: of
        // five soldiers, numbers 0, 2 and 4 stand on the left at 0, 1 and 2 heights, 1 and 3 on
        // the right at 0 and 1.
        EXPECT_NEAR(p.x, (i % 2 == 0 ? left0 : right0).x, 1e-4f) << i;
        EXPECT_NEAR(p.y, left0.y + h * static_cast<float>(i / 2), 1e-4f) << i;
        EXPECT_NEAR(p.z, 100.0f, 1e-4f) << i;
    }
    EXPECT_EQ(Describe(scene), "Lg0=0 1 2; Rg0=0 1") << "the buckets stay as they were";
}

}  // namespace
}  // namespace ss::test
