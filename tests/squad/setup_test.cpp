// Building the squad: the fill alternates sides from the side isTrunOnLeft names, rows fill
// from point 0 outward, soldiers start on their places, and an empty squad is dead at once.
#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "combat/gun_controller.h"
#include "engine/runtime.h"
#include "platform/settings.h"
#include "pool/object_pool_manager.h"
#include "squad_test_util.h"

namespace ss::test {
namespace {

// Lets the manager build its own squad, instead of laying out a formation by hand, and checks the
// result after the first frame. Build only prepares the scene: the manager settles its count as it
// is created but makes the soldiers in the first Step, so a test that subscribes to an event or
// moves the carrier does so between the two. Calling Init later rebuilds from whatever
// createSoliderCount holds at that moment, while the starting side carries over from the previous
// fill. The scene lives in an optional member because the count has to be known before it is
// constructed.
class SetupTest : public WorldFixture {
protected:
    // A scene whose manager builds `count` soldiers before its first frame.
    SquadScene& Build(int count) {
        SquadSceneOptions options;
        options.createSoliderCount = count;
        scene_.emplace(world, options);
        return *scene_;
    }
    std::optional<SquadScene> scene_;
};

TEST_F(SetupTest, TwoSoldiersGoRightThenLeftOnPointZero) {
    SquadScene& scene = Build(2);
    Step();
    EXPECT_EQ(Describe(scene), "Lg0=0; Rg0=0");
    EXPECT_EQ(scene.manager->aliveSolidersCount(), 2);
    EXPECT_EQ(CheckFormation(scene), "");
}

TEST_F(SetupTest, TwelveSoldiersFillFiveAndOneASide) {
    SquadScene& scene = Build(12);
    Step();
    EXPECT_EQ(Describe(scene), "Lg0=0 1 2 3 4; Lg1=0; Rg0=0 1 2 3 4; Rg1=0");
}

TEST_F(SetupTest, AnOddFillStartsTheNextFillOnTheOtherSide) {
    SquadScene& scene = Build(3);
    Step();
    EXPECT_EQ(Describe(scene), "Lg0=0; Rg0=0 1");
    // The sides alternate from the right: R, L, R gave Lg0=0 and Rg0=0 1. Init does not reset the
    // starting side, so the second fill runs L, R, L and the shapes swap.
    scene.manager->Init();
    EXPECT_EQ(Describe(scene), "Lg0=0 1; Rg0=0");
    EXPECT_EQ(CheckFormation(scene), "");
}

TEST_F(SetupTest, AnEmptySquadIsDeadDuringSetUp) {
    SquadScene& scene = Build(0);
    int raised = 0;
    // Subscribed before the first Step, since the event for a squad of nobody is raised during
    // set-up and a later subscriber would miss it.
    scene.manager->onAllSoliderDead.Subscribe([&] { ++raised; });
    Step();
    EXPECT_EQ(Describe(scene), "");
    EXPECT_EQ(scene.manager->horizontalLeftSoliderDict.Count(), 0);
    EXPECT_EQ(raised, 1);
    scene.manager->Init();
    EXPECT_EQ(raised, 2);
}

TEST_F(SetupTest, SoldiersStartOnTheirPlacesAsRiflemenFacingTheSquadHeading) {
    SquadScene& scene = Build(12);
    // Moving the carrier off the origin tells local places from world ones: a soldier placed in
    // world space would be out by 3 in x and 10 in z.
    scene.carrier->transform().position({3.0f, 0.0f, 10.0f});
    Step();
    const float intervalZ = scene.manager->intervalZ;
    for (SquadSide side : {SquadSide::Left, SquadSide::Right}) {
        scene.Dict(side, Bucket::Ground).ForEach([&](int row, const SoliderList& list) {
            for (const Ref<Solider>& s : list) {
                // Rows stand one behind the other, intervalZ apart: with 12 soldiers row 1 has one
                // a side, expected one interval behind point 0.
                const glm::vec3 expected = scene.Point(side, s->index) -
                                           glm::vec3(0, 0, intervalZ * static_cast<float>(row));
                const glm::vec3 local = s->transform().localPosition();
                EXPECT_NEAR(local.x, expected.x, 1e-4f);
                EXPECT_NEAR(local.z, expected.z, 1e-4f);
                EXPECT_EQ(s->transform().parent(), &scene.carrier->transform());
                EXPECT_NEAR(s->transform().localScale().x, 2.5f, 1e-6f);
                EXPECT_EQ(s->gun->type, GunController::WeaponType::rifle);
                EXPECT_FLOAT_EQ(s->gun->fireRate, 0.4f);
                EXPECT_FLOAT_EQ(s->gun->fireDistance, 0.3f);
                EXPECT_FALSE(s->isDead);
            }
        });
    }
}

TEST_F(SetupTest, FirstLaunchStoresTwoSoldiers) {
    RuntimeOptions runtime;
    // Settings kept in memory start without the key, which is what makes this a first launch, and
    // leave the machine's stored values alone.
    runtime.inMemorySettings = true;
    InstallServices(world, runtime);
    ASSERT_FALSE(world.Service<Settings>().HasKey("SoliderCount"));
    GameObject* object = world.CreateObject("SolidersManager");
    SolidersManager* manager = object->AddComponent<SolidersManager>();
    EXPECT_EQ(manager->createSoliderCount, 2);
    EXPECT_EQ(world.Service<Settings>().GetInt("SoliderCount"), 2);
}

struct StoredCount {
    int stored;
    int used;
    const char* warning;  // "" for none
};

class StoredCountTest : public SetupTest, public ::testing::WithParamInterface<StoredCount> {};

// Within 0 and the pool's cap a stored count is taken as it is; beyond, the squad the game
// can make is the squad it counts, so its last death still ends the level.
TEST_P(StoredCountTest, IsTakenWithinItsRangeAndAtTheNearestBoundOutsideIt) {
    SquadScene& scene = Build(GetParam().stored);
    // The bound is applied when the manager is created, before any soldier is made: -5 becomes 0
    // and 1000000 becomes 2000.
    EXPECT_EQ(scene.manager->createSoliderCount, GetParam().used);
    Step();
    EXPECT_EQ(scene.manager->aliveSolidersCount(), GetParam().used);
    EXPECT_EQ(static_cast<int>(scene.LivingSoliders().size()), GetParam().used);
    // At exactly 2000 the pool has not refused anything, so the error log must stay empty.
    EXPECT_TRUE(logs.Lines(LogLevel::Error).empty());
    const auto warnings = logs.Lines(LogLevel::Warning);
    if (GetParam().warning[0] == '\0') {
        EXPECT_TRUE(warnings.empty());
    } else {
        EXPECT_EQ(warnings, std::vector<std::string>{GetParam().warning});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, StoredCountTest,
    ::testing::Values(StoredCount{0, 0, ""}, StoredCount{7, 7, ""},
                      StoredCount{-5, 0,
                                  "Stored \"SoliderCount\" holds -5, outside 0 to 2000; 0 is "
                                  "used instead"},
                      StoredCount{1000000, 2000,
                                  "Stored \"SoliderCount\" holds 1000000, outside 0 to 2000; "
                                  "2000 is used instead"}));

TEST_F(SetupTest, AnAbsurdCountStopsTheFillAtTheFirstRefusalWithOneLine) {
    // Far beyond the pool's cap of 2000 clones: the fill must end, not ask again forever.
    SquadScene& scene = Build(2);
    Step();
    logs.Clear();
    // Written straight to the field after creation, so the range check on the stored value no
    // longer applies and the fill itself has to stop.
    scene.manager->createSoliderCount = 2147483647;
    scene.manager->Init();
    EXPECT_EQ(scene.LivingSoliders().size(), 2000u);
    EXPECT_EQ(scene.manager->CheckLeftGroundCount() + scene.manager->CheckRightGroundCount(), 2000);
    const auto errors = logs.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u) << "the pool's refusal and the squad's line, once each";
    EXPECT_EQ(errors[0], "已经超过该池的最大对象数");
    EXPECT_EQ(
        errors[1],
        "SolidersManager: no soldier 2001 of 2147483647 could be made; the squad starts with 2000");
}

TEST_F(SetupTest, InitTakesBackEveryPooledCloneBeforeRebuilding) {
    SquadScene& scene = Build(4);
    Step();
    const std::vector<Solider*> before = scene.LivingSoliders();
    GameObject* bulletRoot = world.CreateTemplate("Bullet");
    (void)bulletRoot;
    Transform* bullet = ObjectPoolManager::Instance(world)->Spawn(
        world.FindTemplate("Bullet"), glm::vec3(1.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), -1.0f);
    ASSERT_NE(bullet, nullptr);
    scene.manager->Init();
    EXPECT_FALSE(bullet->gameObject().activeSelf()) << "bullets go back too";
    EXPECT_EQ(scene.LivingSoliders().size(), 4u);
    EXPECT_EQ(CheckFormation(scene), "");
    // The pool hands the same soldiers out again, freshly reset.
    for (Solider* s : scene.LivingSoliders()) {
        // Finding the same pointers as before means that the clones were reused; had Init not
        // returned them, the pool would have had to make new ones.
        EXPECT_NE(std::find(before.begin(), before.end(), s), before.end());
        EXPECT_EQ(s->soliderLevel(), 1);
    }
}

TEST_F(SetupTest, InitRebuildsFromTheCurrentCountAndClearsTheWinList) {
    SquadScene& scene = Build(4);
    Step();
    // A leftover entry in the win list, which Init must drop because the soldiers it names go back
    // to the pool.
    scene.manager->allSoliders.emplace_back(scene.LivingSoliders().front());
    scene.manager->createSoliderCount = 6;
    scene.manager->Init();
    EXPECT_TRUE(scene.manager->allSoliders.empty());
    EXPECT_EQ(scene.manager->aliveSolidersCount(), 6);
    EXPECT_EQ(Describe(scene), "Lg0=0 1 2; Rg0=0 1 2");
}

}  // namespace
}  // namespace ss::test
