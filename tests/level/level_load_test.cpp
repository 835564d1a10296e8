// The content loader refuses a scene whose level maps the level flow cannot play, and names
// the file and the object at fault: a map's own file when the map is, the scene when the
// level manager's list is.
#include <gtest/gtest.h>

#include "content/game_content.h"
#include "content/scene_loader.h"
#include "world_fixture.h"

namespace ss {
namespace {

// This is a fragment of a JSON array, without its brackets, so that a test can use it alone or put
// another child before it. It stays on one line so that it does not shift the line numbers the
// messages quote.
constexpr const char* kComplete =
    R"({ "name": "WinCam", "tag": "WinCam" }, { "name": "EndPoint", "tag": "EndPoint" })";

// maps: the children of each map, one map per entry; listed: the level manager's "maps".
content::ContentFiles Scene(const std::vector<std::string>& maps, const std::string& listed) {
    content::ContentFiles files;
    std::string names;
    for (size_t k = 0; k < maps.size(); ++k) {
        const std::string name = "Map" + std::to_string(k);
        // Every map goes into the scene's own list, whether or not the level manager lists it. Two
        // maps give "Map0", "Map1", with no comma before the first.
        names += (k ? ", \"" : "\"") + name + "\"";
        files.maps.push_back(
            {"maps/" + name + ".json", R"({ "version": 1, "map": { "name": ")" + name + R"(",
  "children": [)" + maps[k] + "] } }"});
    }
    files.scene = {"scene.json", R"({ "version": 1, "maps": [)" + names + R"(], "objects": [
        { "name": "Level", "components": [{ "type": "LevelManager", "fields": { "maps": [)" +
                                     listed + R"(] } }] }
    ] })"};
    return files;
}

class LevelLoadTest : public test::WorldFixture {
protected:
    LevelLoadTest() {
        test::InstallGraphicsAndUi(world);
        content::RegisterGameTypesAndActions(world);
    }
    // The loaded content is dropped on return, so tests judge a load by the result, the message
    // and what is left in the world.
    bool Load(const content::ContentFiles& files) {
        content::LoadOptions options;
        options.checks = content::GameLoadChecks();
        content::LoadedContent loaded;
        return content::LoadContent(world, files, options, loaded, error);
    }
    std::string error;
};

struct RefusedCase {
    const char* name;
    std::vector<std::string> maps;
    const char* listed;
    const char* error;  // the whole message
};

// Each row holds one fault, with the other maps complete, so the message can come from that fault
// alone. Indexes in the messages count from zero.
const RefusedCase kRefused[] = {
    {"OneMap",
     {kComplete},
     R"("/Map0")",
     "scene.json:2: /objects/0: LevelManager on \"/Level\": \"maps\" lists 1 level map(s); at "
     "least two are needed, "
     "because levels cycle through every map but the last"},
    {"NoEndPoint",
     {kComplete, R"({ "name": "WinCam", "tag": "WinCam" })"},
     R"("/Map0", "/Map1")",
     "maps/Map1.json:1: /map: LevelManager on \"/Level\": \"maps\"[1] (\"Map1\") has no object "
     "tagged \"EndPoint\""},
    {"InactiveWinCam",
     {kComplete,
      R"({ "name": "WinCam", "tag": "WinCam", "active": false }, { "name": "EndPoint", "tag": "EndPoint" })"},
     R"("/Map0", "/Map1")",
     "maps/Map1.json:2: /map/children/0: LevelManager on \"/Level\": \"maps\"[1] (\"Map1\"): "
     "\"/Map1/WinCam\", tagged "
     "\"WinCam\", is inactive while its map is shown, and the level flow finds only active ones"},
    {"EndPointUnderAnInactiveParent",
     {R"({ "name": "WinCam", "tag": "WinCam" }, { "name": "Track", "active": false, "children": [
        { "name": "EndPoint", "tag": "EndPoint" }] })",
      kComplete},
     R"("/Map0", "/Map1")",
     "maps/Map0.json:3: /map/children/1/children/0: LevelManager on \"/Level\": \"maps\"[0] "
     "(\"Map0\"): "
     "\"/Map0/Track/EndPoint\", tagged \"EndPoint\", is inactive while its map is shown, and the "
     "level flow finds only "
     "active ones"},
    {"AMapListedTwice",
     {kComplete, kComplete},
     R"("/Map0", "/Map1", "/Map0")",
     "scene.json:2: /objects/0: LevelManager on \"/Level\": \"maps\"[2] (\"Map0\") is listed "
     "before as \"maps\"[0]; "
     "showing one would hide the other, so each map is listed once"},
};

class LevelLoadRefusal : public LevelLoadTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(LevelLoadRefusal, IsRefusedAtThePlaceOfTheFault) {
    EXPECT_FALSE(Load(Scene(GetParam().maps, GetParam().listed)));
    EXPECT_EQ(error, GetParam().error);
    // The valid maps of a refused scene must be gone too, not just the one at fault.
    EXPECT_EQ(world.roots().size(), 0u) << "nothing of a refused load stays";
}

// The row's name becomes the test's suffix, so it must be unique and made of characters a test
// name allows.
INSTANTIATE_TEST_SUITE_P(Scenes, LevelLoadRefusal, ::testing::ValuesIn(kRefused),
                         [](const auto& p) { return std::string(p.param.name); });

// The spare comes before the active camera, so a check that judged the first tagged object it met
// would wrongly refuse this map.
TEST_F(LevelLoadTest, CompleteMapsLoadWithAnInactiveSpareTaggedObject) {
    // An inactive extra win camera does no harm while an active one is there.
    const std::string withSpare =
        std::string(R"({ "name": "Spare", "tag": "WinCam", "active": false }, )") + kComplete;
    EXPECT_TRUE(Load(Scene({withSpare, kComplete}, R"("/Map0", "/Map1")"))) << error;
}

}  // namespace
}  // namespace ss
