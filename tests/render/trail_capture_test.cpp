// Trails record where their node went; screen captures are fulfilled at the end of the frame.
#include <algorithm>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render_install.h"
#include "engine/runtime.h"
#include "platform/device.h"
#include "platform/render.h"
#include "platform/world_text.h"
#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

// Moves its node along +Z every frame, like a bullet in flight.
class Mover final : public Component {
public:
    // At 60 frames a second this is one unit per frame, so a node that started at the origin has z
    // equal to the number of frames run. The expected positions below rest on that.
    float speed = 60.0f;

protected:
    void Update() override { transform().Translate({0, 0, speed * time().deltaTime()}); }
};

// Installs rendering and UI at 1080 by 1920, the size that the capture test later expects its back
// end to receive.
class TrailCaptureTest : public WorldFixture {
protected:
    void SetUp() override { InstallRenderAndUi(world, {1080, 1920}); }
};

TEST_F(TrailCaptureTest, ATrailRecordsTheEndOfFramePositionsAndForgetsOldOnes) {
    GameObject* bullet = world.CreateObject("bullet");
    bullet->AddComponent<Mover>();  // 1 m a frame at 60 Hz
    auto* trail = bullet->AddComponent<TrailRenderer>();
    // A tenth of a second is six frames at 60 Hz. Points six frames apart at most, both ends
    // included, make seven, which is the upper bound checked below.
    trail->time(0.1f);
    Step(3);
    ASSERT_EQ(trail->positionCount(), 3u);
    // The first point is at 1 and not at the starting place 0, so sampling comes after Mover has
    // run in that frame.
    EXPECT_NEAR(trail->points()[0].position.z, 1.0f, 1e-4f) << "sampled after the frame's moves";
    EXPECT_NEAR(trail->points()[2].position.z, 3.0f, 1e-4f);
    Step(10);
    EXPECT_LE(trail->positionCount(), 7u) << "points older than time() go";
    EXPECT_NEAR(trail->points().back().position.z, 13.0f, 1e-4f);
}

TEST_F(TrailCaptureTest, AClearedOrDisabledTrailDrawsNoStreakFromTheOldPlace) {
    GameObject* bullet = world.CreateObject("bullet");
    auto* trail = bullet->AddComponent<TrailRenderer>();
    Step();
    EXPECT_EQ(trail->positionCount(), 1u);

    // Back to the pool: cleared and disabled; moved to the gun; enabled again.
    trail->Clear();
    // Clearing drops the points already held, and disabling stops the next step from recording a
    // new one. Without the second call the count after that step would not stay at zero.
    trail->enabled(false);
    bullet->transform().position({0, 0, 50});
    Step();
    EXPECT_EQ(trail->positionCount(), 0u);
    // A disabled trail also leaves the graphics list, so a renderer walking that list does not
    // meet it.
    EXPECT_TRUE(world.Service<Graphics>().trails().empty());
    trail->enabled(true);
    Step();
    ASSERT_EQ(trail->positionCount(), 1u);
    // The one point lies at the new place. Had the point at the origin survived, the trail would
    // stretch over the 50 units between them.
    EXPECT_EQ(trail->points()[0].position, glm::vec3(0, 0, 50));
}

TEST_F(TrailCaptureTest, AStandingTrailAddsNoPointsAndALongOneKeepsItsNewest) {
    GameObject* bullet = world.CreateObject("bullet");
    auto* trail = bullet->AddComponent<TrailRenderer>();
    // The long lifetime keeps age from removing points, leaving standing still and the maximum
    // count as the limits under test.
    trail->time(100.0f);
    Step(5);
    // Five frames without movement leave a single point.
    EXPECT_EQ(trail->positionCount(), 1u);
    bullet->AddComponent<Mover>();
    Step(200);
    // The 200 moves are meant to outrun the maximum, so the count stops at kMaxPoints and the
    // newest position, z 200, must still be the last point.
    EXPECT_EQ(trail->positionCount(), TrailRenderer::kMaxPoints);
    // The tolerance is wider than in the shorter test because 200 additions of a float step gather
    // more rounding.
    EXPECT_NEAR(trail->points().back().position.z, 200.0f, 1e-2f);
}

