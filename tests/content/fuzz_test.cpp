// Seeded mutations of a valid scene, its templates and maps, and of the game's own scene:
// byte damage and structural damage. Each damaged set either loads or is refused with one message
// naming one of its files, and a refused load leaves nothing behind. Run under ASan this also shows
// that no path through the loader crashes or leaks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/game_content.h"
#include "content/scene_loader.h"
#include "content_fixture.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "world_fixture.h"

namespace ss {
namespace {

using nlohmann::json;

content::ContentFile ReadFixture(const std::string& relative) {
    std::ifstream in(test::FixturePath(relative));
    std::ostringstream text;
    text << in.rdbuf();
    return {relative, text.str()};
}

content::ContentFiles RichFiles() {
    content::ContentFiles files;
    files.scene = ReadFixture("rich/scene.json");
    files.templates = {ReadFixture("rich/templates/gun.json"),
                       ReadFixture("rich/templates/soldier.json")};
    files.maps = {ReadFixture("rich/maps/first.json"), ReadFixture("rich/maps/second.json")};
    return files;
}

std::vector<content::ContentFile*> AllOf(content::ContentFiles& files) {
    std::vector<content::ContentFile*> all{&files.scene};
    for (auto& f : files.templates) all.push_back(&f);
    for (auto& f : files.maps) all.push_back(&f);
    return all;
}

void DamageBytes(std::string& text, std::mt19937& rng) {
    static const char* const kTokens[] = {
        "{",  "}",     "[",           "]",      "\"",      ",",    ":",  "null", "1e999",
        "-1", "\"/\"", "\"Soldier\"", "\"..\"", "\\u0000", "true", "{}", "[]",   "0.5"};
    if (text.empty()) return;
    std::uniform_int_distribution<size_t> at(0, text.size() - 1);
    const size_t pos = at(rng);
    switch (rng() % 4) {
        case 0:
            text[pos] = static_cast<char>(32 + rng() % 95);
            break;
        case 1:
            text.erase(pos, 1 + rng() % 16);
            break;
        case 2:
            text.insert(pos, text.substr(at(rng), 1 + rng() % 24));
            break;
        default:
            text.insert(pos, kTokens[rng() % std::size(kTokens)]);
            break;
    }
}

void CollectNodes(json& node, std::vector<json*>& out) {
    out.push_back(&node);
    if (node.is_structured()) {
        for (auto& child : node) CollectNodes(child, out);
    }
}

void DamageStructure(std::string& text, std::mt19937& rng) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return;
    std::vector<json*> nodes;
    CollectNodes(doc, nodes);
    json& target = *nodes[rng() % nodes.size()];
    const json replacements[] = {nullptr,
                                 true,
                                 3,
                                 -1,
                                 2.5,
                                 "x",
                                 "/Managers",
                                 "Soldier",
                                 "Hand/Gun",
                                 json::array(),
                                 json::object(),
                                 json::array({1, 2, 3}),
                                 1e300,
                                 -2147483649.0};
    const unsigned choice = rng() % 3;
    if (choice == 0 && target.is_object() && !target.empty()) {
        auto it = target.begin();
        std::advance(it, static_cast<long>(rng() % target.size()));
        target.erase(it);
    } else if (choice == 1 && target.is_array() && !target.empty()) {
        target.push_back(target[rng() % target.size()]);
    } else {
        target = replacements[rng() % std::size(replacements)];
    }
    text = doc.dump();
}

// One to three damages, byte or structural, to files chosen by the seed.
content::ContentFiles Damaged(const content::ContentFiles& original, uint32_t seed) {
    std::mt19937 rng(seed);
    content::ContentFiles files = original;
    std::vector<content::ContentFile*> all = AllOf(files);
    const int damages = 1 + static_cast<int>(rng() % 3);
    for (int d = 0; d < damages; ++d) {
        std::string& text = all[rng() % all.size()]->text;
        if (rng() % 2 == 0) {
            DamageBytes(text, rng);
        } else {
            DamageStructure(text, rng);
        }
    }
    return files;
}

struct Outcomes {
    int loaded = 0;
    int refused = 0;
};

// Loads the damaged set; a load runs a few frames, a refusal must name one of the files in
// one line and leave nothing behind.
void LoadDamaged(World& world, content::ContentFiles& files, const content::LoadOptions& options,
                 uint32_t seed, size_t liveBefore, Outcomes& outcomes) {
    content::LoadedContent result;
    std::string error;
    if (content::LoadContent(world, files, options, result, error)) {
        ++outcomes.loaded;
        for (int frame = 0; frame < 3; ++frame) FrameDriver::Tick(world, 1.0f / 60.0f);
        return;
    }
    ++outcomes.refused;
    bool namesAFile = false;
    for (const content::ContentFile* f : AllOf(files))
        namesAFile = namesAFile || error.rfind(f->name + ":", 0) == 0;
    EXPECT_TRUE(namesAFile) << "seed " << seed << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "seed " << seed;
    EXPECT_EQ(world.slots().liveCount(), liveBefore) << "seed " << seed << ": " << error;
}

TEST(ContentFuzz, DamagedFilesLoadOrAreRefusedCleanly) {
    const content::ContentFiles original = RichFiles();
    Outcomes outcomes;
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
        content::ContentFiles files = Damaged(original, seed);
        World world;
        world.log().SetSink([](LogLevel, std::string_view) {});
        test::InstallGraphicsAndUi(world);
        test::RegisterProbeTypes(world.componentTypes());
        LoadDamaged(world, files, {}, seed, 0, outcomes);
    }
    // Both outcomes must actually occur, or the mutations test nothing.
    EXPECT_GT(outcomes.refused, 500);
    EXPECT_GT(outcomes.loaded, 20);
}

