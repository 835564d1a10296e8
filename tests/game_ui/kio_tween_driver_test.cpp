// The game's tween drivers: constant speed from the present value, the exact landing, the
// completion rules, restarts, and idling while the object is inactive.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "ui/kio_tween_drivers.h"
#include "ui/kio_tween_extension.h"
#include "world_fixture.h"

namespace ss {
namespace {

// Runs each tween driver on a small object, frame by frame, and reads back the property it moves.
// A table gives each driver its start, its target and the calls to begin and to read, so the
// shared rules are checked in one loop; the later tests take up pausing, restarts, values changed
// from outside and missing components. Starting a tween returns its driver, on which the
// completion is then set. At 60 frames a second this duration makes 18 frames, which the step
// counts below rely on.
constexpr float kDuration = 0.3f;

// One driver kind: how to start a tween on a fresh object, and how to read the property
// it moves as four numbers.
struct DriverCase {
    const char* name;
    bool onUi;  // a UI element; else a plain node at the origin
    // Must be exactly what a fresh object reads, as it is compared before the tween begins;
    // numbers the property lacks are 0.
    glm::vec4 start;
    glm::vec4 target;
    // Returns the driver so that the caller can set a completion or ask whether it runs.
    std::function<KioTweenDriverBase&(GameObject&, float duration)> begin;
    std::function<glm::vec4(GameObject&)> read;
};

// The padding is zero to match the unused numbers in the table.
glm::vec4 Four(glm::vec3 v) {
    return {v, 0.0f};
}
glm::vec4 Four(glm::vec2 v) {
    return {v, 0.0f, 0.0f};
}

// The starts must agree with what Target builds: (10, 20) for the anchored position, white for the
// image, and a new node's own values for the rest.
std::vector<DriverCase> Cases() {
    return {
        {"anchored position",
         true,
         {10, 20, 0, 0},
         {110, -30, 0, 0},
         [](GameObject& o, float d) -> KioTweenDriverBase& {
             return o.AddComponent<KioTweenAnchorPosDriver>()->DoAnchorPos({110, -30}, d);
         },
         [](GameObject& o) { return Four(o.GetComponent<RectTransform>()->anchoredPosition()); }},
        {"image colour",
         true,
         {1, 1, 1, 1},
         {0.2f, 0.4f, 0.6f, 0.0f},
         [](GameObject& o, float d) -> KioTweenDriverBase& {
             return o.AddComponent<KioTweenColorDriver>()->DoColor({0.2f, 0.4f, 0.6f, 0.0f}, d);
         },
         [](GameObject& o) { return o.GetComponent<Image>()->color(); }},
        {"local scale",
         false,
         {1, 1, 1, 0},
         {2, 2, 2, 0},
         [](GameObject& o, float d) -> KioTweenDriverBase& {
             // The extension finds or adds the driver itself; the other cases add theirs by hand.
             return KioTweenExtension::KioTweenDoScale(o.transform(), {2, 2, 2}, d);
         },
         [](GameObject& o) { return Four(o.transform().localScale()); }},
        {"position",
         false,
         {0, 0, 0, 0},
         {3, -6, 9, 0},
         [](GameObject& o, float d) -> KioTweenDriverBase& {
             return o.AddComponent<KioTweenPositionDriver>()->DoMove({3, -6, 9}, d);
         },
         [](GameObject& o) { return Four(o.transform().position()); }},
        {"Euler rotation",
         false,
         {0, 0, 0, 0},
         {0, 90, 0, 0},
         [](GameObject& o, float d) -> KioTweenDriverBase& {
             // Only Y is given, so the zeros expected on X and Z check that the other axes are
             // kept.
             return o.AddComponent<KioTweenRotationDriver>()->DoLocalEulerY(90.0f, d);
         },
         [](GameObject& o) { return Four(o.transform().localEulerAngles()); }},
    };
}

class KioTweenTest : public test::WorldFixture {
protected:
    KioTweenTest() {
        RuntimeOptions options;
        options.inMemorySettings = true;
        InstallServices(world, options);
    }