TEST_F(TrailCaptureTest, ACaptureIsWrittenAtTheEndOfTheFrameByTheBackEnd) {
    std::vector<std::string> written;
    std::vector<glm::ivec2> sizes;
    // The mover starts at 0 and goes up, so -1 can't be mistaken for a captured position.
    float zAtCapture = -1.0f;
    GameObject* mover = world.CreateObject("mover");
    mover->AddComponent<Mover>();
    Graphics& graphics = world.Service<Graphics>();
    // The back end refers to locals of this test, so it may be called only while they exist. It
    // reads the mover's position at the moment of capture, which is what places the capture after
    // the updates.
    graphics.SetCaptureBackEnd([&](const std::string& path, glm::ivec2 size) {
        written.push_back(path);
        sizes.push_back(size);
        zAtCapture = mover->transform().position().z;
        return true;
    });
    graphics.CaptureScreenshot("shots/1080x1920_a.png");
    graphics.CaptureScreenshot("shots/1080x1920_b.png");
    EXPECT_EQ(graphics.pendingCaptures().size(), 2u);
    EXPECT_TRUE(written.empty()) << "nothing is written before the frame ends";
    Step();
    // Requests are fulfilled in the order in which they were made.
    EXPECT_EQ(written,
              (std::vector<std::string>{"shots/1080x1920_a.png", "shots/1080x1920_b.png"}));
    EXPECT_EQ(sizes[0], glm::ivec2(1080, 1920));
    EXPECT_NEAR(zAtCapture, 1.0f, 1e-4f) << "the picture shows the frame after its updates";
    EXPECT_TRUE(graphics.pendingCaptures().empty());
    Step();
    EXPECT_EQ(written.size(), 2u) << "each request is written once";
}

TEST_F(TrailCaptureTest, ACaptureThatFailsOrHasNoRendererIsReportedNotClaimed) {
    Graphics& graphics = world.Service<Graphics>();
    // No back end has been set here, so the default one answers.
    graphics.CaptureScreenshot("nowhere.png");
    Step();
    EXPECT_EQ(logs.Lines(LogLevel::Warning).size(), 1u) << "the default back end says why";
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "screen capture: \"nowhere.png\" was not written"));

    // A back end reports failure by returning false, and that leads to the same error naming the
    // path as the default one gives.
    graphics.SetCaptureBackEnd([](const std::string&, glm::ivec2) { return false; });
    graphics.CaptureScreenshot("full-disk.png");
    Step();
    EXPECT_TRUE(
        logs.Contains(LogLevel::Error, "screen capture: \"full-disk.png\" was not written"));

    // An empty path is turned away in the call itself: nothing is pending even though no frame has
    // run.
    graphics.CaptureScreenshot("");
    EXPECT_TRUE(graphics.pendingCaptures().empty());
}

TEST_F(TrailCaptureTest, CapturesAreTakenWhileTheGameIsFrozen) {
    int captures = 0;
    // The pre-increment makes the result true on the first call, so the capture counts as written.
    world.Service<Graphics>().SetCaptureBackEnd(
        [&](const std::string&, glm::ivec2) { return ++captures > 0; });
    // With a scale of 0 game time stands still, but the step still reaches the end of the frame,
    // where captures are taken.
    world.time().timeScale(0.0f);
    world.Service<Graphics>().CaptureScreenshot("frozen.png");
    Step();
    EXPECT_EQ(captures, 1);
}

