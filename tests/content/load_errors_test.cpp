// Every kind of bad input is refused as a whole, with one message that names the file, the
// line and JSON pointer of the offending value and what was expected there; the world is
// left exactly as it was and nothing of the refused files ever ran.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "content/scene_loader.h"
#include "content_fixture.h"
#include "world_fixture.h"

namespace ss {
namespace {

// Broken fixtures and small in-memory scenes are loaded, and both the refusal text and the state
// of the world afterwards are compared with what is expected. A table row supplies the folder, the
// start of the message and a part of the rest, and one parameterized test runs them all. The tests
// below it build their input in code, for cases that need special load options, a throwing check
// or a name that is no file. Each load gets a new World, so no case depends on another.
struct ErrorCase {
    const char* fixture;  // folder below fixtures/errors
    const char* where;    // "<file>:<line>: <pointer>" after the fixture folder
    const char* what;     // a part of the text after it
};

// The form of "where" follows the fault: line and column for text that does not parse or repeats a
// member, line and pointer for a bad value, the file alone when a whole file lacks something.
// Moving a line in a fixture means changing its row. In the last row the 1234567 objects made
// earlier fit the limit of 2000000, but 11111111 more would make 12345678, so the template is
// refused.
const ErrorCase kCases[] = {
    {"malformed_json", "scene.json:4:20", "malformed JSON: syntax error while parsing object key"},
    {"malformed_template", "templates/gun.json:5:1", "malformed JSON"},
    {"duplicate_key", "scene.json:5:7",
     "/objects/0/components/0/fields/speed: member \"speed\" is given twice in one object"},
    {"missing_version", "scene.json", "a scene file needs \"version\": 1"},
    {"wrong_version", "scene.json:2: /version", "this build reads format version 1, got number 2"},
    {"unknown_component_type", "scene.json:8: /objects/0/components/0/type",
     "unknown component type \"Nope\" (known: Marker, Probe)"},
    {"unknown_field", "scene.json:10: /objects/0/components/0/fields/sped",
     "unknown field \"sped\" of Probe (its fields: flag, count, speed"},
    {"wrong_value_type", "scene.json:10: /objects/0/components/0/fields/speed",
     "field \"speed\" of Probe: expected a number, got string \"fast\""},
    {"not_whole_number", "scene.json:10: /objects/0/components/0/fields/count",
     "field \"count\" of Probe: expected a whole number, got number 2.5"},
    {"bad_enum", "scene.json:10: /objects/0/components/0/fields/mode",
     "expected one of Idle, Run, Die, got string \"Fly\""},
    {"short_vector", "scene.json:10: /objects/0/components/0/fields/offset",
     "field \"offset\" of Probe: expected [x, y, z], got an array of 2"},
    {"state_field", "scene.json:10: /objects/0/components/0/fields/awakeCount",
     "field \"awakeCount\" of Probe is runtime state"},
    {"dangling_reference", "scene.json:10: /objects/0/components/0/fields/target",
     "field \"target\" of Probe: no object at \"/Nowhere\" in the scene"},
    {"dangling_list_reference", "scene.json:15: /objects/1/components/0/fields/parts/1",
     "no object at \"/A/Missing\""},
    {"reference_wrong_kind", "scene.json:18: /objects/1/components/0/fields/peer",
     "\"/A\" has no component of the kind this reference holds"},
    {"missing_template_field", "scene.json:10: /objects/0/components/0/fields/spawn",
     "there is no template named \"Ghost\""},
    {"missing_material", "scene.json:21: /objects/0/components/0/fields/look",
     "field \"look\" of Probe: there is no material named \"Ghost\""},
    {"number_overflow", "scene.json:3:46", "malformed JSON: number overflow parsing '1e999'"},
    {"missing_template_instance", "scene.json:5: /objects/0/instance",
     "there is no template named \"Ghost\" (templates: none)"},
    {"template_cycle", "templates/b.json:7: /template/children/0/instance",
     "template \"A\" would contain itself (A -> B -> A)"},
    {"error_in_template", "templates/gun.json:12: /template/children/0/components/0/fields/speed",
     "expected a number, got an array of 1"},
    {"duplicate_template", "templates/b.json:4: /template/name",
     "a template named \"Gun\" is already defined in"},
    {"override_bad_path", "scene.json:8: /objects/0/overrides/0/path",
     "no object at \"Barrel\" inside the instance of \"Gun\""},
    {"override_missing_component", "scene.json:9: /objects/0/overrides/0/component",
     "\"Muzzle\" in the instance of \"Gun\" has no Probe component"},
    {"override_unknown_field", "scene.json:11: /objects/0/overrides/0/fields/sped",
     "unknown field \"sped\" of Probe"},
    {"unlisted_map", "maps/extra.json:4: /map/name",
     "map \"Extra\" is not listed in the scene's \"maps\""},
    {"missing_map", "scene.json:5: /maps/1", "no map file defines \"Second\""},
    {"dangling_map_reference", "maps/first.json:12: /map/children/0/components/0/fields/target",
     "no object at \"WinCam\" below \"First\""},
    {"layer_out_of_range", "scene.json:6: /objects/0/layer",
     "\"layer\": expected a layer from 0 to 31, got number 32"},
    {"euler_and_rotation", "scene.json:11: /objects/0/rotation",
     "give \"euler\" or \"rotation\", not both"},
    {"missing_name", "scene.json:7: /objects/0/children/0", "an object needs \"name\" (a string)"},
    {"unknown_object_member", "scene.json:6: /objects/0/colour",
     "unknown member \"colour\" of an object (allowed: name, components, children, tag"},
    {"bad_settings", "scene.json:7: /physics/ignoreLayerCollisions/0/1",
     "expected two layers from 0 to 31, got number 40"},
    {"layer_pair_fraction", "scene.json:5: /physics/ignoreLayerCollisions/0/0",
     "expected a whole number, got number 10.00000001"},
    {"layer_pair_tiny", "scene.json:6: /physics/ignoreLayerCollisions/1/0",
     "expected a whole number, got number 1e-50"},
    {"absurd_gravity", "scene.json:4: /physics/gravity",
     "\"gravity\": expected at most 1000 m/s^2 in all"},
    {"absurd_steps", "scene.json:4: /physics/maxStepsPerFrame",
     "expected 1 to 64, got number 2147483647"},
    {"byte_order_mark", "scene.json:6: /objects/0/colour",
     "unknown member \"colour\" of an object"},
    // A name from the file may hold a line break; the message stays one line.
    {"line_break_in_member", "scene.json:6: /objects/0/col\\nour\\u0001",
     "unknown member \"col\\nour\\u0001\" of an object"},
    {"slash_in_name", "scene.json:7: /objects/0/children/0/name",
     "\"Level/Manager\" holds a \"/\", which paths use between names"},
    {"slash_in_template_name", "templates/gun.json:4: /template/name",
     "\"Gun/Rifle\" holds a \"/\""},
    {"ambiguous_reference", "scene.json:17: /objects/1/components/0/fields/target",
     "\"/Track/Gate\" names 2 objects in the scene (sibling names repeat along it); a reference "
     "needs exactly one"},
    {"ambiguous_override", "scene.json:8: /objects/0/overrides/0/path",
     "\"Muzzle/Flash\" names 2 objects inside the instance of \"Gun\""},
    {"template_bomb", "templates/l0.json:3: /template",
     "template \"L0\" expands to 11111111 objects (templates L0 -> L1 -> L2 -> L3 -> L4 -> L5 -> "
     "L6 -> L7); one load makes at most 2000000, and 1234567 are made before it"},
};

class LoadErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// The message is checked first, then the world. The start must match exactly while "what" may sit
// anywhere after it, so a row can quote just the telling part of a long message.
TEST_P(LoadErrorTest, IsRefusedWithOneMessageAndLeavesTheWorldAsItWas) {
    const ErrorCase& c = GetParam();
    World world;
    // Attached before anything is created or loaded, so it also hears whatever a wrongly woken
    // component would log.
    test::LogRecorder logs(world.log());
    test::InstallGraphicsAndUi(world);
    test::RegisterProbeTypes(world.componentTypes());
    // What the world held before must survive the refused load untouched.
    GameObject* keeper = world.CreateObject("Keeper");
    // A template and a material are kept as well, because a load can add to those collections too,
    // and a rollback could remove too much or too little from each.
    world.CreateTemplate("Kept");
    world.Service<Graphics>().materials().Create("Kept");
    // Counted after the setup, so that only what the load leaves behind or takes away can change
    // the number.
    const size_t liveBefore = world.slots().liveCount();

    // The loader puts the path it was given in front of its messages, so the same folder string
    // serves to open the file and to build the expected start.
    const std::string dir = test::FixturePath(std::string("errors/") + c.fixture + "/");
    content::LoadedContent loaded;
    std::string error;
    // An assertion rather than an expectation: after a load that succeeded, the message and the
    // world would say nothing about a refusal.
    ASSERT_FALSE(content::LoadSceneFile(world, dir + "scene.json", {}, loaded, error));
    // For "unknown_field" this gives the folder, then "scene.json:10:
    // /objects/0/components/0/fields/sped: ". The closing colon and space make sure the pointer
    // ends there and does not go on to a deeper value.
    const std::string expectedStart = dir + c.where + ": ";
    // The cut is as long as the expected start; a shorter message is compared whole and simply
    // differs.
    EXPECT_EQ(error.substr(0, expectedStart.size()), expectedStart) << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    // Names taken from a file can contain line breaks, which must reach the message in escaped
    // form.
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";

    EXPECT_EQ(world.slots().liveCount(), liveBefore);
    // Stops the test here if the count is wrong, since the next line reads the first root.
    ASSERT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(&world.roots()[0]->gameObject(), keeper);
    // Comparing the whole list catches a leftover template of the refused files as well as a lost
    // one of the world's own. The materials are held to the same rule.
    EXPECT_EQ(world.templateNames(), std::vector<std::string>{"Kept"});
    EXPECT_EQ(world.Service<Graphics>().materials().names(), std::vector<std::string>{"Kept"});
    EXPECT_TRUE(logs.Lines(LogLevel::Info).empty()) << "nothing of the refused files woke";
}

// The folder name becomes the test name, which lets one fixture be run by a filter. GoogleTest
// accepts only letters, digits and underscores there and wants each name once, so folders must be
// named accordingly.
INSTANTIATE_TEST_SUITE_P(Fixtures, LoadErrorTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.fixture); });

