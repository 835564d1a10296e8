// Colour tweens on materials and UI graphics: the alpha-only fade, a released material,
// a destroyed image, and a gate shown again while its fade still runs.
#include <gtest/gtest.h>

#include <functional>

#include "engine/render_install.h"
#include "engine/services.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

// Checks what colour and fade tweens do to materials and images while they run, when they are
// killed and when their target goes away. The fixture installs the render services first, then the
// tweens, and gives the tests a copy of the Gate material to work on. A tween is started, the
// world is stepped for part or all of its duration, and the target's colour, the completion count
// and runningCount show how it ended. The durations are chosen so that a tween that should have
// stopped would have had time to finish.
class ColourTweenTest : public WorldFixture {
protected:
    void SetUp() override {
        InstallRenderAndUi(world, {1080, 1920});
        tweens = &InstallTweens(world);
        library = &world.Service<Graphics>().materials();
        gate = library->Instantiate(library->Create("Gate", {0.2f, 0.6f, 1.0f, 1.0f}));
    }
    // Points at the service returned by InstallTweens, as library points into Graphics; the
    // fixture owns neither.
    Tweens* tweens = nullptr;
    MaterialLibrary* library = nullptr;
    Material gate;
};

TEST_F(ColourTweenTest, MaterialFadeChangesOnlyTheAlphaAndLandsOnIt) {
    // Linear easing makes the value at half time predictable: from 1 to 0 over one second gives
    // 0.5 after half a second.
    tweens->Fade(gate, 0.0f, 1.0f, Ease::Linear);
    StepSeconds(0.5);
    EXPECT_NEAR(gate.alpha(), 0.5f, 0.02f);
    gate.color({1.0f, 0.0f, 0.0f, gate.alpha()});  // someone else recolours it meanwhile
    // Brings the total to 1.05 s, past the one-second fade. The red set in between survives
    // because the fade writes nothing but the alpha.
    StepSeconds(0.55);
    EXPECT_EQ(gate.color(), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(ColourTweenTest, ZeroDurationLandsInTheCallAndLeavesARunningFadeAlone) {
    tweens->Fade(gate, 0.0f, 1.0f);
    StepSeconds(0.4);
    int completions = 0;
    tweens->Fade(gate, 1.0f, 0.0f, [&] { ++completions; });  // a restart's Show
    EXPECT_EQ(gate.alpha(), 1.0f);
    EXPECT_EQ(completions, 1);
    // The one still running is the first fade; the instant one neither replaced it nor stayed
    // behind.
    EXPECT_EQ(tweens->runningCount(), 1);
    // The total is now 1.1 s, so the first fade has ended and its 0 has replaced the 1 set by the
    // instant call.
    StepSeconds(0.7);
    EXPECT_EQ(gate.alpha(), 0.0f);
}

TEST_F(ColourTweenTest, ReleasedMaterialEndsItsTweenSilently) {
    int completions = 0;
    tweens->Color(gate, glm::vec4(0.0f), 0.5f, [&] { ++completions; });
    // Two frames put the tween under way, so the release meets one in progress.
    Step(2);
    library->Release(gate);
    StepSeconds(0.6);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens->runningCount(), 0);
}

TEST_F(ColourTweenTest, ImageColourAndFadeWithKillAndDestroy) {
    GameObject* object = world.CreateObject("Icon");
    auto* image = object->AddComponent<Image>();
    image->color({1.0f, 1.0f, 1.0f, 1.0f});
    tweens->Color(*image, {0.0f, 0.0f, 0.0f, 1.0f}, 0.2f);
    StepSeconds(0.25);
    EXPECT_EQ(image->color(), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));

    tweens->Fade(*image, 0.0f, 0.5f);
    StepSeconds(0.1);
    // The result is the number of tweens ended. The colour tween above has already finished, so
    // just the fade counts.
    EXPECT_EQ(tweens->Kill(image), 1);
    const float stopped = image->color().w;
    EXPECT_GT(stopped, 0.0f);
    StepSeconds(0.5);
    EXPECT_EQ(image->color().w, stopped);

    int completions = 0;
    tweens->Fade(*image, 0.0f, 0.5f, [&] { ++completions; });
    Step(2);
    // After this neither image nor object may be used, so the checks below read the counters
    // alone.
    world.Destroy(object);
    StepSeconds(0.6);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens->runningCount(), 0);
}

// Kill ends a target's colour and fade tweens where they stand, whatever the target.
TEST_F(ColourTweenTest, KillStopsTheColourAndFadeOfEachKindOfTarget) {
    auto* image = world.CreateObject("Icon")->AddComponent<Image>();
    struct Case {
        const char* name;
        // The counter comes in as a pointer, and the completion callbacks copy that pointer,
        // because they can run after start has returned.
        std::function<void(int*)> start;  // counts completions
        // An image is named to Kill by its address, a material by its identity(), so each case
        // brings its own call.
        std::function<int()> kill;
        std::function<glm::vec4()> read;
    };
    const glm::vec4 black(0.0f, 0.0f, 0.0f, 1.0f);
    const Case cases[] = {
        {"image colour",
         [&](int* done) { tweens->Color(*image, black, 0.5f, [done] { ++*done; }); },
         [&] { return tweens->Kill(image); }, [&] { return image->color(); }},
        {"image fade", [&](int* done) { tweens->Fade(*image, 0.0f, 0.5f, [done] { ++*done; }); },
         [&] { return tweens->Kill(image); }, [&] { return image->color(); }},
        {"material colour",
         [&](int* done) { tweens->Color(gate, black, 0.5f, [done] { ++*done; }); },
         [&] { return tweens->Kill(gate.identity()); }, [&] { return gate.color(); }},
        {"material fade", [&](int* done) { tweens->Fade(gate, 0.0f, 0.5f, [done] { ++*done; }); },
         [&] { return tweens->Kill(gate.identity()); }, [&] { return gate.color(); }},
    };
    for (const Case& c : cases) {
        // Both targets go back to white, since the previous case left one of them part way. White
        // is also the value that the check for a started tween compares against.
        image->color(glm::vec4(1.0f));
        gate.color(glm::vec4(1.0f));
        int completions = 0;
        c.start(&completions);
        StepSeconds(0.1);
        EXPECT_EQ(c.kill(), 1) << c.name;
        const glm::vec4 stopped = c.read();
        EXPECT_NE(stopped, glm::vec4(1.0f)) << c.name << " had started";
        // Together with the 0.1 s before the kill this makes 0.6 s, longer than the 0.5 s tween,
        // so one that had survived would have changed the colour and counted a completion.
        StepSeconds(0.5);
        EXPECT_EQ(c.read(), stopped) << c.name;
        EXPECT_EQ(completions, 0) << c.name;
        EXPECT_EQ(tweens->runningCount(), 0) << c.name;
    }
}

}  // namespace
}  // namespace ss
