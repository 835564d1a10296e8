// The state dump: every scene object by path, in hierarchy order, with its flags, world
// position and every component's designer and state fields in their file forms.
#include <gtest/gtest.h>

#include "content/scene_loader.h"
#include "content/state_dump.h"
#include "content_fixture.h"
#include "engine/frame_driver.h"
#include "world_fixture.h"

namespace ss {
namespace {

using nlohmann::ordered_json;

// The tests build or load a world, step it, dump it to JSON and pick single objects out of the
// dump with this search. The path must match exactly, including the leading slash, and null means
// that no object has it. The result points into the dump, so the dump must outlive it.
const ordered_json* Entry(const ordered_json& dump, const std::string& path) {
    for (const auto& o : dump["objects"]) {
        if (o["path"] == path) return &o;
    }
    return nullptr;
}

class StateDumpTest : public test::WorldFixture {
protected:
    void SetUp() override {
        test::InstallGraphicsAndUi(world);
        test::RegisterProbeTypes(world.componentTypes());
    }
};

TEST_F(StateDumpTest, ListsObjectsDepthFirstWithFlagsAndWorldPositions) {
    GameObject* a = world.CreateObject("A");
    a->transform().position({1, 2, 3});
    GameObject* b = world.CreateObject("B", &a->transform());
    b->transform().localPosition({0.1f, 0, 0});
    // The last argument creates C inactive.
    world.CreateObject("C", &b->transform(), false);
    world.CreateObject("D");
    // A template is not part of the scene, so it must be missing from the paths below.
    world.CreateTemplate("NotInTheScene");
    Step(2);

    const ordered_json dump = content::DumpState(world);
    EXPECT_EQ(dump["frame"], 2);
    std::vector<std::string> paths;
    for (const auto& o : dump["objects"]) paths.push_back(o["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"/A", "/A/B", "/A/B/C", "/D"}));
    const ordered_json& c = *Entry(dump, "/A/B/C");
    EXPECT_EQ(c["active"], false);
    EXPECT_EQ(c["activeInHierarchy"], false);
    // A at (1, 2, 3) plus B's local (0.1, 0, 0) gives (1.1, 2, 3). Widening the float 1.1 straight
    // to a double would give about 1.10000002 and fail, so this also checks the rounding to the
    // shortest text.
    EXPECT_EQ(Entry(dump, "/A/B")->at("position"), ordered_json::parse("[1.1, 2.0, 3.0]"))
        << "world position, floats in their shortest form";
}

TEST_F(StateDumpTest, WritesDesignerAndStateFieldsInTheirFileForms) {
    std::string error;
    content::LoadedContent loaded;
    ASSERT_TRUE(
        content::LoadSceneFile(world, test::FixturePath("rich/scene.json"), {}, loaded, error))
        << error;
    GameObject* doomed = world.FindByPath("Carrier/Point");
    // The probe on Managers targets this object. Destroying it and stepping a frame leaves that
    // reference dead, which the null check below needs.
    world.Destroy(doomed);
    Step();

    const ordered_json dump = content::DumpState(world);
    const ordered_json& lead = *Entry(dump, "/Carrier/Lead");
    EXPECT_EQ(lead["position"], ordered_json::parse("[0.0, 0.0, 6.0]"));
    const ordered_json& probe = lead["components"][0];
    EXPECT_EQ(probe["type"], "Probe");
    EXPECT_EQ(probe["enabled"], true);
    // Values set in the scene are under "fields", while values the probe gathers as it runs, such
    // as awakeCount, are under "state".
    EXPECT_EQ(probe["fields"]["speed"], 7.0);
    EXPECT_EQ(probe["fields"]["target"], "/Carrier/Lead/Hand/Gun/Muzzle");
    EXPECT_EQ(probe["fields"]["spawn"], "Gun");
    EXPECT_EQ(probe["fields"]["parts"],
              ordered_json::parse(R"(["/Carrier/Lead/Body", "/Carrier/Lead/Hand/Gun"])"));
    EXPECT_EQ(probe["state"]["awakeCount"], 1);
    EXPECT_EQ(probe["state"]["speedAtAwake"], 7.0);

    const ordered_json& managers = Entry(dump, "/Managers")->at("components")[0]["fields"];
    EXPECT_EQ(managers["mode"], "Run");
    // 128 / 255 is 0.50196078..., which is 0.5019608 in the shortest form that still reads back as
    // the same float.
    EXPECT_EQ(managers["colour"], ordered_json::parse("[1.0, 0.0, 0.0, 0.5019608]"));
    EXPECT_EQ(managers["target"], nullptr) << "a destroyed target dumps as null";
    EXPECT_EQ(managers["peer"], "/Carrier") << "a component reference dumps as its object's path";
    EXPECT_EQ(managers["link"],
              ordered_json::parse(R"({"label": "l", "weight": 2.0, "target": "/Managers"})"));
    EXPECT_EQ(managers["links"][1]["target"], nullptr);
    EXPECT_EQ(Entry(dump, "/Carrier")->at("components")[0]["enabled"], false);
}

TEST_F(StateDumpTest, TheSameRunDumpsTheSameText) {
    // Each run builds its own world from nothing, so the texts can agree only if the dump does not
    // depend on addresses or on what an earlier run left behind.
    auto run = [] {
        World w;
        test::InstallGraphicsAndUi(w);
        test::RegisterProbeTypes(w.componentTypes());
        std::string error;
        content::LoadedContent loaded;
        // A fatal ASSERT returns without a value, which does not compile in a lambda that returns
        // the text, so EXPECT is used.
        EXPECT_TRUE(
            content::LoadSceneFile(w, test::FixturePath("rich/scene.json"), {}, loaded, error))
            << error;
        // The fixed time step gives both runs the same ten frames, whatever the speed of the
        // machine.
        for (int i = 0; i < 10; ++i) FrameDriver::Tick(w, 1.0f / 60.0f);
        return content::DumpStateText(w);
    };
    const std::string first = run();
    EXPECT_EQ(first, run());
    EXPECT_EQ(first.back(), '\n');
}

}  // namespace
}  // namespace ss
