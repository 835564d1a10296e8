// Obstacles: the soldiers they kill and the fall of a disposable one, the restart that
// stands them up even mid-fall, and the registry of the shown map.
#include <cmath>

#include <gtest/gtest.h>

#include "combat/obs.h"
#include "combat/obs_manager.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "squad_scene.h"
#include "world_fixture.h"

namespace ss::test {
namespace {

// Each test runs against a full squad scene that has had one frame before the test body starts. An
// obstacle is built by MakeObs, knocked down by a soldier or directly with BreakedUp, and judged
// by Standing, which reads its collider and its rotation. Time passes only in the Step and
// StepSeconds calls, so a fall can be caught halfway or left to finish before Init or InitAllObs
// is tried.
class ObsTest : public WorldFixture {
protected:
    ObsTest() : scene(world, Options()) { Step(); }

    static SquadSceneOptions Options() {
        SquadSceneOptions options;
        options.withLevelAndHud = true;
        return options;
    }

    // The position is local to the map when one is given. The object starts inactive and is
    // activated last, so the obstacle comes alive with its layer, collider and type already set.
    Obs* MakeObs(const std::string& name, glm::vec3 position, Obs::Type type,
                 Transform* map = nullptr) {
        GameObject* object = world.CreateObject(name, map, false);
        object->transform().localPosition(position);
        object->layer(11);
        object->AddComponent<BoxCollider>()->size({2.0f, 2.0f, 0.4f});
        Obs* obs = object->AddComponent<Obs>();
        obs->ObsType = type;
        object->SetActive(true);
        return obs;
    }

    // Both the collider and the pose must be back. A rotation q and its negative are the same
    // turn, hence the absolute value; the dot product is the cosine of half the angle between
    // them, so the limit allows about 0.16 degrees.
    static bool Standing(const Obs& obs) {
        return obs.GetComponent<Collider>()->enabled() &&
               std::abs(glm::dot(obs.transform().localRotation(), obs.localRotation)) >
                   1.0f - 1e-6f;
    }

    SquadScene scene;
};

TEST_F(ObsTest, APerpetualObstacleKillsEverySoliderAndADisposableOneOnlyTheFirst) {
    struct Case {
        Obs::Type type;
        int aliveAfter;
        bool standingAfter;
    };
    // Both cases share one scene, so the end of each pass must undo what the pass did.
    for (const Case c :
         {Case{Obs::Type::Perpetual, 0, true}, Case{Obs::Type::Disposable, 4, false}}) {
        // Five soldiers in a column, 1.5 apart, run into the obstacle 2 units ahead.
        for (int row = 0; row < 5; ++row) scene.Ground(SquadSide::Left, row, {0});
        scene.manager->UpdateAllPos();
        StepSeconds(0.3);
        // The x comes from the column's own starting point, so the soldiers meet the obstacle
        // head-on.
        Obs* obs = MakeObs("Obs", {scene.Point(SquadSide::Left, 0).x, 0.5f, 2.0f}, c.type);
        Step();
        scene.carrier->startMoving(true);
        // The column is 4 * 1.5 = 6 units long, so the last soldier has about 8 units to cover in
        // this time.
        StepSeconds(6.0);
        EXPECT_EQ(scene.manager->aliveSolidersCount(), c.aliveAfter) << static_cast<int>(c.type);
        EXPECT_EQ(Standing(*obs), c.standingAfter) << static_cast<int>(c.type);
        EXPECT_TRUE(logs.Lines(LogLevel::Warning).empty()) << "every soldier dies once";

        // Standing again for the next case, with a squad back where it started.
        scene.carrier->startMoving(false);
        scene.carrier->Init();
        world.Destroy(&obs->gameObject());
        scene.manager->Init();
        Step();
    }
}

TEST_F(ObsTest, InitStandsAnObstacleUpEvenWhileItIsStillFalling) {
    Obs* obs = MakeObs("Crate", {1.0f, 0.0f, 5.0f}, Obs::Type::Disposable);
    obs->transform().localEulerAngles({0.0f, 30.0f, 0.0f});
    // The turn was made after activation, so the upright pose is set by hand; Standing compares
    // against it. The 30 degrees also tell a real restore from a plain reset to no rotation.
    obs->localRotation = obs->transform().localRotation();
    obs->BreakedUp();
    StepSeconds(0.1);
    ASSERT_FALSE(Standing(*obs));
    // Moved away from its place so that Init has a position to restore: z must go from 9 back to
    // the 5 it was created at.
    obs->transform().localPosition({1.0f, 0.0f, 9.0f});
    obs->Init();
    EXPECT_TRUE(Standing(*obs));
    EXPECT_EQ(obs->transform().localPosition(), glm::vec3(1.0f, 0.0f, 5.0f));
    StepSeconds(0.3);
    EXPECT_TRUE(Standing(*obs)) << "the fall was stopped, not left to finish";
}

TEST_F(ObsTest, TheRegistryListsTheShownMapsObstaclesAndStandsThemUp) {
    GameObject* mapA = world.CreateObject("MapA");
    GameObject* mapB = world.CreateObject("MapB");
    Obs* a0 = MakeObs("A0", {0.0f, 0.0f, 3.0f}, Obs::Type::Disposable, &mapA->transform());
    Obs* a1 = MakeObs("A1", {0.0f, 0.0f, 6.0f}, Obs::Type::Disposable, &mapA->transform());
    Obs* b0 = MakeObs("B0", {0.0f, 0.0f, 3.0f}, Obs::Type::Disposable, &mapB->transform());
    // Hidden before the registry has its first frame, so b0 exists by then but must be left out.
    mapB->SetActive(false);
    ObsManager* registry = world.CreateObject("ObsManager")->AddComponent<ObsManager>();
    EXPECT_EQ(ObsManager::instance(world), registry);
    Step();  // its first frame collects
    ASSERT_EQ(registry->allObs.size(), 2u);
    EXPECT_EQ(registry->allObs[0], a0);
    EXPECT_EQ(registry->allObs[1], a1);

    // b0 is knocked down too, so that it still lies there after InitAllObs shows the registry did
    // not touch it.
    for (Obs* obs : {a0, a1, b0}) obs->BreakedUp();
    StepSeconds(0.3);
    registry->InitAllObs();
    EXPECT_TRUE(Standing(*a0));
    EXPECT_TRUE(Standing(*a1));
    EXPECT_FALSE(Standing(*b0)) << "an obstacle of a hidden map is not collected";

    mapA->SetActive(false);
    mapB->SetActive(true);
    registry->UpdateObs();
    // One entry, not three: the refresh replaces the old list instead of adding to it.
    ASSERT_EQ(registry->allObs.size(), 1u);
    EXPECT_EQ(registry->allObs[0], b0);
}

}  // namespace
}  // namespace ss::test
