// The shipped Assets load cleanly into a full runtime with the game's component types and
// run: every designer file in the repository is held to the loader's rules.
#include <gtest/gtest.h>

#include "content/game_content.h"
#include "content/scene_loader.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "world_fixture.h"

namespace ss {
namespace {

TEST(ShippedAssets, TheGameSceneAndTheDemoLoadAndRunWithoutErrors) {
    for (const char* scene : {"/Assets/scene.json", "/Assets/demo/scene.json"}) {
        SCOPED_TRACE(scene);
        RuntimeOptions options;
        options.inMemorySettings = true;
        std::unique_ptr<World> world = CreateRuntime(options);
        test::LogRecorder logs(world->log());
        content::RegisterGameTypesAndActions(*world);
        content::LoadOptions load;
        load.checks = content::GameLoadChecks();
        content::LoadedContent loaded;
        std::string error;
        ASSERT_TRUE(
            content::LoadSceneFile(*world, std::string(SS_SOURCE_DIR) + scene, load, loaded, error))
            << error;
        EXPECT_FALSE(loaded.objects.empty());
        for (int i = 0; i < 60; ++i) FrameDriver::Tick(*world, 1.0f / 60.0f);
        EXPECT_TRUE(logs.Lines(LogLevel::Error).empty());
        EXPECT_TRUE(logs.Lines(LogLevel::Warning).empty());
    }
}

}  // namespace
}  // namespace ss