// Five of a drawn kind leave and rejoin their graphics list by hiding, disabling and
// destroying, each exactly once, whatever places the removals moved the others to.
template <class T, class List>
void CheckLeaveAndRejoin(World& world, List listOf, const std::function<void()>& step) {
    std::vector<T*> drawn;
    for (int i = 0; i < 5; ++i)
        drawn.push_back(world.CreateObject("drawn" + std::to_string(i))->AddComponent<T>());
    Graphics& graphics = world.Service<Graphics>();
    // Sorting makes the comparison ignore the order of the list, which removals may change.
    // Duplicates stay in the vector, so an object listed twice still fails the check.
    auto listed = [&] {
        const auto list = listOf(graphics);
        std::vector<const void*> out(list.begin(), list.end());
        std::sort(out.begin(), out.end());
        return out;
    };
    // Turns indices into drawn into the same sorted pointer form that listed gives, so the two
    // results can be compared directly.
    auto expect = [&](std::initializer_list<int> shown) {
        std::vector<const void*> out;
        for (int i : shown) out.push_back(drawn[static_cast<size_t>(i)]);
        std::sort(out.begin(), out.end());
        return out;
    };
    // Hiding the object and disabling the component are separate ways out of the list. Using one
    // on 1 and the other on 4 leaves 0, 2 and 3.
    drawn[1]->gameObject().SetActive(false);
    drawn[4]->enabled(false);
    EXPECT_EQ(listed(), expect({0, 2, 3}));
    // One entry leaves while another returns, so 1 takes its place in the list again after 0 has
    // gone.
    drawn[0]->gameObject().SetActive(false);
    drawn[1]->gameObject().SetActive(true);
    EXPECT_EQ(listed(), expect({1, 2, 3}));
    drawn[4]->enabled(true);
    // From here on drawn[2] points at a destroyed component, so the later checks must not use
    // index 2.
    world.Destroy(&drawn[2]->gameObject());
    // The frame is run through a callback because this is a free function and Step belongs to the
    // fixture.
    step();
    EXPECT_EQ(listed(), expect({1, 3, 4}));
    drawn[1]->enabled(false);
    drawn[4]->gameObject().SetActive(false);
    drawn[0]->gameObject().SetActive(true);
    // Starting from 1, 3 and 4, the two that leave and the 0 that returns give 0 and 3. Index 0
    // had been hidden since the second round.
    EXPECT_EQ(listed(), expect({0, 3}));
}

TEST_F(TrailCaptureTest, RenderersLeaveAndRejoinTheListEachOnce) {
    CheckLeaveAndRejoin<MeshRenderer>(
        world, [](Graphics& g) { return g.renderers(); }, [this] { Step(); });
}

TEST_F(TrailCaptureTest, TrailsLeaveAndRejoinTheListEachOnce) {
    CheckLeaveAndRejoin<TrailRenderer>(
        world, [](Graphics& g) { return g.trails(); }, [this] { Step(); });
}

TEST_F(TrailCaptureTest, TheRendererFindsWhatToDrawInTheGraphicsLists) {
    GameObject* body = world.CreateObject("body");
    auto* mesh = body->AddComponent<MeshRenderer>();
    // Skinned renderers share one list with plain ones, so the two objects together give a size of
    // 2, in the order they were created.
    auto* skin = world.CreateObject("enemy")->AddComponent<SkinnedMeshRenderer>();
    auto* label = world.CreateObject("health")->AddComponent<WorldText>();
    label->text("10");
    Graphics& graphics = world.Service<Graphics>();
    EXPECT_EQ(graphics.renderers().size(), 2u);
    EXPECT_EQ(graphics.renderers()[0], mesh);
    EXPECT_EQ(graphics.renderers()[1], skin);
    ASSERT_EQ(graphics.texts().size(), 1u);
    EXPECT_EQ(graphics.texts()[0]->text(), "10");

    body->SetActive(false);
    label->gameObject().SetActive(false);
    EXPECT_EQ(graphics.renderers().size(), 1u);
    EXPECT_TRUE(graphics.texts().empty()) << "a hidden label is not drawn";
    world.Destroy(&skin->gameObject());
    Step();
    EXPECT_TRUE(graphics.renderers().empty());
}

TEST_F(TrailCaptureTest, TheScreenSizeIsOneForTheWholeGame) {
    // This test builds a runtime of its own and leaves the fixture's world aside, because the size
    // has to come in through the options.
    RuntimeOptions options;
    options.inMemorySettings = true;
    options.screenSize = {720, 1280};
    auto runtime = CreateRuntime(options);
    EXPECT_EQ(runtime->Service<Graphics>().screenSize(), glm::ivec2(720, 1280));
    // The new size is set on Graphics and read back from Device, which shows that both report the
    // same value.
    runtime->Service<Graphics>().screenSize({1080, 2400});
    EXPECT_EQ(runtime->Service<Device>().screenSize(), glm::ivec2(1080, 2400));
}

}  // namespace
}  // namespace ss
