// Drag steering: one reshaping step per sample of more than 0.05 s, decided by the last
// frame's movement only, and SlideSoliders' whole-squad moves at 0, 6 and -6.
#include <gtest/gtest.h>

#include "level/level_manager.h"
#include "level/register_game_components.h"
#include "platform/ui.h"
#include "squad_test_util.h"

namespace ss::test {
namespace {

class DragTest : public SquadTest {
protected:
    // Frames of 0.02 s: a sample falls on every third held frame (0.06 s > 0.05 s).
    static constexpr float kDragFrame = 0.02f;

    void Down(float x) {
        world.input().QueuePointerDown({x, 500.0f});
        Step(1, kDragFrame);
    }
    void MoveTo(float x) {
        world.input().QueuePointerMove({x, 500.0f});
        Step(1, kDragFrame);
    }
    void Up(float x) {
        world.input().QueuePointerUp({x, 500.0f});
        Step(1, kDragFrame);
    }
};

TEST_F(DragTest, TwoPixelsAFrameNeverStepsButFourInASampleFrameDoes) {
    Lay(scene, "Lg0=0 1 2 3 4; Rg0=0 1 2 3 4");
    float x = 100.0f;
    Down(x);
    for (int frame = 0; frame < 12; ++frame) MoveTo(x += 2.0f);  // four samples, 24 px in all
    EXPECT_EQ(manager().CheckMidTopCount(), 0) << "2 px between frames is under the threshold";

    // The last held frame opened a sampling period: 2 px, then 4 px in the frame of the sample.
    MoveTo(x += 2.0f);
    EXPECT_EQ(manager().CheckMidTopCount(), 0);
    MoveTo(x += 4.0f);
    EXPECT_EQ(manager().CheckMidTopCount(), 2) << "one HeapUp, one soldier a side";
    Up(x);
}

TEST_F(DragTest, ExactlyThreePixelsDoesNotCount) {
    Lay(scene, "Lg0=0 1 2 3 4");
    float x = 100.0f;
    Down(x);
    MoveTo(x += 3.0f);
    MoveTo(x += 3.0f);  // the sample frame
    EXPECT_EQ(Describe(scene), "Lg0=0 1 2 3 4");
}

TEST_F(DragTest, APointerHeldStillSamplesButNeverSteps) {
    Lay(scene, "Lg0=0 1 2 3 4");
    Down(100.0f);
    Step(30, kDragFrame);
    EXPECT_EQ(Describe(scene), "Lg0=0 1 2 3 4");
}

TEST_F(DragTest, LeftDragStacksAtTheEdgesAndTheLastFrameDecides) {
    Lay(scene, "Lg0=0 1 2 3 4");
    Down(100.0f);
    MoveTo(110.0f);  // right by 10 ...
    MoveTo(100.0f);  // ... and back left by 10 in the sample frame
    EXPECT_EQ(Describe(scene), "Lg0=1 2 3 4; Lo0=1");
}

TEST_F(DragTest, ARightDragWithOuterStacksOnlySpreadsThem) {
    Lay(scene, "Lg0=3 4; Lo0=2");
    Down(100.0f);
    MoveTo(105.0f);
    MoveTo(110.0f);
    EXPECT_EQ(Describe(scene), "Lg0=2 3 4; Lo0=1");
}

TEST_F(DragTest, NoStepWhenBothKindsOfStackStand) {
    Lay(scene, "Lg0=0 1; Lm0=1; Rg0=3 4; Ro0=1");
    const std::string before = Describe(scene);
    Down(100.0f);
    MoveTo(105.0f);
    MoveTo(110.0f);
    MoveTo(100.0f);
    MoveTo(90.0f);
    MoveTo(80.0f);
    EXPECT_EQ(Describe(scene), before);
}

struct SlideCase {
    const char* what;
    const char* before;
    // The value handled before (lastValue); 0 sends nothing, as at the start.
    float from;
    float value;
    const char* after;
};

const SlideCase kSlideCases[] = {
    {"0 spreads the outer stacks while calls stay under the count",
     "Lg0=3 4; Lo0=3; Rg0=3 4; Ro0=3", 0.5f, 0.0f, "Lg0=1 2 3 4; Lo0=1; Rg0=1 2 3 4; Ro0=1"},
    {"0 then spreads the middle stacks", "Lg0=0; Lm0=2", -0.5f, 0.0f, "Lg0=0 1; Lm0=1"},
    {"0 is ignored while it is the value handled last", "Lg0=3 4; Lo0=3", 0.0f, 0.0f,
     "Lg0=3 4; Lo0=3"},
    {"6 heaps while the counter is under the larger ground count", "Lg0=0 1 2 3 4; Rg0=0 1 2 3 4",
     0.0f, 6.0f, "Lg0=0 1; Lm0=3; Rg0=0 1; Rm0=3"},
    {"6 with one ground soldier a side does nothing", "Lg0=0; Rg0=0", 0.0f, 6.0f, "Lg0=0; Rg0=0"},
    {"6 with outer stacks spreads them instead", "Lg0=3 4; Lo0=4", 0.0f, 6.0f,
     "Lg0=1 2 3 4; Lo0=2"},
    {"-6 heaps to the sides", "Lg0=0 1 2 3 4", 0.0f, -6.0f, "Lg0=3 4; Lo0=3"},
    {"-6 with two ground soldiers a side does nothing", "Lg0=0 1; Rg0=0 1", 0.0f, -6.0f,
     "Lg0=0 1; Rg0=0 1"},
    {"-6 with middle stacks spreads them instead", "Lg0=0; Lm0=3", 0.0f, -6.0f, "Lg0=0 1 2; Lm0=1"},
    {"one unit up is a right step", "Lg0=0 1 2 3 4", 0.0f, 1.0f, "Lg0=0 1 2 3; Lm0=1"},
    {"one unit down is a left step", "Lg0=0 1 2 3 4", 0.0f, -1.0f, "Lg0=1 2 3 4; Lo0=1"},
    {"half a unit is no step", "Lg0=0 1 2 3 4", 0.0f, 0.5f, "Lg0=0 1 2 3 4"},
};

class SlideTest : public SquadTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlideTest, ReshapesFromTheSliderValue) {
    const SlideCase& c = GetParam();
    Lay(scene, c.before);
    if (c.from != 0.0f) manager().SlideSoliders(c.from);
    ASSERT_EQ(Describe(scene), c.before) << "a non-step value first changes nothing";
    manager().SlideSoliders(c.value);
    EXPECT_EQ(Describe(scene), c.after) << c.what;
    EXPECT_EQ(CheckFormation(scene), "");
}

INSTANTIATE_TEST_SUITE_P(FivePoints, SlideTest, ::testing::ValuesIn(kSlideCases), CaseIndex);

using SlideValueTest = SquadTest;

TEST_F(SlideValueTest, OnlyOrdinaryValuesAreRememberedAndARepeatDoesNothing) {
    Lay(scene, "Lg0=0 1 2 3 4");
    manager().SlideSoliders(0.5f);  // remembered, no step
    manager().SlideSoliders(1.5f);  // one unit from 0.5: a right step
    EXPECT_EQ(Describe(scene), "Lg0=0 1 2 3; Lm0=1");
    manager().SlideSoliders(1.5f);  // the same value again: nothing
    EXPECT_EQ(Describe(scene), "Lg0=0 1 2 3; Lm0=1");
    manager().SlideSoliders(6.0f);  // an end value is not remembered ...
    manager().SlideSoliders(2.5f);  // ... so this is one unit from 1.5
    EXPECT_EQ(manager().CheckMidTopCount(), 4);
}

}  // namespace
}  // namespace ss::test

