// Drawing a frame lays the interface out, and a window draws after every frame while a run
// without a screen does not: the game must come out the same either way, or a game played
// in the window would not replay without one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "content/state_dump.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "engine/scripted_input.h"
#include "platform/ui.h"

namespace ss::app {
namespace {

// A game recorded in a 540x960 window (seed 24301) whose replay without a screen once ended
// elsewhere: a tap in one frame, then a drag to the right and one to the left.
constexpr const char* kScript = R"(0.0166 move 270.5 479.5
1.0333 down 270.5 539.5
1.0333 up 270.5 539.5
1.4499 down 224.5 439.5
1.4666 move 248.5 439.5
1.4999 move 272.5 439.5
1.5166 move 296.5 439.5
1.5333 move 320.5 439.5
1.5666 move 344.5 439.5
1.5833 move 368.5 439.5
1.6166 move 392.5 439.5
1.6333 move 416.5 439.5
1.6666 move 440.5 439.5
1.6833 up 440.5 439.5
1.9999 down 416.5 439.5
2.0166 move 392.5 439.5
2.0333 move 368.5 439.5
2.0666 move 344.5 439.5
2.0833 move 320.5 439.5
2.1166 move 296.5 439.5
2.1333 move 272.5 439.5
2.1666 move 248.5 439.5
2.1833 move 224.5 439.5
2.2166 move 200.5 439.5
2.2333 up 200.5 439.5
)";

std::string PlayedState(bool drawEveryFrame) {
    Options options;
    options.headless = true;
    options.scenePath = std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
    RuntimeOptions runtime;
    runtime.inMemorySettings = true;
    runtime.seed = 24301;
    runtime.screenSize = {540, 960};
    std::string error;
    std::unique_ptr<World> world = LoadSceneWorld(options, runtime, error);
    EXPECT_NE(world, nullptr) << error;
    if (world == nullptr) return "";
    auto script = ScriptedInput::Parse(kScript, "script", error);
    EXPECT_TRUE(script.has_value()) << error;
    if (!script) return "";
    std::vector<UiDrawItem> drawList;
    for (int frame = 1; frame <= 299; ++frame) {
        script->Feed(world->input(), static_cast<double>(frame) / 60.0);
        FrameDriver::Tick(*world, 1.0f / 60.0f);
        if (drawEveryFrame) world->Service<UiSystem>().CollectDrawList(drawList);
    }
    return content::DumpStateText(*world);
}

TEST(DrawnFrames, AGameDrawnEveryFrameEndsAsTheSameGameUndrawn) {
    const std::string undrawn = PlayedState(false);
    ASSERT_FALSE(undrawn.empty());
    EXPECT_TRUE(undrawn == PlayedState(true))
        << "drawing the frames changed the game; undrawn it ended as:\n"
        << undrawn.substr(0, 2000);
}

}  // namespace
}  // namespace ss::app
