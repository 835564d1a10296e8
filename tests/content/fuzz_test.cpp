// Seeded mutations of a valid scene, its templates and maps, and of the game's own scene:
// byte damage and structural damage (members dropped, renamed or duplicated, values
// replaced by edge cases, subtrees copied, siblings swapped, files cut short), each set
// damaging the scene, a template or a map in turn. Each damaged set either loads and runs
// a few frames or is refused with one line naming one of its files and the place in it,
// within 2 seconds, and a refused load leaves nothing behind. Run under ASan this also
// shows that no path through the loader crashes or leaks.
//
// SS_FUZZ_MUTATIONS sets the number of damaged sets per test (a long run takes 100000);
// by default the counts below keep a sanitizer build quick.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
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

json EdgeValue(std::mt19937& rng) {
    const json values[] = {nullptr,
                           true,
                           3,
                           0,
                           -1,
                           2.5,
                           -0.0,
                           "",
                           "x",
                           "/",
                           ".",
                           "/Managers",
                           "Soldier",
                           "Solider",
                           "Hand/Gun",
                           "#zzzzzz",
                           std::string(300, 'n'),
                           json::array(),
                           json::object(),
                           json::array({1, 2, 3}),
                           json::array({0, 0, 0, 0}),
                           1e300,
                           -1e300,
                           2147483647,
                           2147483648.0,
                           -2147483649.0,
                           9223372036854775807LL,
                           json::object({{"name", "n"}})};
    return values[rng() % std::size(values)];
}

// A near miss of a member name: the same name with one letter changed, or another member's.
std::string NearMiss(const std::string& key, std::mt19937& rng) {
    static const char* const kNames[] = {"name",     "components", "children", "fields",
                                         "instance", "overrides",  "path",     "type",
                                         "version",  "maps",       "objects",  "template"};
    if (key.empty() || rng() % 2 == 0) return kNames[rng() % std::size(kNames)];
    std::string changed = key;
    changed[rng() % changed.size()] = static_cast<char>('a' + rng() % 26);
    return changed;
}

void DamageNode(json& doc, std::mt19937& rng) {
    std::vector<json*> nodes;
    CollectNodes(doc, nodes);
    json& target = *nodes[rng() % nodes.size()];
    switch (rng() % 6) {
        case 0:  // drop a member or an element
            if (target.is_object() && !target.empty()) {
                auto it = target.begin();
                std::advance(it, static_cast<long>(rng() % target.size()));
                target.erase(it);
                return;
            }
            if (target.is_array() && !target.empty()) {
                target.erase(rng() % target.size());
                return;
            }
            break;
        case 1:  // duplicate an element: twins of one name, twice the objects
            if (target.is_array() && !target.empty()) {
                target.push_back(target[rng() % target.size()]);
                return;
            }
            break;
        case 2:  // rename a member
            if (target.is_object() && !target.empty()) {
                auto it = target.begin();
                std::advance(it, static_cast<long>(rng() % target.size()));
                const std::string key = it.key();
                json value = *it;
                target.erase(key);
                target[NearMiss(key, rng)] = std::move(value);
                return;
            }
            break;
        case 3:  // swap two siblings
            if (target.is_array() && target.size() >= 2) {
                std::swap(target[rng() % target.size()], target[rng() % target.size()]);
                return;
            }
            break;
        case 4: {  // copy a subtree somewhere else
            const json copy = *nodes[rng() % nodes.size()];
            target = copy;
            return;
        }
        default:
            break;
    }
    target = EdgeValue(rng);
}

void DamageStructure(std::string& text, std::mt19937& rng) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return;
    DamageNode(doc, rng);
    text = doc.dump(rng() % 2 == 0 ? 2 : -1);
}

void CutShort(std::string& text, std::mt19937& rng) {
    if (!text.empty()) text.resize(rng() % text.size());
}

void Damage(std::string& text, std::mt19937& rng) {
    const unsigned kind = rng() % 8;
    if (kind < 3) {
        DamageBytes(text, rng);
    } else if (kind < 7) {
        DamageStructure(text, rng);
    } else {
        CutShort(text, rng);
    }
}

// The first damage goes to the scene, a template or a map by the seed, so every kind of file
// is damaged in turn; up to two more go to any file.
content::ContentFiles Damaged(const content::ContentFiles& original, uint32_t seed) {
    std::mt19937 rng(seed);
    content::ContentFiles files = original;
    std::vector<content::ContentFile>* kinds[] = {nullptr, &files.templates, &files.maps};
    std::vector<content::ContentFile>* kind = kinds[seed % 3];
    Damage(kind == nullptr || kind->empty() ? files.scene.text : (*kind)[rng() % kind->size()].text,
           rng);
    std::vector<content::ContentFile*> all = AllOf(files);
    const int more = static_cast<int>(rng() % 3);
    for (int d = 0; d < more; ++d) Damage(all[rng() % all.size()]->text, rng);
    return files;
}

