// Level flow: the first launch, the map of each level, the win sequence with its camera
// moves and timings, the loss, and the restart with its start-screen delays.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "combat/buff.h"
#include "level/level_checks.h"
#include "level_scene.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "squad/solider.h"
#include "squad/soliders_parent.h"

namespace ss {
namespace {

using test::LevelFixture;
using test::LevelSceneOptions;

// An empty subclass gives the plain tests a suite name of their own, while the parameterised
// suites below derive from LevelFixture separately.
class LevelFlowTest : public LevelFixture {};

TEST_F(LevelFlowTest, FirstLaunchSeedsTheLevelAndShowsMapZero) {
    ASSERT_FALSE(settings.HasKey("Level"));
    Launch();
    // Presence is asserted as well as the value, because a level of 0 could also come from a
    // reader's default without anything being written.
    EXPECT_TRUE(settings.HasKey("Level"));
    EXPECT_EQ(settings.GetInt("Level", -1), 0);
    EXPECT_EQ(level->level, 0);
    EXPECT_EQ(ActiveMap(), 0);
    for (const Text* label : levelLabels) EXPECT_EQ(label->text(), "Level 1");
}

struct LabelCase {
    int stored;
    const char* label;
};

class LevelLabelTest : public LevelFixture, public ::testing::WithParamInterface<LabelCase> {};

// Three maps leave a cycle of two, since the last is excluded. Both stored levels, 5 and 999999,
// are odd and so land on map 1, which is why the map index is not part of the case.
TEST_P(LevelLabelTest, TheLevelLabelsShowTheLevelPlusOne) {
    settings.SetInt("Level", GetParam().stored);
    Launch({.mapCount = 3});
    EXPECT_EQ(ActiveMap(), 1);
    for (const Text* label : levelLabels) EXPECT_EQ(label->text(), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(StoredLevels, LevelLabelTest,
                         ::testing::Values(LabelCase{5, "Level 6"},
                                           LabelCase{LevelManager::kMaxStoredLevel - 1,
                                                     "Level 1000000"}));

TEST_F(LevelFlowTest, LevelsCycleThroughEveryMapButTheLast) {
    Launch({.mapCount = 5});
    // Five maps give a cycle of four: level 3 shows map 3, level 4 wraps to map 0, and map 4 never
    // appears.
    const int expected[] = {0, 1, 2, 3, 0, 1};
    for (int stored = 0; stored < 6; ++stored) {
        SCOPED_TRACE("level " + std::to_string(stored));
        settings.SetInt("Level", stored);
        // Calling this directly re-reads the stored level, so one launched scene can serve all six
        // values.
        level->SetLevelData();
        EXPECT_EQ(level->level, stored);
        EXPECT_EQ(ActiveMap(), expected[stored]);
    }
}

struct AbsurdLevel {
    const char* name;
    // Storing goes through a function because a case may write a different type, as the text case
    // does, and not just another number.
    std::function<void(Settings&)> store;
    int used;
    int map;
    const char* warning;
};

// With five maps the cycle is four long, so the clamped 1000000 falls on map 0, as 0 does. The
// text case holds a digit but is still not read as 3.
const AbsurdLevel kAbsurdLevels[] = {
    {"negative", [](Settings& s) { s.SetInt("Level", -1); }, 0, 0,
     "Stored \"Level\" holds -1, outside 0 to 1000000; 0 is used instead"},
    {"largest", [](Settings& s) { s.SetInt("Level", 2147483647); }, 1000000, 0,
     "Stored \"Level\" holds 2147483647, outside 0 to 1000000; 1000000 is used instead"},
    {"text", [](Settings& s) { s.SetString("Level", "3"); }, 0, 0,
     "Stored \"Level\" holds no whole number; 0 is used instead"},
};

class AbsurdStoredLevelTest : public LevelFixture,
                              public ::testing::WithParamInterface<AbsurdLevel> {};

// A level the game never writes would give a negative map or overflow the next-level step.
TEST_P(AbsurdStoredLevelTest, IsUsedAtTheNearestSaneValueWithOneWarningAndPlaysOn) {
    GetParam().store(settings);
    Launch({.mapCount = 5});
    EXPECT_EQ(level->level, GetParam().used);
    EXPECT_EQ(ActiveMap(), GetParam().map);
    // The whole list is compared, so a second warning for the same bad value would fail too.
    EXPECT_EQ(logs.Lines(LogLevel::Warning), std::vector<std::string>{GetParam().warning});
    Win();
    // The win sequence ends about 3.5 s in, so 3.6 s is enough to reach the win screen. The 2 s
    // after NextLevel then outlast the 1.5 s delay that follows a win.
    StepSeconds(3.6);
    ui->NextLevel();
    StepSeconds(2.0);
    // The largest case expects 1000001 here: the stored value is limited when it is read at
    // launch, but the step to the next level is not.
    EXPECT_EQ(level->level, GetParam().used + 1) << "the next level follows on";
    EXPECT_EQ(settings.GetInt("Level", -1), GetParam().used + 1);
}

INSTANTIATE_TEST_SUITE_P(StoredLevels, AbsurdStoredLevelTest, ::testing::ValuesIn(kAbsurdLevels),
                         [](const auto& p) { return std::string(p.param.name); });

// Each map has its own win camera, end point and buff, so references left over from map 0 would
// fail these checks. The camera's position is noted at load because Restart puts the camera back
// there.
TEST_F(LevelFlowTest, LoadingAMapFindsItsWinCameraEndPointAndBuffsOnly) {
    Launch({.mapCount = 3});
    level->LoadMap(1);
    EXPECT_EQ(ActiveMap(), 1);
    EXPECT_EQ(level->winCam.Get(), winCams[1]);
    EXPECT_EQ(level->wincamPos, glm::vec3(1, 10, -20));
    ASSERT_TRUE(level->endPoint);
    EXPECT_EQ(level->endPoint.Get(), maps[1]->transform().Find("EndPoint"));
    ASSERT_EQ(level->allBuffs.size(), 1u);
    EXPECT_TRUE(level->allBuffs[0]->gameObject().transform().IsChildOf(maps[1]->transform()));
    EXPECT_TRUE(mainCam->activeSelf());
}

TEST_F(LevelFlowTest, AMapIndexOutsideTheListChangesNothing) {
    Launch({.mapCount = 3});
    // Messages from the launch are dropped, so the two errors counted below belong to the two bad
    // indexes: 3, one past the end, and -1.
    logs.Clear();
    level->LoadMap(3);
    level->LoadMap(-1);
    EXPECT_EQ(ActiveMap(), 0);
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 2u);
}

TEST_F(LevelFlowTest, FewerThanTwoMapsShowNoMapAndSaySo) {
    for (int count : {0, 1}) {
        SCOPED_TRACE(std::to_string(count) + " maps");
        // The cycle length is the map count minus one, which is 0 for one map and negative for
        // none. No map can be chosen from that, so the result is -1.
        EXPECT_EQ(LevelManager::MapIndexOf(4, count), -1);
    }
    // Build leaves the first frame to the test, so the only map can be hidden beforehand. If the
    // flow showed it anyway, ActiveMap would no longer be -1.
    Build({.mapCount = 1});
    maps[0]->SetActive(false);
    Step();
    EXPECT_EQ(ActiveMap(), -1);
    const std::vector<std::string> errors = logs.Lines(LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("at least two"), std::string::npos) << errors.front();
}

// Each step breaks the scene in another way and no frame is run in between, so the check has to
// work on a scene that is built but not started. An empty text means the scene is accepted.
TEST_F(LevelFlowTest, TheLoadCheckRefusesScenesTheLevelFlowCannotPlay) {
    Build({.mapCount = 2});
    EXPECT_EQ(CheckLevelMaps(world).what, "");

    world.DestroyImmediate(&maps[1]->transform().Find("EndPoint")->gameObject());
    EXPECT_EQ(
        CheckLevelMaps(world).what,
        "LevelManager on \"/Level\": \"maps\"[1] (\"Map1\") has no object tagged \"EndPoint\"");

    // Shrinking the list also drops the map that just lost its end point, so the complaint left is
    // the count.
    level->maps.resize(1);
    EXPECT_EQ(CheckLevelMaps(world).what,
              "LevelManager on \"/Level\": \"maps\" lists 1 level map(s); at least two are needed, "
              "because levels cycle through every map but the last");

    // The list is back to two entries, so the count passes and the empty second entry is what gets
    // reported.
    level->maps = {Ref<GameObject>(maps[0]), Ref<GameObject>()};
    EXPECT_EQ(CheckLevelMaps(world).what, "LevelManager on \"/Level\": \"maps\"[1] is not set");
}

TEST_F(LevelFlowTest, TheCheckSeesSleepingScenes) {
    Build({.mapCount = 1});
    // The single map is already a fault. With the manager's object inactive, a check that looked
    // only at active objects would miss it and return an empty text.
    level->gameObject().SetActive(false);
    EXPECT_NE(CheckLevelMaps(world).what, "");
}

// ---- the win ---------------------------------------------------------------------------

TEST_F(LevelFlowTest, AWinStopsTheRunAndGathersTheSoldiersUnderTheCarrier) {
    Launch({.soliderCount = 7});
    // The running state is set by hand, so that the win has a started game, a moving carrier and a
    // visible slider to switch off.
    level->startGame = true;
    carrier->startMoving(true);
    ui->SliderCanvas->SetActive(true);
    std::vector<Rigidbody*> bodies;
    for (Transform* child : carrier->transform().children()) {
        if (Solider* solider = child->gameObject().GetComponent<Solider>()) {
            Rigidbody* body = child->gameObject().AddComponent<Rigidbody>();
            // Without gravity nothing but the win should change the velocity set here. The body is
            // also assigned to the soldier by hand, which is how the win can reach it.
            body->useGravity(false);
            body->velocity({1, 0, 5});
            solider->rb = body;
            bodies.push_back(body);
        }
    }

    Win();
    for (const Rigidbody* body : bodies) EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
    EXPECT_FALSE(level->startGame);
    EXPECT_FALSE(carrier->startMoving());
    EXPECT_FALSE(ui->SliderCanvas->activeSelf());
    EXPECT_FALSE(mainCam->activeSelf()) << "the win camera takes over";
    ASSERT_EQ(squad->allSoliders.size(), 7u);
    // Children 0 and 1 of the carrier are the point holders, so soldier 0 must be child 2 and
    // soldier 6 child 8.
    for (size_t i = 0; i < squad->allSoliders.size(); ++i) {
        EXPECT_EQ(&squad->allSoliders[i]->transform(), &carrier->transform().GetChild(i + 2))
            << "child order, after the two point holders";
    }
}

struct RewardCase {
    int soliders;
    const char* reward;
};

class WinRewardTest : public LevelFixture, public ::testing::WithParamInterface<RewardCase> {};

// The halving is done in whole numbers before multiplying: 7 soldiers give 3 and so 300, while a
// single one gives 0 and not 50.
TEST_P(WinRewardTest, IsHalfTheSquadRoundedDownTimesAHundred) {
    Launch({.soliderCount = GetParam().soliders});
    Win();
    EXPECT_EQ(winMoney->text(), GetParam().reward);
}

INSTANTIATE_TEST_SUITE_P(SquadSizes, WinRewardTest,
                         ::testing::Values(RewardCase{7, "300"}, RewardCase{1, "0"},
                                           RewardCase{2, "100"}),
                         [](const auto& test) {
                             // Googletest needs suffixes that are unique and made of letters,
                             // digits or underscores, so the squad size is joined to a word.
                             return std::to_string(test.param.soliders) + "Soliders";
                         });

TEST_F(LevelFlowTest, TheFirstSoldierInTheEndPointWinsAndLaterContactsChangeNothing) {
    Launch({.mapCount = 3, .soliderCount = 4});
    level->startGame = true;
    EnterEndPoint(0, "Untagged");
    EXPECT_FALSE(level->gameSuccess) << "only soldiers win";
    EXPECT_TRUE(level->startGame);

    EnterEndPoint(0);
    EXPECT_TRUE(level->gameSuccess);
    EXPECT_FALSE(level->startGame);
    ASSERT_EQ(squad->allSoliders.size(), 4u);

    // A second run of the win that gathered the soldiers again would make the list longer than
    // four.
    EnterEndPoint(0);
    EXPECT_EQ(squad->allSoliders.size(), 4u) << "the win runs once";
}

TEST_F(LevelFlowTest, TheRunningSquadReachingTheEndPointWinsOnce) {
    Build({.mapCount = 3, .soliderCount = 3});
    carrier->transform().position({0, 0, 97});  // a few metres before map 0's end point
    Step();
    level->startGame = true;
    carrier->startMoving(true);
    // The loop is capped at 240 frames, so a squad that never arrives fails the assertion after it
    // instead of hanging the test.
    for (int frame = 0; frame < 240 && !level->gameSuccess; ++frame) Step();
    ASSERT_TRUE(level->gameSuccess)
        << "the carrier reached z " << carrier->transform().position().z;
    EXPECT_FALSE(carrier->startMoving());
    EXPECT_EQ(squad->allSoliders.size(), 3u) << "every soldier's entry after the first is ignored";
    // The extra half second gives the soldiers behind the first time to enter the end point as
    // well.
    StepSeconds(0.5);
    EXPECT_EQ(squad->allSoliders.size(), 3u);
}

// The two waits, 3.45 s and then 3.55 s in total, bracket the end of the carry. Before it the
// carrier is still short of its 35 units towards negative z; after it the carrier has arrived and
// the screen is up.
TEST_F(LevelFlowTest, TheWinScreenComesWithTheEndOfTheCarryNotBefore) {
    Launch();
    const float startZ = carrier->transform().localPosition().z;
    Win();
    StepSeconds(3.45);
    EXPECT_FALSE(ui->WinCanvas->activeSelf());
    EXPECT_GT(carrier->transform().localPosition().z, startZ - 35.0f);
    StepSeconds(0.1);
    EXPECT_TRUE(ui->WinCanvas->activeSelf());
    EXPECT_NEAR(carrier->transform().localPosition().z, startZ - 35.0f, 1e-3f);
}

struct CameraCase {
    int soliders;
    glm::vec3 move;
};

class WinCameraTest : public LevelFixture, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(WinCameraTest, BacksOffBySquadSize) {
    const CameraCase& c = GetParam();
    Launch({.mapCount = 3, .soliderCount = c.soliders});
    // The camera's own starting position is subtracted, so the cases hold offsets and do not
    // depend on where the map places it.
    const glm::vec3 before = winCams[0]->transform().localPosition();
    Win();
    StepSeconds(3.6);
    const glm::vec3 moved = winCams[0]->transform().localPosition() - before;
    EXPECT_NEAR(moved.x, c.move.x, 1e-3f);
    EXPECT_NEAR(moved.y, c.move.y, 1e-3f);
    EXPECT_NEAR(moved.z, c.move.z, 1e-3f);
}

// The sizes sit on both sides of each step: 11 is the last with 5 units back, 12 to 17 give 10,
// and 18 gives 15 together with a rise of 4.
INSTANTIATE_TEST_SUITE_P(SquadSizes, WinCameraTest,
                         ::testing::Values(CameraCase{11, {0, 0, -5}}, CameraCase{12, {0, 0, -10}},
                                           CameraCase{17, {0, 0, -10}},
                                           CameraCase{18, {0, 4, -15}}),
                         [](const auto& test) {
                             return std::to_string(test.param.soliders) + "Soliders";
                         });

// ---- the loss and the restart ----------------------------------------------------------

TEST_F(LevelFlowTest, TheLastSoldierDyingStopsTheRun) {
    Launch();
    level->startGame = true;
    carrier->startMoving(true);
    ui->SliderCanvas->SetActive(true);
    // Setting the count to zero is itself the signal for the loss; no soldier object has to be
    // destroyed for the run to stop.
    squad->aliveSolidersCount(0);
    EXPECT_FALSE(level->startGame);
    EXPECT_FALSE(carrier->startMoving());
    EXPECT_FALSE(ui->SliderCanvas->activeSelf());
    EXPECT_FALSE(level->gameFail) << "nothing sets it";
}

TEST_F(LevelFlowTest, AfterALossTheStartScreenReturnsOnTheNextFrame) {
    Launch();
    ui->StartCanvas->SetActive(false);
    ui->UpgradeCanvas->SetActive(false);
    ui->FailCanvas->SetActive(true);
    // The fail screen closes within the call, but the start screen has to wait for a frame. The
    // checks on either side of Step tell the two apart.
    level->Restart();
    EXPECT_FALSE(ui->FailCanvas->activeSelf());
    EXPECT_FALSE(ui->StartCanvas->activeSelf());
    Step();
    EXPECT_TRUE(ui->StartCanvas->activeSelf());
    EXPECT_TRUE(ui->UpgradeCanvas->activeSelf());
}

TEST_F(LevelFlowTest, AfterAWinTheStartScreenReturnsOneAndAHalfSecondsAfterTheRestart) {
    Launch();
    ui->StartCanvas->SetActive(false);
    ui->UpgradeCanvas->SetActive(false);
    Win();
    // Four seconds outlast the whole win sequence, so the delay measured below starts from the
    // restart alone.
    StepSeconds(4.0);
    level->Restart();
    // Both flags are already cleared here, yet the longer delay of a win still applies. Restart
    // must therefore take the win into account before it resets them.
    EXPECT_FALSE(level->gameSuccess);
    EXPECT_FALSE(level->gameFail);
    // Waits of 1.45 s and then 1.55 s in total bracket the delay of one and a half seconds.
    StepSeconds(1.45);
    EXPECT_FALSE(ui->StartCanvas->activeSelf());
    StepSeconds(0.1);
    EXPECT_TRUE(ui->StartCanvas->activeSelf());
    EXPECT_TRUE(ui->UpgradeCanvas->activeSelf());
}

TEST_F(LevelFlowTest, RestartPutsTheCarrierAndTheWinCameraBackWhereTheMapFoundThem) {
    // Eighteen soldiers cause the largest camera move, in both y and z, so a restore that missed
    // one axis would show.
    Launch({.soliderCount = 18});
    const glm::vec3 carrierStart = carrier->transform().localPosition();
    // The second round catches an offset that builds up, such as a start position noted again
    // after the camera or carrier has moved.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE("win " + std::to_string(attempt));
        Win();
        StepSeconds(4.0);
        // This guards the check after Restart: had the camera never moved, finding it at its start
        // would prove nothing.
        EXPECT_NE(winCams[0]->transform().localPosition(), level->wincamPos);
        level->Restart();
        EXPECT_EQ(winCams[0]->transform().localPosition(), glm::vec3(0, 10, -20));
        EXPECT_EQ(carrier->transform().localPosition(), carrierStart);
        EXPECT_TRUE(mainCam->activeSelf());
        EXPECT_TRUE(squad->allSoliders.empty()) << "the squad is rebuilt";
    }
}

// Where every soldier under the carrier stands, in the carrier's space, in a fixed order.
std::vector<glm::vec3> SquadPlaces(const SolidersParent& carrier) {
    std::vector<glm::vec3> places;
    for (const Transform* child : carrier.transform().children()) {
        // The carrier also has children that are not soldiers, such as the point holders, and
        // those are skipped.
        if (child->gameObject().GetComponent<Solider>() != nullptr)
            places.push_back(child->localPosition());
    }
    // A rebuilt squad may list its soldiers in another child order, so places are sorted by x,
    // then y, then z before two squads are compared. A glm vector has no less-than of its own,
    // hence the tuples.
    std::sort(places.begin(), places.end(), [](glm::vec3 a, glm::vec3 b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    return places;
}

class RestartDuringTheWinTest : public LevelFixture,
                                public ::testing::WithParamInterface<double> {};

TEST_P(RestartDuringTheWinTest, LeavesNoCarryCameraMoveOrWinScreenToTheNewAttempt) {
    // Before the carry has begun (its routine still waiting) and while it is under way.
    Launch({.soliderCount = 18});
    // The carrier's start and the soldiers' places are taken before the win, because the win moves
    // both.
    const glm::vec3 carrierStart = carrier->transform().localPosition();
    const std::vector<glm::vec3> startPlaces = SquadPlaces(*carrier);
    Win();
    StepSeconds(GetParam());
    level->Restart();
    // Four seconds are longer than the full win sequence, so a routine, camera move or screen left
    // over from the old attempt would have shown itself by now.
    StepSeconds(4.0);
    EXPECT_EQ(carrier->transform().localPosition(), carrierStart);
    EXPECT_EQ(winCams[0]->transform().localPosition(), level->wincamPos);
    EXPECT_FALSE(ui->WinCanvas->activeSelf());
    EXPECT_TRUE(mainCam->activeSelf());
    EXPECT_EQ(SquadPlaces(*carrier), startPlaces) << "no soldier is lined up for the old win";
}

INSTANTIATE_TEST_SUITE_P(SecondsAfterTheWin, RestartDuringTheWinTest, ::testing::Values(0.1, 1.0),
                         [](const auto& test) {
                             // The parameter is a decimal number, and its point is not allowed in
                             // a test name, so each delay is given a word instead.
                             return test.param < 0.5 ? std::string("BeforeTheCarry")
                                                     : std::string("DuringTheCarry");
                         });

TEST_F(LevelFlowTest, ARestartJustAfterADragStepRebuildsTheSquadWhereItStartedAndKeepsIt) {
    Launch({.soliderCount = 10});
    const std::vector<glm::vec3> startPlaces = SquadPlaces(*carrier);
    // The game is started through a real tap, so the drag that follows takes the same input path
    // as in play.
    Tap(kTapArea);
    ASSERT_TRUE(level->startGame);
    // One step to the right: the ground moves, the stacks' refresh 0.1 s later, the slider's
    // move along; all still under way at the restart.
    float x = 300.0f;
    world.input().QueuePointerDown({x, 1000.0f});
    Step();
    // The pointer moves ten units a frame until the first soldiers have shifted. The limit of 400
    // ends the loop after at most ten moves if the drag has no effect.
    while (squad->CheckMidTopCount() == 0 && x < 400.0f) {
        world.input().QueuePointerMove({x += 10.0f, 1000.0f});
        Step();
    }
    // Without a drag step in progress, the checks after the restart would pass for no reason.
    ASSERT_GT(squad->CheckMidTopCount(), 0);
    world.input().QueuePointerUp({x, 1000.0f});
    // The loss and the restart follow with no frame between them, so the moves begun by the drag
    // have had no chance to finish.
    level->GameFail();
    level->Restart();
    int sliderMoves = 0;
    // Subscribing after Restart leaves out slider changes made by the drag or by the reset itself.
    // What is counted is movement still arriving during the new attempt.
    ui->slider->onValueChanged.Subscribe([&sliderMoves](float) { ++sliderMoves; });
    // Half a second covers the stacks' refresh, which was due 0.1 s after the drag step, so a
    // refresh that was not cancelled would disturb the places compared below.
    StepSeconds(0.5);
    EXPECT_EQ(squad->CheckMidTopCount(), 0);
    EXPECT_EQ(SquadPlaces(*carrier), startPlaces)
        << "the drag step's moves end with the attempt they belong to";
    EXPECT_EQ(sliderMoves, 0);
}

TEST_F(LevelFlowTest, RestartKeepsTheShownMap) {
    // Level 2 of five maps shows map 2. A value other than 0 is needed, since a restart that fell
    // back to the first map would otherwise go unnoticed.
    settings.SetInt("Level", 2);
    Launch({.mapCount = 5});
    level->Restart();
    EXPECT_EQ(ActiveMap(), 2);
}

}  // namespace
}  // namespace ss
