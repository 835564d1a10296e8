// The graphics and UI services install themselves on first use, wherever that happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/ui.h"
#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

TEST_F(WorldFixture, AServiceFirstUsedInsideAStageHookIsSafe) {
    // A bare world: the first use of each service comes from inside a running stage, which
    // adds that service's own hook to the list being run.
    std::vector<std::string> written;
    world.AddStageHook(FrameStage::EndOfFrame, [&] {
        Graphics& graphics = Graphics::Of(world);
        if (graphics.pendingCaptures().empty() && written.empty()) {
            graphics.SetCaptureBackEnd([&](const std::string& path, glm::ivec2) {
                written.push_back(path);
                return true;
            });
            graphics.CaptureScreenshot("late.png");
        }
    });
    world.AddStageHook(FrameStage::Physics, [&] { UiSystem::Of(world); });
    Step();
    EXPECT_TRUE(written.empty()) << "a hook added during its stage starts next frame";
    Step();
    EXPECT_EQ(written, (std::vector<std::string>{"late.png"}));
    EXPECT_NE(world.TryService<UiSystem>(), nullptr);
    EXPECT_EQ(Graphics::Of(world).screenSize(), glm::ivec2(1080, 1920))
        << "the default portrait screen";
}

}  // namespace
}  // namespace ss
