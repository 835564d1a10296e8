// The graphics and UI services are installed explicitly, from anywhere (inside a running
// stage too), and reaching one that is not installed is a programmer error naming it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame_driver.h"
#include "engine/render_install.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

TEST_F(WorldFixture, AServiceInstalledInsideAStageHookIsSafe) {
    // Each install comes from inside a running stage, which adds that service's own hook
    // to the list being run.
    std::vector<std::string> written;
    FrameDriver::AddStageHook(world, FrameStage::EndOfFrame, [&] {
        if (world.TryService<Graphics>() != nullptr) return;
        Graphics& graphics = InstallGraphics(world, {1080, 1920});
        graphics.SetCaptureBackEnd([&](const std::string& path, glm::ivec2) {
            written.push_back(path);
            return true;
        });
        graphics.CaptureScreenshot("late.png");
    });
    FrameDriver::AddStageHook(world, FrameStage::Physics, [&] {
        if (world.TryService<UiSystem>() == nullptr && world.TryService<Graphics>() != nullptr)
            InstallUi(world);
    });
    Step();
    EXPECT_TRUE(written.empty()) << "a hook added during its stage starts next frame";
    Step();
    EXPECT_EQ(written, (std::vector<std::string>{"late.png"}));
    EXPECT_NE(world.TryService<UiSystem>(), nullptr);
    EXPECT_EQ(world.Service<Graphics>().screenSize(), glm::ivec2(1080, 1920));
}

TEST(ServiceDeathTest, AMissingServiceIsAnAssertNamingItsType) {
    if (!SS_ASSERTS_ENABLED) GTEST_SKIP() << "asserts are compiled out of this build";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    World world;
    EXPECT_DEATH(world.Service<Graphics>(), "no ss::Graphics is installed");
    InstallGraphics(world, {1080, 1920});
    EXPECT_DEATH(world.Service<UiSystem>(), "no ss::UiSystem is installed");
    EXPECT_DEATH(world.CreateObject("canvas")->AddComponent<Canvas>(),
                 "no ss::UiSystem is installed")
        << "a UI component reaches its service when it wakes";
}

}  // namespace
}  // namespace ss