// SS_FUZZ_MUTATIONS, or the count given.
uint32_t Mutations(uint32_t ciCount) {
    const char* value = std::getenv("SS_FUZZ_MUTATIONS");
    const long n = value != nullptr ? std::atol(value) : 0;
    return n > 0 ? static_cast<uint32_t>(n) : ciCount;
}

struct Outcomes {
    int loaded = 0;
    int refused = 0;
    double slowestSeconds = 0.0;
};

constexpr double kHangSeconds = 2.0;

// "file:line: ...", "file:line:column: ...", "file: /pointer: ..." name a place in the file;
// a fault of the file as a whole ("a scene file needs ...") names the file alone.
bool NamesFileAndPlace(const std::string& error, const std::string& file) {
    if (error.rfind(file + ":", 0) != 0) return false;
    static const std::regex kPlace(R"(^(:\d+(:\d+)?: |: /)|^: an? (scene|template|map) file)");
    return std::regex_search(error.substr(file.size()), kPlace);
}

// Loads the damaged set; a load runs a few frames, a refusal must name one of the files
// and its place in one line and leave nothing behind. Neither may take 2 seconds.
void LoadDamaged(World& world, content::ContentFiles& files, const content::LoadOptions& options,
                 uint32_t seed, size_t liveBefore, Outcomes& outcomes) {
    content::LoadedContent result;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = content::LoadContent(world, files, options, result, error);
    if (loaded) {
        for (int frame = 0; frame < 3; ++frame) FrameDriver::Tick(world, 1.0f / 60.0f);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcomes.slowestSeconds = std::max(outcomes.slowestSeconds, seconds);
    EXPECT_LT(seconds, kHangSeconds) << "seed " << seed << (loaded ? " loaded" : ": " + error);
    if (loaded) {
        ++outcomes.loaded;
        return;
    }
    ++outcomes.refused;
    bool named = false;
    for (const content::ContentFile* f : AllOf(files))
        named = named || NamesFileAndPlace(error, f->name);
    EXPECT_TRUE(named) << "seed " << seed << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "seed " << seed << ": " << error;
    EXPECT_EQ(world.slots().liveCount(), liveBefore) << "seed " << seed << ": " << error;
}

void Report(const char* what, uint32_t mutations, const Outcomes& outcomes) {
    std::printf("%s: %u damaged sets, %d loaded, %d refused, slowest %.3f s\n", what, mutations,
                outcomes.loaded, outcomes.refused, outcomes.slowestSeconds);
}

TEST(ContentFuzz, DamagedFilesLoadOrAreRefusedCleanly) {
    const content::ContentFiles original = RichFiles();
    Outcomes outcomes;
    const uint32_t mutations = Mutations(1500);
    for (uint32_t seed = 1; seed <= mutations; ++seed) {
        content::ContentFiles files = Damaged(original, seed);
        World world;
        world.log().SetSink([](LogLevel, std::string_view) {});
        test::InstallGraphicsAndUi(world);
        test::RegisterProbeTypes(world.componentTypes());
        LoadDamaged(world, files, {}, seed, 0, outcomes);
    }
    Report("rich fixture", mutations, outcomes);
    // Both outcomes must actually occur, or the mutations test nothing.
    EXPECT_GT(outcomes.refused, static_cast<int>(mutations / 3));
    EXPECT_GT(outcomes.loaded, static_cast<int>(mutations / 100));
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
    const uint32_t mutations = Mutations(600);
    for (uint32_t seed = 1; seed <= mutations; ++seed) {
        content::ContentFiles files = Damaged(original, seed);
        RuntimeOptions runtime;
        runtime.inMemorySettings = true;
        std::unique_ptr<World> world = CreateRuntime(runtime);
        world->log().SetSink([](LogLevel, std::string_view) {});
        content::RegisterGameTypesAndActions(*world);
        LoadDamaged(*world, files, options, seed, world->slots().liveCount(), outcomes);
    }
    Report("game scene", mutations, outcomes);
    EXPECT_GT(outcomes.refused, static_cast<int>(mutations / 3));
    EXPECT_GT(outcomes.loaded, static_cast<int>(mutations / 120));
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