namespace ss::test {
namespace {

using SliderDragTest = DragTest;

TEST_F(SliderDragTest, EachStepMovesTheSquadSliderOneUnitInATenthOfASecond) {
    Lay(scene, "Lg0=0 1 2 3 4");
    Slider& slider = *scene.ui->slider;
    Down(100.0f);
    MoveTo(105.0f);
    MoveTo(110.0f);  // a right step
    EXPECT_EQ(manager().CheckMidTopCount(), 1);
    StepSeconds(0.05);
    EXPECT_NEAR(slider.value(), 0.5f, 0.2f) << "linear, half-way";
    StepSeconds(0.05);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    MoveTo(100.0f);  // still held: a left step when the next sample falls
    MoveTo(90.0f);
    MoveTo(80.0f);
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(slider.value(), 0.0f) << "even when the step changes nothing";
}

TEST_F(SliderDragTest, AWonLevelIgnoresTheDrag) {
    Lay(scene, "Lg0=0 1 2 3 4");
    scene.level->gameSuccess = true;
    Down(100.0f);
    MoveTo(105.0f);
    MoveTo(110.0f);
    EXPECT_EQ(Describe(scene), "Lg0=0 1 2 3 4");
}

}  // namespace
}  // namespace ss::test

namespace ss::test {
namespace {

using SliderBindingTest = SquadTest;

TEST_F(SliderBindingTest, ASceneCanBindTheSquadSliderToSlideSoliders) {
    RegisterGameActions(world);
    Lay(scene, "Lg0=0 1 2 3 4");
    Slider& slider = *scene.ui->slider;
    slider.onValueChangedCalls().push_back(
        {&manager().gameObject(), "SolidersManager.SlideSoliders"});
    slider.value(1.0f);
    EXPECT_EQ(Describe(scene), "Lg0=0 1 2 3; Lm0=1");
    slider.value(-6.0f);
    EXPECT_EQ(Describe(scene), "Lg0=0 1 2 3 4") << "-6 with a middle stack takes it down";
}

}  // namespace
}  // namespace ss::test
