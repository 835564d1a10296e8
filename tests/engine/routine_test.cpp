// Timed routines: scaled-time waits, next-frame waits, ownership and stopping.
#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "engine/routine_scheduler.h"
#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

class Waiter final : public Component {
public:
    std::vector<double> resumedAt;
    int steps = 0;

    Routine WaitThenNote(float seconds) {
        co_await WaitForSeconds(seconds);
        resumedAt.push_back(time().time());
    }
    // Counts before waiting, so starting it gives 1 and n frames later steps is 1 + n. The loop
    // has no end of its own and runs until the routine is stopped.
    Routine CountFrames() {
        for (;;) {
            ++steps;
            co_await WaitForNextFrame();
        }
    }
    // The first wait moves the deactivation into a resume by the scheduler, so the routine is
    // stopped while it is itself running. It gives up control at the second wait and is not
    // resumed.
    Routine DeactivateSelf() {
        co_await WaitForNextFrame();
        gameObject().SetActive(false);
        co_await WaitForNextFrame();
        ++steps;  // never reached: the routine stopped with its object
    }
};

class RoutineTest : public WorldFixture {
protected:
    Waiter* MakeWaiter() { return world.CreateObject("waiter")->AddComponent<Waiter>(); }
};

TEST_F(RoutineTest, HalfSecondWaitResumesInTheFirstFrameAtOrPastIt) {
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->WaitThenNote(0.5f));
    // At sixty frames a second, 29 frames reach about 0.483 and the 30th reaches 0.5. The
    // tolerance below allows for rounding in the summed steps.
    Step(29);
    EXPECT_TRUE(w->resumedAt.empty());
    Step(1);
    ASSERT_EQ(w->resumedAt.size(), 1u);
    EXPECT_NEAR(w->resumedAt[0], 0.5, 1e-4);

    // With uneven frames it resumes at the first frame past the wait, not before.
    w->StartRoutine(w->WaitThenNote(0.5f));
    // Time since the start goes 0.3, 0.45, 0.55, so the third frame is the first one past the half
    // second.
    Step(1, 0.3f);
    Step(1, 0.15f);
    EXPECT_EQ(w->resumedAt.size(), 1u);
    Step(1, 0.1f);
    EXPECT_EQ(w->resumedAt.size(), 2u);
}

TEST_F(RoutineTest, TimeScaleZeroNeverResumesAWait) {
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->WaitThenNote(0.5f));
    // The scale changes after the wait has begun, so a running wait follows the clock too. The 600
    // frames use up none of it, and the full half second is still needed afterwards.
    world.time().timeScale(0.0f);
    Step(600);
    EXPECT_TRUE(w->resumedAt.empty());
    world.time().timeScale(1.0f);
    StepSeconds(0.5);
    EXPECT_EQ(w->resumedAt.size(), 1u);
}

TEST_F(RoutineTest, ZeroWaitResumesNextFrameAndRunsAtOnceUntilTheFirstWait) {
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->CountFrames());
    EXPECT_EQ(w->steps, 1) << "runs up to its first wait when started";
    // A wait of zero still suspends, so nothing is noted until the next frame.
    w->StartRoutine(w->WaitThenNote(0.0f));
    EXPECT_TRUE(w->resumedAt.empty());
    Step();
    EXPECT_EQ(w->steps, 2);
    EXPECT_EQ(w->resumedAt.size(), 1u);
}

TEST_F(RoutineTest, RoutinesStopWhenTheirObjectIsDeactivatedOrDestroyed) {
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->CountFrames());
    w->StartRoutine(w->WaitThenNote(1.0f));
    Step(2);
    EXPECT_EQ(world.routines().runningCount(), 2u);
    w->gameObject().SetActive(false);
    // The count falls as soon as the object is deactivated, with no frame in between.
    EXPECT_EQ(world.routines().runningCount(), 0u);
    w->gameObject().SetActive(true);
    // These 120 frames last two seconds, longer than the one-second wait, so a surviving routine
    // would show. Steps stays at 3: one at the start and two from the earlier frames.
    Step(120);
    EXPECT_EQ(w->steps, 3) << "not resumed by reactivation";
    EXPECT_TRUE(w->resumedAt.empty());

    w->StartRoutine(w->CountFrames());
    world.Destroy(&w->gameObject());
    Step(3);
    EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineCanDeactivateItsOwnObject) {
    Waiter* w = MakeWaiter();
    w->StartRoutine(w->DeactivateSelf());
    Step(3);
    EXPECT_FALSE(w->gameObject().activeSelf());
    EXPECT_EQ(w->steps, 0);
}

TEST_F(RoutineTest, ManyRoutinesPerOwnerAreIndependent) {
    Waiter* w = MakeWaiter();
    const RoutineId first = w->StartRoutine(w->WaitThenNote(0.2f));
    w->StartRoutine(w->WaitThenNote(0.1f));
    w->StartRoutine(w->WaitThenNote(0.3f));
    // Stops the 0.2 wait and leaves 0.1 and 0.3, which must resume in order of time.
    w->StopRoutine(first);
    StepSeconds(0.5);
    ASSERT_EQ(w->resumedAt.size(), 2u);
    EXPECT_LT(w->resumedAt[0], w->resumedAt[1]);
}

TEST_F(RoutineTest, ARoutineStartedEveryFrameAllocatesNothingOnceWarm) {
    Waiter* w = MakeWaiter();
    auto frameWithANewRoutine = [&] {
        w->StartRoutine(w->WaitThenNote(0.1f));
        Step();
    };
    for (int i = 0; i < 20; ++i) frameWithANewRoutine();  // pool and lists reach working size
    // At most 120 notes are made, so this keeps the vector's own growth out of the allocation
    // count.
    w->resumedAt.reserve(200);
    const uint64_t before = test::AllocationCount();
    for (int i = 0; i < 100; ++i) frameWithANewRoutine();
    EXPECT_EQ(test::AllocationCount() - before, 0u);
    // Of the 120 routines started, about six are still waiting at the end, which leaves clearly
    // more than 100 finished.
    EXPECT_GT(w->resumedAt.size(), 100u) << "the routines did run";
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsAnError) {
    Waiter* w = MakeWaiter();
    w->gameObject().SetActive(false);
    // The returned id tests false, and the body never ran to its first wait, since that would have
    // made steps 1.
    EXPECT_FALSE(w->StartRoutine(w->CountFrames()));
    EXPECT_EQ(w->steps, 0);
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace ss
