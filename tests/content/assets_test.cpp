// The shipped Assets load cleanly into a full runtime with the game's component types and
// run: every designer file in the repository is held to the loader's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "combat/obs.h"
#include "content/game_content.h"
#include "content/scene_loader.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "platform/scene.h"
#include "world_fixture.h"

namespace ss {
namespace {

std::unique_ptr<World> LoadGameScene() {
    RuntimeOptions options;
    options.inMemorySettings = true;
    std::unique_ptr<World> world = CreateRuntime(options);
    content::RegisterGameTypesAndActions(*world);
    content::LoadOptions load;
    load.checks = content::GameLoadChecks();
    content::LoadedContent loaded;
    std::string error;
    EXPECT_TRUE(content::LoadSceneFile(*world, std::string(SS_SOURCE_DIR) + "/Assets/scene.json",
                                       load, loaded, error))
        << error;
    return world;
}

// The lowest and highest world height of a unit-cube mesh drawn with the node's placement.
glm::vec2 CubeHeights(const Transform& node) {
    float low = std::numeric_limits<float>::infinity();
    float high = -low;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p = node.TransformPoint(glm::vec3(
            corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f));
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    return {low, high};
}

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

// A knocked-down crate tips over its far bottom edge and lies on the ground beside where it
// stood, the whole box above the ground's top (y 0), as it stood.
TEST(ShippedAssets, AFallenCrateLiesOnTheGroundNotInIt) {
    std::unique_ptr<World> world = LoadGameScene();
    ASSERT_NE(world, nullptr);
    FrameDriver::Tick(*world, 1.0f / 60.0f);
    GameObject* crate = world->FindByPath("/Map1/HostageCrate");
    ASSERT_NE(crate, nullptr);
    const Transform& box = world->FindByPath("/Map1/HostageCrate/Box")->transform();
    const glm::vec2 standing = CubeHeights(box);
    EXPECT_NEAR(standing.x, 0.0f, 0.01f) << "standing on the ground";
    const glm::vec3 stoodAt = box.position();

    crate->GetComponent<Obs>()->BreakedUp();
    for (int i = 0; i < 30; ++i) FrameDriver::Tick(*world, 1.0f / 60.0f);
    const glm::vec2 fallen = CubeHeights(box);
    EXPECT_NEAR(fallen.x, 0.0f, 0.01f) << "lying on the ground, not sunk into it";
    EXPECT_NEAR(fallen.y, standing.y, 0.01f);
    EXPECT_NEAR(box.position().x, stoodAt.x, 0.01f);
    EXPECT_GT(std::abs(box.position().z - stoodAt.z), 1.0f) << "it tipped over, not sank";
}

}  // namespace
}  // namespace ss
