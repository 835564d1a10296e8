// Animator state machines: bool parameters, transitions, playing a state at once, poses.
#include <gtest/gtest.h>

#include "engine/render_install.h"
#include "platform/animation.h"
#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

// Builds small state machines by hand and checks when the animator changes state. The tests set
// bools or call Play, then read currentState, stateTime and pose. Both calls take effect at once,
// while a Step advances the state's time and follows conditions that still hold. The last test
// needs no world and evaluates body poses straight from a pose and a time.
class AnimatorTest : public WorldFixture {
protected:
    void SetUp() override { InstallRenderAndUi(world, {1080, 1920}); }

    // The soldier's machine: idle and run by "StartMoving", and a "die" state.
    Animator* MakeSoldierAnimator() {
        // The object starts inactive so that states, parameters and transitions are complete
        // before SetActive(true) sets the machine going. It begins in idle, the first state
        // listed.
        GameObject* object = world.CreateObject("Solider", nullptr, false);
        auto* animator = object->AddComponent<Animator>();
        animator->states() = {{"idle", AnimPose::Idle, 1.0f},
                              {"run", AnimPose::Run, 1.0f},
                              {"die", AnimPose::Die, 1.0f}};
        animator->parameters() = {{"StartMoving", false}};
        // A row reads from, to, parameter and wanted value. No row starts at die, so a soldier
        // stays there until something plays another state or restarts the machine.
        animator->transitions() = {{"idle", "run", "StartMoving", true},
                                   {"run", "idle", "StartMoving", false}};
        object->SetActive(true);
        return animator;
    }
};

TEST_F(AnimatorTest, BoolParametersDriveTheTransitionsAtOnce) {
    Animator* animator = MakeSoldierAnimator();
    EXPECT_EQ(animator->currentState(), "idle");
    animator->SetBool("StartMoving", true);
    EXPECT_TRUE(animator->GetBool("StartMoving"));
    EXPECT_EQ(animator->currentState(), "run");
    EXPECT_EQ(animator->pose(), AnimPose::Run);
    // The machine is already in run, whose one way out needs false, so a repeated true leaves it
    // there.
    animator->SetBool("StartMoving", true);
    EXPECT_EQ(animator->currentState(), "run");
    animator->SetBool("StartMoving", false);
    EXPECT_EQ(animator->currentState(), "idle");
}

TEST_F(AnimatorTest, PlayingAStateSwitchesAtOnceAndStartsItOver) {
    Animator* animator = MakeSoldierAnimator();
    animator->SetBool("StartMoving", true);
    // Lets the state time grow well above zero, so that the zero after Play is a real reset.
    StepSeconds(0.5);
    EXPECT_GT(animator->stateTime(), 0.4f);
    animator->Play("die");
    EXPECT_TRUE(animator->IsInState("die"));
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.0f);
    // StartMoving is still true during this Step, but the row that wants true starts from idle and
    // does not apply to die.
    Step();
    EXPECT_EQ(animator->currentState(), "die") << "no transition leaves die";
    animator->Play("die");
    EXPECT_FLOAT_EQ(animator->stateTime(), 0.0f) << "playing the current state restarts it";
}

TEST_F(AnimatorTest, AnyStateTransitionsAndConditionsThatAlreadyHold) {
    // The hostage: from any state to "saved" once "IsSaved" is set.
    GameObject* object = world.CreateObject("Hostage", nullptr, false);
    auto* animator = object->AddComponent<Animator>();
    animator->states() = {{"tied", AnimPose::Idle, 1.0f}, {"saved", AnimPose::Saved, 1.0f}};
    animator->parameters() = {{"IsSaved", false}};
    animator->transitions() = {{"", "saved", "IsSaved", true}};
    object->SetActive(true);
    animator->SetBool("IsSaved", true);
    EXPECT_EQ(animator->currentState(), "saved");
    animator->Play("tied");
    // The parameter is true already, so this call makes no transition; the Step below tests the
    // condition again and moves the machine.
    animator->SetBool("IsSaved", true);
    EXPECT_EQ(animator->currentState(), "tied") << "setting what it holds changes nothing";
    Step();
    EXPECT_EQ(animator->currentState(), "saved")
        << "the machine follows a condition that still holds";
}

