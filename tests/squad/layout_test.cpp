// The formation layout: where each bucket puts its soldiers under the carrier, how long
// the moves take, and the stacks' refresh 0.1 s after the ground's.
#include <gtest/gtest.h>

#include "engine/routine_scheduler.h"
#include "platform/tween.h"
#include "squad_test_util.h"

namespace ss::test {
namespace {

using Layout = SquadTest;

// Each axis is compared on its own, so the tolerance is per axis, not a distance, and a failure
// still reports the remaining axes.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(Layout, GroundSoldiersReachTheirPointsInRowDepthInOneTenthOfASecond) {
    // Row 0 is laid empty so that the three soldiers sit in row 1. Their targets are then one
    // intervalZ behind the points, which row 0 alone could not show.
    Lay(scene, "Lg0=; Lg1=0 1 2");
    const float intervalZ = manager().intervalZ;
    manager().UpdateHorizontalPos();
    StepSeconds(0.05);
    const std::vector<Solider*> row = scene.FiledSoliders();
    const glm::vec3 target2 = scene.Point(SquadSide::Left, 2) - glm::vec3(0, 0, intervalZ);
    // Half of the 0.1 s has passed, so a soldier already at its target would mean that the move
    // was instant or too short.
    EXPECT_GT(glm::length(row[2]->transform().localPosition() - target2), 0.01f)
        << "still on its way";
    StepSeconds(0.05);
    for (int k = 0; k < 3; ++k) {
        ExpectNear(row[static_cast<size_t>(k)]->transform().localPosition(),
                   scene.Point(SquadSide::Left, k) - glm::vec3(0, 0, intervalZ), 1e-5f,
                   "point " + std::to_string(k));
    }
}

TEST_F(Layout, AMiddleStackStandsOnTheRowsFirstSoldierWhereverItIsThen) {
    Lay(scene, "Lg0=0; Lm0=2");
    // The ground soldier comes first in this list, then the stack from the bottom up: filed[1] is
    // level 1 and filed[2] level 2.
    const std::vector<Solider*> filed = scene.FiledSoliders();
    const float h = manager().soliderHeight;
    // Laid out on its own, the stack aims at where its row's first soldier stands now.
    filed[0]->transform().localPosition({5.0f, 0.0f, 7.0f});
    // The ground soldier was put at (5, 0, 7), away from its point, so a stack aimed at the point
    // instead of the soldier would miss. Level n should stand n * h above it.
    manager().UpdateMidPos();
    StepSeconds(0.15);
    ExpectNear(filed[1]->transform().localPosition(), {5.0f, h, 7.0f}, 1e-5f, "level 1");
    ExpectNear(filed[2]->transform().localPosition(), {5.0f, 2 * h, 7.0f}, 1e-5f, "level 2");

    // In a full refresh it waits 0.1 s, so it aims at the ground soldier's new place: the
    // move has landed by the time the wait is over.
    manager().UpdateAllPos();
    // This covers the 0.1 s wait and the stack's own move after it. A stack that took its aim when
    // UpdateAllPos was called would end over (5, 0, 7) instead of over point 0.
    StepSeconds(0.3);
    const glm::vec3 p0 = scene.Point(SquadSide::Left, 0);
    ExpectNear(filed[0]->transform().localPosition(), p0, 1e-5f, "ground");
    ExpectNear(filed[2]->transform().localPosition(), p0 + glm::vec3(0, 2 * h, 0), 1e-5f,
               "level 2 after refresh");
}

TEST_F(Layout, AnOuterStackFillsTwoColumnsOverTheOutermostPointsInPairs) {
    Lay(scene, "Lg0=; Lg1=3 4; Lo1=3");
    const std::vector<Solider*> filed = scene.FiledSoliders();
    const float h = manager().soliderHeight;
    // Point 0 supplies only the depth, shifted by one intervalZ because the stack belongs to row
    // 1. The x values come from points 4 and 3.
    const float z = scene.Point(SquadSide::Left, 0).z - manager().intervalZ;
    manager().UpdateSidePos();
    StepSeconds(0.1);
    EXPECT_NE(filed[2]->transform().localPosition().y, h) << "0.15 s moves are not there at 0.1 s";
    StepSeconds(0.05);
    // Soldiers go up in pairs, outermost point first: stack index 0 stands over point 4 and index
    // 1 over point 3, both at h, then index 2 is back over point 4 at 2 * h.
    ExpectNear(filed[2]->transform().localPosition(), {scene.Point(SquadSide::Left, 4).x, h, z},
               1e-5f, "0");
    ExpectNear(filed[3]->transform().localPosition(), {scene.Point(SquadSide::Left, 3).x, h, z},
               1e-5f, "1");
    ExpectNear(filed[4]->transform().localPosition(), {scene.Point(SquadSide::Left, 4).x, 2 * h, z},
               1e-5f, "2");
}

TEST_F(Layout, EveryFullRefreshMovesTheStacksOnceOneTenthOfASecondLater) {
    Lay(scene, "Rg0=0; Rm0=1");
    RoutineScheduler& routines = world.routines();
    // Routines may already be running in the scene, so the later counts are taken relative to this
    // one.
    const size_t idle = routines.runningCount();
    Tweens& tweens = world.Service<Tweens>();
    manager().UpdateAllPos();
    StepSeconds(0.05);
    manager().UpdateAllPos();
    // Each refresh keeps its own wait. If the second call replaced the first one's, only idle + 1
    // would be running here.
    EXPECT_EQ(routines.runningCount(), idle + 2);
    StepSeconds(0.05);
    EXPECT_EQ(routines.runningCount(), idle + 1) << "the first refresh moved its stacks at 0.1 s";
    // At 0.1 s the first ground move has just ended. The second, started at 0.05 s, runs until
    // 0.15 s, and the first stack move is starting.
    EXPECT_EQ(tweens.runningCount(), 2) << "the second ground move and the first stack move";
    StepSeconds(0.05);
    EXPECT_EQ(routines.runningCount(), idle) << "the second at 0.15 s";
}

TEST_F(Layout, AnEmptySquadCountsZeroAndMovesNothing) {
    Tweens& tweens = world.Service<Tweens>();
    // The sum can stand for six separate checks as long as no count is negative.
    EXPECT_EQ(manager().CheckLeftGroundCount() + manager().CheckRightGroundCount() +
                  manager().CheckMidTopCount() + manager().CheckSideTopCount() +
                  manager().CheckLeftCount() + manager().CheckRightCount(),
              0);
    manager().UpdateAllPos();
    manager().UpdateMidPos();
    manager().UpdateSidePos();
    // The run goes past the 0.1 s wait in UpdateAllPos, so the delayed stack refresh meets the
    // empty buckets too.
    StepSeconds(0.2);
    EXPECT_EQ(tweens.runningCount(), 0);
}

TEST_F(Layout, CountsSumTheirBuckets) {
    // Ground entries list point numbers while stack entries give a height, so Rg0=0 1 is two
    // soldiers but Ro0=3 is three. The left side totals 3 + 2 + 1 = 6 and the right 2 + 1 + 3 = 6.
    Lay(scene, "Lg0=0 1 2; Lm0=2; Lo0=1; Rg0=0 1; Rg1=0; Ro0=3");
    EXPECT_EQ(manager().CheckLeftGroundCount(), 3);
    EXPECT_EQ(manager().CheckRightGroundCount(), 3);
    EXPECT_EQ(manager().CheckMidTopCount(), 2);
    EXPECT_EQ(manager().CheckSideTopCount(), 4);
    EXPECT_EQ(manager().CheckLeftCount(), 6);
    EXPECT_EQ(manager().CheckRightCount(), 6);
}

TEST_F(Layout, ASoldierOnNoPointOfItsSideIsSkipped) {
    Lay(scene, "Lg0=0 7");
    const std::vector<Solider*> filed = scene.FiledSoliders();
    // The odd position is a marker: the comparison below is exact because no move at all may start
    // for this soldier, while the one at point 0 must still reach its place.
    filed[1]->transform().localPosition({9.0f, 9.0f, 9.0f});
    manager().UpdateHorizontalPos();
    StepSeconds(0.2);
    EXPECT_EQ(filed[1]->transform().localPosition(), glm::vec3(9.0f, 9.0f, 9.0f));
    ExpectNear(filed[0]->transform().localPosition(), scene.Point(SquadSide::Left, 0), 1e-5f,
               "point 0");
}

}  // namespace
}  // namespace ss::test