    // A UI element with a white image on an over-the-screen canvas, or a plain node.
    GameObject& Target(bool onUi = true) {
        // A plain node has no RectTransform or Image, so it only suits the drivers that move the
        // transform.
        if (!onUi) return *world.CreateObject("Node");
        GameObject* canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* object = world.CreateObject("Target", &canvas->transform());
        auto* rect = object->AddComponent<RectTransform>();
        // Away from zero, so a tween that began at the origin and not at the present value would
        // show.
        rect->anchoredPosition({10, 20});
        object->AddComponent<Image>();
        return *object;
    }
};

TEST_F(KioTweenTest, EveryDriverMovesAtConstantSpeedLandsExactlyAndCompletesOnceInThatFrame) {
    for (const DriverCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        GameObject& object = Target(c.onUi);
        ASSERT_EQ(c.read(object), c.start);
        int completions = 0;
        // No case has this value, so a completion that never ran cannot pass for one that saw the
        // target.
        glm::vec4 atCompletion(-99.0f);
        c.begin(object, kDuration).OnComplete([&] {
            ++completions;
            atCompletion = c.read(object);
        });
        // For the anchored x this is 100 / 0.3 / 60, about 5.56 a frame.
        const glm::vec4 perFrame = (c.target - c.start) / kDuration * kFrame;
        glm::vec4 expected = c.start;
        int frames = 0;
        // The cap ends the loop for a driver that never completes.
        while (completions == 0 && frames < 30) {
            const glm::vec4 before = c.read(object);
            Step();
            ++frames;
            // The landing frame snaps to the target, so its step need not be a full one and is not
            // compared with the steady speed.
            if (completions != 0) break;
            expected += perFrame;
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(c.read(object)[k], expected[k], 1e-3f) << "frame " << frames;
            EXPECT_NE(c.read(object), before) << "frame " << frames << " did not move";
        }
        // 0.3 * 60 is 18, but rounding in the summed frame times can leave the tween just short
        // and cost one frame more.
        EXPECT_GE(frames, 18) << "0.3 s at 60 frames a second";
        EXPECT_LE(frames, 19);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(atCompletion, c.target) << "the completion runs after the snap";
        EXPECT_EQ(c.read(object), c.target);
        Step(10);
        EXPECT_EQ(completions, 1) << "an idle driver does nothing";
        EXPECT_EQ(c.read(object), c.target);
        // Keeps this case's object from updating along with the later ones.
        object.SetActive(false);
    }
}

TEST_F(KioTweenTest, ADurationOfZeroOrLessLeavesEveryDriverIdle) {
    for (const DriverCase& c : Cases()) {
        for (float duration : {0.0f, -1.0f}) {
            SCOPED_TRACE(std::string(c.name) + " over " + std::to_string(duration));
            GameObject& object = Target(c.onUi);
            int completions = 0;
            KioTweenDriverBase& driver = c.begin(object, duration);
            driver.OnComplete([&] { ++completions; });
            // Asked before any frame has run: the start itself turns the tween down, and the value
            // stays put where it might have jumped to the target.
            EXPECT_FALSE(driver.isRunning());
            Step(5);
            EXPECT_EQ(c.read(object), c.start);
            EXPECT_EQ(completions, 0);
            object.SetActive(false);
        }
    }
}

TEST_F(KioTweenTest, ADriverWaitsWhileItsObjectIsInactiveAndGoesOnWhereItStopped) {
    GameObject& object = Target();
    KioTweenExtension::KioTweenDoScale(object.transform(), {2, 2, 2}, kDuration);
    // A third of the way: the scale is about 1 + 6 / 18 = 1.33.
    Step(6);
    const glm::vec3 halfway = object.transform().localScale();
    object.SetActive(false);
    // Far more frames than the tween has left, so one that counted time while inactive would have
    // landed.
    Step(60);
    EXPECT_EQ(object.transform().localScale(), halfway);
    object.SetActive(true);
    Step(11);
    EXPECT_LT(object.transform().localScale().x, 2.0f) << "12 of 18 frames have run";
    // Brings the active frames to 19, one more than the nominal 18, to allow for rounding.
    Step(2);
    EXPECT_EQ(object.transform().localScale(), glm::vec3(2.0f));
}

TEST_F(KioTweenTest, TheExtensionReusesOneDriverRestartsFromThePresentValueAndClearsTheCompletion) {
    GameObject& object = Target();
    int completions = 0;
    KioTweenExtension::KioTweenDoScale(object.transform(), {2, 2, 2}, kDuration).OnComplete([&] {
        ++completions;
    });
    Step(9);
    const float halfway = object.transform().localScale().x;
    EXPECT_NEAR(halfway, 1.5f, 1e-3f);
    // Started while the first tween is halfway and its completion still waits, so both the driver
    // and the callback are put to the test.
    KioTweenExtension::KioTweenDoScale(object.transform(), {0.5f, 0.5f, 0.5f}, kDuration);
    // Two scale drivers on one object would both write the scale in each frame.
    std::vector<KioTweenScaleDriver*> drivers;
    object.GetComponents(drivers);
    EXPECT_EQ(drivers.size(), 1u);
    Step();
    // From 1.5 to 0.5 in 18 frames is about -0.056 a frame, so the scale should read about 1.444.
    EXPECT_NEAR(object.transform().localScale().x, halfway + (0.5f - halfway) / kDuration * kFrame,
                1e-4f)
        << "the second tween starts where the first had got to";
    Step(30);
    EXPECT_EQ(object.transform().localScale(), glm::vec3(0.5f));
    EXPECT_EQ(completions, 0) << "the extension cleared the first tween's completion";
}

TEST_F(KioTweenTest, AStartOperationKeepsTheCompletionWhichFiresAgain) {
    GameObject& object = Target();
    auto* driver = object.AddComponent<KioTweenScaleDriver>();
    int completions = 0;
    driver->DoScale({2, 2, 2}, kDuration).OnComplete([&] { ++completions; });
    Step(30);
    ASSERT_EQ(completions, 1);
    // Started on the driver itself and with no new completion: the one set before stays, where a
    // start through the extension would have cleared it.
    driver->DoScale({1, 1, 1}, kDuration);
    Step(30);
    EXPECT_EQ(completions, 2);
    // Cleared after the start, so this tween still lands on 3 but the count stays at 2.
    driver->DoScale({3, 3, 3}, kDuration).ClearCompleteAction();
    Step(30);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(object.transform().localScale(), glm::vec3(3.0f));
}

TEST_F(KioTweenTest, OneAxisKeepsTheOtherAsItWasAtTheStartEvenIfMovedMeanwhile) {
    GameObject& object = Target();
    auto* rect = object.GetComponent<RectTransform>();
    object.AddComponent<KioTweenAnchorPosDriver>()->DoAnchorPosX(200.0f, kDuration);
    Step(3);
    // Moves y from 20 to 500 in mid-tween, while only x is being driven.
    rect->anchoredPosition({rect->anchoredPosition().x, 500.0f});
    // A frame adds its step to the position it finds, and the step in y is 0, so 500 survives
    // until the landing writes the full target (200, 20).
    Step();
    EXPECT_EQ(rect->anchoredPosition().y, 500.0f) << "a change by other code is carried along";
    Step(30);
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(200.0f, 20.0f))
        << "the snap puts the stored y back";
}

TEST_F(KioTweenTest, AFadeLowersOnlyTheAlphaAndOverwritesColoursSetMeanwhile) {
    GameObject& object = Target();
    Image* image = object.GetComponent<Image>();
    KioTweenExtension::KioTweenDoFade(*image, 0.0f, kDuration);
    Step(9);
    EXPECT_EQ(glm::vec3(image->color()), glm::vec3(1.0f));
    EXPECT_NEAR(image->color().w, 0.5f, 1e-3f);
    // Black at full alpha differs from the driver's colour in every channel.
    image->color({0, 0, 0, 1});
    // Unlike the anchored position, the colour is not read back from the object: the driver writes
    // its own copy whole, so one frame is enough to wipe out the black.
    Step();
    EXPECT_EQ(glm::vec3(image->color()), glm::vec3(1.0f))
        << "the driver writes the colour it keeps";
    Step(30);
    EXPECT_EQ(image->color(), glm::vec4(1, 1, 1, 0));
}

TEST_F(KioTweenTest, ADriverWithoutItsComponentSaysSoAndStaysIdle) {
    GameObject* bare = world.CreateObject("Bare");
    auto* fade = bare->AddComponent<KioTweenColorDriver>();
    auto* slide = bare->AddComponent<KioTweenAnchorPosDriver>();
    // Even a start that fails returns the driver, so calls chained on it still work.
    EXPECT_FALSE(fade->DoFade(0.0f, kDuration).isRunning());
    EXPECT_FALSE(slide->DoAnchorPosY(3.0f, kDuration).isRunning());
    Step(30);
    const std::vector<std::string> errors = logs.Lines(LogLevel::Error);
    // Still two after 30 frames: each failed start reports once, and the idle drivers do not
    // repeat it as they update.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              "KioTweenColorDriver on \"Bare\": the object has no Image; the tween does not run");
    EXPECT_EQ(errors[1],
              "KioTweenAnchorPosDriver on \"Bare\": the object has no RectTransform; the tween "
              "does not run");
}

}  // namespace
}  // namespace ss