TEST_F(AnimatorTest, UnknownNamesAreWarnedAboutAndChangeNothing) {
    Animator* animator = MakeSoldierAnimator();
    animator->Play("fly");
    EXPECT_EQ(animator->currentState(), "idle");
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "Animator on \"Solider\": no state \"fly\""));
    // Two calls with the unknown name add one warning. Together with the one for "fly" that makes
    // the 2 counted below.
    animator->SetBool("Jump", true);
    animator->SetBool("Jump", true);
    EXPECT_FALSE(animator->GetBool("Jump"));
    EXPECT_EQ(logs.Lines(LogLevel::Warning).size(), 2u)
        << "a missing parameter is warned about once";
}

TEST_F(AnimatorTest, ReactivationStartsTheMachineOver) {
    Animator* animator = MakeSoldierAnimator();
    animator->SetBool("StartMoving", true);
    animator->Play("die");
    // Going inactive and active again must reset both the state, from die to idle, and the
    // parameter, from true to its listed false. Otherwise a reused soldier would come out dead or
    // running.
    animator->gameObject().SetActive(false);  // back to the pool
    animator->gameObject().SetActive(true);   // and out again
    EXPECT_EQ(animator->currentState(), "idle");
    EXPECT_FALSE(animator->GetBool("StartMoving"));
}

TEST_F(AnimatorTest, StateTimeFollowsScaledTimeAndTheStatesSpeed) {
    Animator* animator = MakeSoldierAnimator();
    // At speed 2 the 30 steps give a state time of 1.0, so they stand for half a second of game
    // time.
    animator->states()[0].speed = 2.0f;
    Step(30);
    EXPECT_NEAR(animator->stateTime(), 1.0f, 1e-4f);
    // At time scale 0 another 30 steps add nothing, and the state time stays at 1.0.
    world.time().timeScale(0.0f);
    Step(30);
    EXPECT_NEAR(animator->stateTime(), 1.0f, 1e-4f);
}

TEST_F(AnimatorTest, AClonedAnimatorHasTheSameMachine) {
    Animator* animator = MakeSoldierAnimator();
    GameObject* clone = world.Instantiate(animator->gameObject());
    auto* copy = clone->GetComponent<Animator>();
    ASSERT_NE(copy, nullptr);
    // The copy must know the parameter and transitions to reach run, yet keep a state of its own,
    // since the original stays in idle.
    copy->SetBool("StartMoving", true);
    EXPECT_EQ(copy->currentState(), "run");
    EXPECT_EQ(animator->currentState(), "idle");
}

TEST(Poses, RunAndIdleLoopDieFallsAndStaysDown) {
    // A run cycle lasts 0.5 s, so 0.125 is a quarter of it, with the legs at 35 and -35 degrees.
    // The later sample, 0.625 = 0.125 + 0.5, is the same point one cycle on.
    const BodyPose quarter = EvaluatePose(AnimPose::Run, 0.125f);
    EXPECT_NEAR(quarter.leftLeg, 35.0f, 1e-3f);
    EXPECT_NEAR(quarter.rightLeg, -35.0f, 1e-3f);
    EXPECT_NEAR(quarter.leftArm, -quarter.rightArm, 1e-4f);
    const BodyPose later = EvaluatePose(AnimPose::Run, 0.625f);
    EXPECT_NEAR(later.leftLeg, quarter.leftLeg, 1e-3f) << "run loops every half second";
    // The samples are 2 s apart, so the idle lift must repeat over that span.
    EXPECT_NEAR(EvaluatePose(AnimPose::Idle, 2.3f).lift, EvaluatePose(AnimPose::Idle, 0.3f).lift,
                1e-5f);

    EXPECT_FLOAT_EQ(EvaluatePose(AnimPose::Die, 0.0f).pitch, 0.0f);
    // The fall is under way at 0.2 s, complete at -90 degrees by 0.4 s and unchanged at 5 s, so
    // this pose does not loop.
    EXPECT_GT(EvaluatePose(AnimPose::Die, 0.2f).pitch, -90.0f);
    EXPECT_FLOAT_EQ(EvaluatePose(AnimPose::Die, 0.4f).pitch, -90.0f);
    EXPECT_FLOAT_EQ(EvaluatePose(AnimPose::Die, 5.0f).pitch, -90.0f);
    EXPECT_GT(EvaluatePose(AnimPose::Saved, 0.1f).armsRaise, 90.0f) << "a freed hostage cheers";
}

}  // namespace
}  // namespace ss
