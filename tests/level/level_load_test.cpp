// The content loader refuses a scene whose level maps the level flow cannot play.
#include <gtest/gtest.h>

#include "content/game_content.h"
#include "content/scene_loader.h"
#include "world_fixture.h"

namespace ss {
namespace {

std::string Map(const std::string& name, bool withEndPoint = true) {
    std::string children = R"({ "name": "WinCam", "tag": "WinCam" })";
    if (withEndPoint) children += R"(, { "name": "EndPoint", "tag": "EndPoint" })";
    return R"({ "version": 1, "map": { "name": ")" + name + R"(", "children": [)" + children + "] } }";
}

content::ContentFiles SceneWithMaps(int count, bool lastHasEndPoint = true) {
    content::ContentFiles files;
    std::string names;
    std::string paths;
    for (int k = 0; k < count; ++k) {
        const std::string name = "Map" + std::to_string(k);
        names += (k ? ", \"" : "\"") + name + "\"";
        paths += (k ? ", \"/" : "\"/") + name + "\"";
        files.maps.push_back({"maps/" + name + ".json", Map(name, lastHasEndPoint || k + 1 < count)});
    }
    files.scene = {"scene.json", R"({ "version": 1, "maps": [)" + names + R"(], "objects": [
        { "name": "Level", "components": [{ "type": "LevelManager", "fields": { "maps": [)" + paths + R"(] } }] }
    ] })"};
    return files;
}

class LevelLoadTest : public test::WorldFixture {
protected:
    LevelLoadTest() { content::RegisterGameComponents(world); }
    bool Load(const content::ContentFiles& files) {
        content::LoadOptions options;
        options.checks = content::GameLoadChecks();
        content::LoadedContent loaded;
        return content::LoadContent(world, files, options, loaded, error);
    }
    std::string error;
};

TEST_F(LevelLoadTest, OneMapIsRefusedWithTheReason) {
    EXPECT_FALSE(Load(SceneWithMaps(1)));
    EXPECT_NE(error.find("at least two are needed"), std::string::npos) << error;
    EXPECT_EQ(world.roots().size(), 0u) << "nothing of a refused load stays";
}

TEST_F(LevelLoadTest, AMapWithoutAnEndPointIsRefused) {
    EXPECT_FALSE(Load(SceneWithMaps(2, /*lastHasEndPoint=*/false)));
    EXPECT_NE(error.find("\"Map1\") has no object tagged \"EndPoint\""), std::string::npos) << error;
}

TEST_F(LevelLoadTest, TwoCompleteMapsLoad) {
    EXPECT_TRUE(Load(SceneWithMaps(2))) << error;
}

}  // namespace
}  // namespace ss