TEST(LoadErrorFiles, AFolderGivenAsTheSceneIsNamedAsOne) {
    World world;
    // The folder itself is passed, without a scene file name. Its content does not matter, as the
    // load must stop before reading any of it.
    const std::string dir = test::FixturePath("errors/template_cycle");
    content::LoadedContent loaded;
    std::string error;
    EXPECT_FALSE(content::LoadSceneFile(world, dir, {}, loaded, error));
    // There is no text to point into, so the message carries neither a line nor a pointer.
    EXPECT_EQ(error, dir + ": is a folder, not a JSON file");
    EXPECT_EQ(world.slots().liveCount(), 0u);
}

// The templates are counted first, then the scene's roots in order, each with everything below it.
// A root that would pass the limit is refused as a whole, and the message tells its size and what
// was counted before it.
TEST(LoadErrorBuffers, TheObjectBudgetCountsSceneRootsWithTheirTemplates) {
    struct Case {
        const char* objects;
        const char* error;
    };
    // Pair and its child Half already count as 2. In the first case A with B and C brings that to
    // 5, which still fits, and D with E would make 7. In the second, A makes 3, and the root
    // instance of Pair with another Pair inside it needs 2 + 2 = 4, again 7.
    const Case cases[] = {
        {R"([{"name": "A", "children": [{"name": "B"}, {"name": "C"}]}, {"name": "D", "children": [{"name": "E"}]}])",
         "scene.json:1: /objects/1: this object expands to 2 objects; one load makes at most 5, "
         "and 5 are made before it"},
        {R"([{"name": "A"}, {"instance": "Pair", "children": [{"instance": "Pair"}]}])",
         "scene.json:1: /objects/1: this object expands to 4 objects (templates Pair); one load "
         "makes at most 5, and 3 "
         "are made before it"},
    };
    for (const Case& c : cases) {
        World world;
        test::RegisterProbeTypes(world.componentTypes());
        content::ContentFiles files =
            test::SceneOnly(std::string(R"({"version": 1, "objects": )") + c.objects + "}");
        // Added in both cases, although the first scene never uses it: a template takes its share
        // of the budget just by being loaded.
        files.templates.push_back(
            {"templates/pair.json",
             R"({"version": 1, "template": {"name": "Pair", "children": [{"name": "Half"}]}})"});
        content::LoadOptions options;
        // Small enough to work out by hand, and reached exactly in the first case, which shows
        // that the limit itself is still allowed.
        options.maxObjects = 5;
        content::LoadedContent loaded;
        std::string error;
        EXPECT_FALSE(content::LoadContent(world, files, options, loaded, error));
        // The whole message is compared, so the sizes, the running count and the template list are
        // all fixed by the table.
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(world.slots().liveCount(), 0u);
    }
}

