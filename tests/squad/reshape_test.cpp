// Reshaping steps with five points a side: each case lays out a formation, runs one step a
// number of times, and compares the formation after it; the invariants hold after each.
#include <functional>

#include <gtest/gtest.h>

#include "squad_test_util.h"

namespace ss::test {
namespace {

// Drives the squad manager's four reshaping methods from one table, through pointers to members,
// and checks the general invariants before the first call and after each one, then the exact
// formation at the end. A formation is written as text: side L or R, then g for ground, m for
// middle stack or o for outer stack, then the row; ground entries list occupied points, stack
// entries give a height. Lay turns that text into soldiers and Describe turns the squad back into
// text. Two edge tests cover what the text cannot show: whether soldiers moved, and the numbers
// stored in stacked ones.
struct Op {
    const char* name;
    void (SolidersManager::*run)();
};
constexpr Op kHeapUp{"HeapUp", &SolidersManager::HeapUp};
constexpr Op kHeapUpSide{"HeapUpSide", &SolidersManager::HeapUpSide};
constexpr Op kSpreadSide{"SpreadSideSoliders", &SolidersManager::SpreadSideSoliders};
constexpr Op kSpreadMid{"SpreadMidSoliders", &SolidersManager::SpreadMidSoliders};

struct ReshapeCase {
    const char* what;
    const char* before;
    Op op;
    int times;
    const char* after;
};

// A step neither makes nor loses soldiers, so the totals before and after agree: three HeapUpSide
// calls take 0 1 2 to 1 2 3, then 2 3 4, then 3 4 with one stacked, still three. Calls four and
// five change nothing.
const ReshapeCase kCases[] = {
    {"full row stacks its second soldier on the first", "Lg0=0 1 2 3 4", kHeapUp, 1,
     "Lg0=0 1 2 3; Lm0=1"},
    {"a second heap stacks the next one", "Lg0=0 1 2 3 4", kHeapUp, 2, "Lg0=0 1 2; Lm0=2"},
    {"a row away from the centre slides in instead", "Lg0=2 3 4", kHeapUp, 1, "Lg0=1 2 3"},
    {"a lone soldier on point 0 stays", "Lg0=0", kHeapUp, 1, "Lg0=0"},
    {"heap works on every row of both sides", "Lg0=0 1; Lg1=1 2; Rg0=0 1 2", kHeapUp, 1,
     "Lg0=0; Lg1=0 1; Lm0=1; Rg0=0 1; Rm0=1"},
    {"a short row slides out first", "Lg0=0 1 2", kHeapUpSide, 1, "Lg0=1 2 3"},
    {"and again", "Lg0=0 1 2", kHeapUpSide, 2, "Lg0=2 3 4"},
    {"then its outermost soldier is stacked", "Lg0=0 1 2", kHeapUpSide, 3, "Lg0=3 4; Lo0=1"},
    {"a two-soldier row at the edge is left alone", "Lg0=0 1 2", kHeapUpSide, 5, "Lg0=3 4; Lo0=1"},
    {"a full row stacks point 4 at once", "Lg0=0 1 2 3 4", kHeapUpSide, 1, "Lg0=1 2 3 4; Lo0=1"},
    {"the outer stack comes down and the row is pulled in", "Lg0=3 4; Lo0=1", kSpreadSide, 1,
     "Lg0=2 3 4"},
    {"a row without an outer stack is pulled in in the same call", "Lg0=3 4; Lg1=2 3 4; Lo0=1",
     kSpreadSide, 1, "Lg0=2 3 4; Lg1=1 2 3"},
    {"an outer soldier over a full row goes to the last row's point 4",
     "Lg0=0 1 2 3 4; Lg1=0 1; Lo0=1", kSpreadSide, 1, "Lg0=0 1 2 3 4; Lg1=0 1 4"},
    {"an outer soldier over a full last row opens a new row", "Lg0=0 1 2 3 4; Lo0=1", kSpreadSide,
     1, "Lg0=0 1 2 3 4; Lg1=0"},
    {"each outer stack gives one soldier per call", "Lg0=3 4; Lo0=3; Rg0=3 4; Ro0=2", kSpreadSide,
     1, "Lg0=2 3 4; Lo0=2; Rg0=2 3 4; Ro0=1"},
    {"a middle soldier comes down onto its own row", "Lg0=0 1 2; Lm0=2", kSpreadMid, 1,
     "Lg0=0 1 2 3; Lm0=1"},
    {"over a full row it joins the last row", "Lg0=0 1 2 3 4; Lg1=0 1; Lm0=1", kSpreadMid, 1,
     "Lg0=0 1 2 3 4; Lg1=0 1 2"},
    {"over a full last row it opens a new row", "Lg0=0 1 2 3 4; Lm0=1", kSpreadMid, 1,
     "Lg0=0 1 2 3 4; Lg1=0"},
    {"a stack of k needs k spreads", "Lg0=0 1; Lm0=3", kSpreadMid, 3, "Lg0=0 1 2 3 4"},
    {"empty squad: heap", "", kHeapUp, 1, ""},
    {"empty squad: heap to the side", "", kHeapUpSide, 1, ""},
    {"empty squad: spread outer", "", kSpreadSide, 1, ""},
    {"empty squad: spread middle", "", kSpreadMid, 1, ""},
};

class ReshapeTest : public SquadTest, public ::testing::WithParamInterface<ReshapeCase> {};

TEST_P(ReshapeTest, GivesTheFormationAfter) {
    const ReshapeCase& c = GetParam();
    Lay(scene, c.before);
    // Checked before any call, so that a mistake in the table's own text is not blamed on the step
    // under test.
    ASSERT_EQ(CheckFormation(scene), "");
    for (int i = 0; i < c.times; ++i) {
        (manager().*c.op.run)();
        ASSERT_EQ(CheckFormation(scene), "") << "after call " << i + 1;
    }
    EXPECT_EQ(Describe(scene), c.after) << c.what << " (" << c.op.name << " x" << c.times << ")";
}

INSTANTIATE_TEST_SUITE_P(FivePoints, ReshapeTest, ::testing::ValuesIn(kCases), CaseIndex);

using ReshapeEdgeTest = SquadTest;

TEST_F(ReshapeEdgeTest, HeapUpSideEndsEverythingAtARowWithNobodyOnTheOutermostPoint) {
    // Row 0 reaches the edge (its last soldier is past point 3) but nobody stands on
    // point 4: nothing after it moves, not its later rows, not the other side.
    Lay(scene, "Lg0=0 1 5; Lg1=0 1 2; Rg0=0 1 2");
    const glm::vec3 before = scene.FiledSoliders().back()->transform().localPosition();
    manager().HeapUpSide();
    EXPECT_EQ(Describe(scene), "Lg0=0 1 5; Lg1=0 1 2; Rg0=0 1 2");
    // The text holds only points and stack heights, so a movement is looked for in the position
    // itself, after half a second in which it could show.
    StepSeconds(0.5);
    EXPECT_EQ(scene.FiledSoliders().back()->transform().localPosition(), before)
        << "no layout was started";
}

TEST_F(ReshapeEdgeTest, StackedSoldiersKeepTheirRowAndStackPositions) {
    Lay(scene, "Lg0=0 1 2 3 4");
    manager().HeapUp();
    manager().HeapUp();
    const SoliderList& stack = *manager().midHorLeftDict.Find(0);
    ASSERT_EQ(stack.size(), 2u);
    // On the ground index is a point, in a stack it is the place counted from the bottom, so it
    // must be rewritten on stacking; HorizontalNum keeps the row.
    EXPECT_EQ(stack[0]->index, 0);
    EXPECT_EQ(stack[1]->index, 1);
    EXPECT_EQ(stack[0]->HorizontalNum, 0);
}

}  // namespace
}  // namespace ss::test
