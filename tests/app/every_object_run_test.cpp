// One headless run of the game's first map, which meets every kind of track object, played
// with its winning script: the first tap, a stack for the wall's gap, a spread for the middle
// block and back. The crate in front of the hostage falls to the first shots, the hostage is
// freed and joins, the gate raises the three soldiers' level and fire rate, the enemies and
// the boss die and their money lands on the counter, the pillar at the end kills the soldier
// in its path (whose helmet has its own look again once it is back in its pool), and the
// rest win. Checked in the runner's state dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/headless_runner.h"
#include "game_run.h"

namespace ss::app {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class EveryObjectRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("every_object_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The run's dump, or null with the runner's message as a failure.
    json Run(double seconds) {
        Options options;
        options.headless = true;
        options.scenePath = std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
        options.seed = 7;
        options.seconds = seconds;
        options.inputPath = (dir / "map1_win.txt").string();
        std::ofstream(options.inputPath) << test::LevelScript("map1_win.txt");
        options.dumpPath = (dir / "dump.json").string();
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunHeadless(options, out, err), 0) << err.str();
        std::ifstream in(options.dumpPath);
        return in.good() ? json::parse(in) : json();
    }

    // Every object at the path (clones share theirs).
    static std::vector<const json*> All(const json& dump, const std::string& path) {
        std::vector<const json*> found;
        for (const json& o : dump["objects"]) {
            if (o["path"] == path) found.push_back(&o);
        }
        return found;
    }
    static const json& Object(const json& dump, const std::string& path) {
        static const json none = json::object();
        std::vector<const json*> found = All(dump, path);
        EXPECT_EQ(found.size(), 1u) << path;
        return found.empty() ? none : *found[0];
    }
    static const json& Component(const json& object, const std::string& type) {
        static const json none = json::object();
        for (const json& c : object["components"]) {
            if (c["type"] == type) return c;
        }
        ADD_FAILURE() << "no " << type << " on " << object.value("path", "?");
        return none;
    }
    static const json& State(const json& dump, const std::string& path, const std::string& type) {
        return Component(Object(dump, path), type)["state"];
    }

    fs::path dir;
};

TEST_F(EveryObjectRunTest, TheFirstMapMeetsEachObjectOnTheWayToTheWin) {
    const json dump = Run(13.0);
    ASSERT_TRUE(dump.contains("objects"));

    const json& level = State(dump, "/Managers/Level", "LevelManager");
    EXPECT_TRUE(level["gameSuccess"]) << "the squad reached the end point";
    EXPECT_EQ(level["level"], 0);

    // The two enemies and the boss are down, and the pickups they dropped were touched and
    // flew to the counter: 110 is in the balance.
    for (const char* enemy : {"/Map1/Enemy1", "/Map1/Enemy2", "/Map1/Boss"})
        EXPECT_TRUE(State(dump, enemy, "Enemy")["isDead"]) << enemy;
    EXPECT_EQ(State(dump, "/Managers/UIManager", "UIManager")["Money"], 110.0);

    // The disposable crate lies flat with its collider off; the pillar still stands.
    EXPECT_FALSE(Component(Object(dump, "/Map1/HostageCrate"), "BoxCollider")["enabled"]);
    EXPECT_TRUE(Component(Object(dump, "/Map1/Pillar"), "BoxCollider")["enabled"]);

    // Freed: the hostage stays where it stood, its figure walked into the squad and hid.
    const json& hostage = Object(dump, "/Map1/Hostage");
    EXPECT_TRUE(hostage["active"]);
    EXPECT_TRUE(Component(hostage, "Hostage")["state"]["isSaved"]);
    EXPECT_FALSE(Object(dump, "/SolidersParent/Figure")["active"]);
    EXPECT_FALSE(Object(dump, "/SolidersParent/Figure/Rope")["active"]);

    // Two of the three soldiers met the win wall, at level 2 (1 from their making, 1 from
    // the gate): the hostage's joined before the gate, so all three passed it; the pillar
    // took the one on the row's outer point.
    std::vector<const json*> winners = All(dump, "/Solider");
    ASSERT_EQ(winners.size(), 2u);
    std::vector<int> levels;
    for (const json* w : winners) {
        const json& s = Component(*w, "Solider")["state"];
        EXPECT_FALSE(s["isDead"]);
        levels.push_back(s["soliderLevel"]);
    }
    EXPECT_EQ(levels, (std::vector<int>{2, 2})) << "each passed the gate once";
    EXPECT_EQ(State(dump, "/Managers/Squad", "SolidersManager")["aliveSolidersCount"], 2);

    // The pillar's victim is back in its pool still wearing the gate's helmet, and the
    // helmet has its own material again.
    std::vector<const json*> pooled = All(dump, "/Managers/Pools/FromScript/Solider");
    ASSERT_EQ(pooled.size(), 1u);
    EXPECT_FALSE((*pooled[0])["active"]);
    EXPECT_TRUE(Object(dump, "/Managers/Pools/FromScript/Solider/Items/Item1")["active"]);
    EXPECT_EQ(Component(Object(dump, "/Managers/Pools/FromScript/Solider/Items/Item1/Helmet"),
                        "MeshRenderer")["fields"]["material"],
              "Item");
}

}  // namespace
}  // namespace ss::app