TEST(LoadErrorBuffers, AnExceptionFromACheckIsARefusalToo) {
    // Two kinds of exception are tried because the message differs: running out of memory has a
    // fixed text, while another standard exception adds its own.
    for (bool outOfMemory : {true, false}) {
        World world;
        test::RegisterProbeTypes(world.componentTypes());
        content::LoadOptions options;
        // Both paths throw, so there is no return statement to deduce a type from and the result
        // type has to be written out.
        options.checks.push_back([outOfMemory](World&) -> content::LoadRefusal {
            if (outOfMemory) throw std::bad_alloc();
            throw std::runtime_error("the check broke");
        });
        content::LoadedContent loaded;
        std::string error;
        EXPECT_FALSE(content::LoadContent(
            world, test::SceneOnly(R"({"version": 1, "objects": [{"name": "A"}]})"), options,
            loaded, error));
        // An exception knows no place in the file, so only the scene's name stands in front. The
        // text after "the load failed" is the exception's own.
        EXPECT_EQ(error, outOfMemory ? "scene.json: out of memory while loading"
                                     : "scene.json: the load failed: the check broke");
        EXPECT_EQ(world.slots().liveCount(), 0u) << "the rollback ran";
    }
}

TEST(LoadErrorBuffers, MessagesUseTheDisplayNameOfABuffer) {
    World world;
    test::RegisterProbeTypes(world.componentTypes());
    content::ContentFiles files = test::SceneOnly(R"({"version": 1, "objects": [{"name": 3}]})");
    // Replaces the name the helper gave the buffer. It need not be a path, and it may hold a colon
    // of its own, which goes into the message unchanged ahead of the line number.
    files.scene.name = "memory:level";
    content::LoadedContent loaded;
    std::string error;
    EXPECT_FALSE(content::LoadContent(world, files, {}, loaded, error));
    EXPECT_EQ(
        error,
        "memory:level:1: /objects/0/name: \"name\" of an object: expected a string, got number 3");
}

}  // namespace
}  // namespace ss
