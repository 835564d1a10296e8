// A nested canvas's sorting order counts only with "overrideSorting": the loader says so,
// naming the file and the place, and loads the scene all the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scene_loader.h"
#include "engine/runtime.h"
#include "world_fixture.h"

namespace ss {
namespace {

// Every case puts some children under a root canvas, loads the result and compares the logged
// warnings, word for word and in order, with the places the case lists. This template is a canvas
// with an order but no "overrideSorting", so nesting it is enough to cause a warning. Its line
// break matters: the order stands on the second line, which the expected "popup.json:2" relies on.
constexpr const char* kPopupTemplate = R"({"version": 1, "template": {"name": "Popup",
    "components": [{"type": "Canvas", "fields": {"sortingOrder": 8}}]}})";

// An empty list of places means that the load must log no warning at all.
struct Case {
    const char* name;
    const char* children;             // of a root canvas "Hud"
    std::vector<std::string> places;  // "file: pointer" of each warning, in order
};

std::string SceneWith(const char* children) {
    return std::string(R"({"version": 1, "objects": [{"name": "Hud",
    "components": [{"type": "Canvas", "fields": {"sortingOrder": 2}}],
    "children": [)") +
           children + "]}]}";
}

TEST(NestedCanvasOrder, ANestedOrderWithoutTheFlagIsWarnedAboutWhereItIsSet) {
    // The path counts array elements from 0: the first object, its first child, that child's first
    // component.
    const std::string fieldsOf0 = "/objects/0/children/0/components/0/fields/sortingOrder";
    const Case cases[] = {
        {"nested without the flag",
         R"({"name": "Start", "components": [{"type": "Canvas",
            "fields": {"sortingOrder": 5}}]})",
         {"scene.json:4: " + fieldsOf0}},
        {"nested with the flag",
         R"({"name": "Start", "components": [{"type": "Canvas",
            "fields": {"sortingOrder": 5, "overrideSorting": true}}]})",
         {}},
        {"nested without an order", R"({"name": "Start", "components": [{"type": "Canvas"}]})", {}},
        {"a template nested twice is named once, in its own file",
         R"({"instance": "Popup"}, {"instance": "Popup", "name": "Again"})",
         {"templates/popup.json:2: /template/components/0/fields/sortingOrder"}},
        {"an instance that overrides sorting",
         R"({"instance": "Popup", "overrides": [{"path": ".", "component": "Canvas",
            "fields": {"overrideSorting": true}}]})",
         {}},
        {"an override that sets the order is named where it sets it",
         R"({"name": "Deep", "children": [{"instance": "Popup", "overrides": [{"path": ".", "component": "Canvas",
            "fields": {"sortingOrder": 1}}]}]})",
         {"templates/popup.json:2: /template/components/0/fields/sortingOrder",
          "scene.json:4: /objects/0/children/0/children/0/overrides/0/fields/sortingOrder"}},
    };
    // Each case gets a new world and recorder, so warnings cannot carry over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeOptions options;
        options.inMemorySettings = true;
        std::unique_ptr<World> world = CreateRuntime(options);
        test::LogRecorder logs(world->log());
        content::ContentFiles files;
        files.scene = {"scene.json", SceneWith(c.children)};
        // The template is supplied even to cases that do not use it. They expect no warning from
        // it, so an order in a template counts only once it is nested.
        files.templates.push_back({"templates/popup.json", kPopupTemplate});
        content::LoadedContent loaded;
        std::string error;
        ASSERT_TRUE(content::LoadContent(*world, files, {}, loaded, error)) << error;
        const std::vector<std::string> warnings = logs.Lines(LogLevel::Warning);
        // Equal sizes are required before the loop reads both lists with one index.
        ASSERT_EQ(warnings.size(), c.places.size()) << ::testing::PrintToString(warnings);
        for (size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_EQ(warnings[i], c.places[i] +
                                       ": a nested canvas's \"sortingOrder\" is used only with "
                                       "\"overrideSorting\": true; without it the canvas sorts "
                                       "with the canvas above it");
        }
    }
}

}  // namespace
}  // namespace ss