// The game's own scene, its templates and maps, into a full runtime with the game's
// component types and load checks: what loads runs its first frames.
TEST(ContentFuzz, DamagedGameSceneLoadsOrIsRefusedCleanly) {
    const std::string scene = std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
    content::ContentFiles original;
    std::string readError;
    if (!std::filesystem::exists(scene)) GTEST_SKIP() << "no game scene at " << scene;
    ASSERT_TRUE(content::ReadContentFiles(scene, original, readError)) << readError;
    content::LoadOptions options;
    options.checks = content::GameLoadChecks();
    Outcomes outcomes;
    // Almost any damage to one of the game's many files is refused, so it takes this many
    // seeds for enough damaged sets to load.
    for (uint32_t seed = 1; seed <= 600; ++seed) {
        content::ContentFiles files = Damaged(original, seed);
        RuntimeOptions runtime;
        runtime.inMemorySettings = true;
        std::unique_ptr<World> world = CreateRuntime(runtime);
        world->log().SetSink([](LogLevel, std::string_view) {});
        content::RegisterGameTypesAndActions(*world);
        LoadDamaged(*world, files, options, seed, world->slots().liveCount(), outcomes);
    }
    EXPECT_GT(outcomes.refused, 100);
    EXPECT_GT(outcomes.loaded, 5);
}

TEST(ContentFuzz, RunawayNestingIsRefusedWithoutExhaustingTheStack) {
    World world;
    std::string objects = "{\"name\": \"n\"}";
    for (int i = 0; i < 2000; ++i) objects = "{\"name\": \"n\", \"children\": [" + objects + "]}";
    content::LoadedContent result;
    std::string error;
    EXPECT_FALSE(content::LoadContent(
        world, test::SceneOnly("{\"version\": 1, \"objects\": [" + objects + "]}"), {}, result,
        error));
    EXPECT_NE(error.find("objects nest deeper than"), std::string::npos) << error;
    EXPECT_EQ(world.slots().liveCount(), 0u);

    // A chain of templates, each an instance of the next, nests just as deep.
    content::ContentFiles chain =
        test::SceneOnly(R"({"version": 1, "objects": [{"instance": "T0"}]})");
    for (int i = 0; i < 300; ++i) {
        chain.templates.push_back({"templates/t" + std::to_string(i) + ".json",
                                   R"({"version": 1, "template": {"name": "T)" + std::to_string(i) +
                                       R"(", "children": [{"instance": "T)" +
                                       std::to_string(i + 1) + R"("}]}})"});
    }
    chain.templates.push_back(
        {"templates/last.json", R"({"version": 1, "template": {"name": "T300"}})"});
    EXPECT_FALSE(content::LoadContent(world, chain, {}, result, error));
    EXPECT_NE(error.find("objects nest deeper than"), std::string::npos) << error;
    EXPECT_EQ(world.slots().liveCount(), 0u);

    const std::string brackets(200000, '[');
    EXPECT_FALSE(content::LoadContent(world, test::SceneOnly(brackets), {}, result, error));
    EXPECT_NE(error.find("scene.json:1:"), std::string::npos) << error;
}

}  // namespace
}  // namespace ss
