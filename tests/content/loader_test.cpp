// Loading a scene with templates, instances, overrides and maps: every field kind lands,
// references resolve by path, and nothing wakes before the whole load is in place.
#include <gtest/gtest.h>

#include "content/scene_loader.h"
#include "content_fixture.h"
#include "engine/runtime.h"
#include "platform/ui.h"
#include "world_fixture.h"

namespace ss {
namespace {

using test::Probe;

// Each test here loads one rich scene fixture and then compares the built world with what that
// file is expected to hold. SetUp installs the graphics and UI services and the probe component
// types before it loads; the tests then look objects up by path and compare them with each other
// or with the lists in loaded. The tests outside this class make their own world, because they
// need a full runtime or a load that is refused.
class LoaderTest : public test::WorldFixture {
protected:
    void SetUp() override {
        test::InstallGraphicsAndUi(world);
        test::RegisterProbeTypes(world.componentTypes());
        std::string error;
        // The assertion is fatal, and googletest skips the test body after a fatal failure in
        // SetUp, so the tests can read the world without checking the load again.
        ASSERT_TRUE(
            content::LoadSceneFile(world, test::FixturePath("rich/scene.json"), {}, loaded, error))
            << error;
    }
    // Null means either that no object has this path or that the object has no Probe.
    Probe* ProbeAt(std::string_view path) {
        GameObject* o = world.FindByPath(path);
        return o != nullptr ? o->GetComponent<Probe>() : nullptr;
    }
    content::LoadedContent loaded;
};

TEST_F(LoaderTest, EveryFieldKindIsReadFromItsJsonForm) {
    Probe* p = ProbeAt("/Managers");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -3);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "mgr");
    EXPECT_EQ(p->size, glm::vec2(1, 2));
    EXPECT_EQ(p->offset, glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(p->colour.x, 1.0f);
    EXPECT_FLOAT_EQ(p->colour.y, 0.0f);
    // Alpha is 128 of 255, about 0.50196; a conversion that divided by 256 would give 0.5 and
    // fail.
    EXPECT_FLOAT_EQ(p->colour.w, 128.0f / 255.0f);
    const glm::quat expected = QuatFromEuler({0, 90, 0});
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1. The
    // absolute value accepts both signs.
    EXPECT_NEAR(std::abs(glm::dot(p->turn, expected)), 1.0f, 1e-6f);
    EXPECT_EQ(p->mode, test::ProbeMode::Run);
    EXPECT_EQ(p->target.Get(), world.FindByPath("/Carrier/Point"));
    // The reference must be the very transform inside the world, so addresses are compared, not
    // positions.
    EXPECT_EQ(p->node.Get(), &world.FindByPath("/Carrier")->transform());
    EXPECT_EQ(p->peer.Get(), ProbeAt("/Carrier")) << "an object path fills a component reference";
    EXPECT_EQ(p->spawn, world.FindTemplate("Soldier"));
    EXPECT_EQ(p->look.name(), "Glass");
    EXPECT_TRUE(p->look.transparent());
    EXPECT_EQ(p->look.texture(), "glass.png");
    EXPECT_FLOAT_EQ(p->look.alpha(), 0.5f);
    EXPECT_EQ(p->weights, (std::vector<float>{0.5f, 1.5f}));
    // The size is asserted before indexing, because reading past the end would be undefined
    // behaviour and not a plain failure.
    ASSERT_EQ(p->parts.size(), 2u);
    // A list element can refer to a map's root: maps[1] is First, since the maps keep the order
    // Second, First.
    EXPECT_EQ(p->parts[0].Get(), loaded.maps[1]);
    EXPECT_EQ(p->parts[1].Get(), world.FindByPath("/Second/Enemy"));
    EXPECT_EQ(p->link.label, "l");
    EXPECT_FLOAT_EQ(p->link.weight, 2.0f);
    EXPECT_EQ(p->link.target.Get(), world.FindByPath("/Managers"));
    ASSERT_EQ(p->links.size(), 2u);
    EXPECT_EQ(p->links[0].target.Get(), world.FindByPath("/Carrier"));
    // A link without a target stays null and does not make the load fail.
    EXPECT_TRUE(p->links[1].target.IsNull());
}

TEST_F(LoaderTest, ObjectsKeepTheirFlagsPlacementAndOrder) {
    // This is fatal because the loop below indexes five roots.
    ASSERT_EQ(world.roots().size(), 5u);
    // The scene's own three objects come first and the two maps follow. Second before First shows
    // that the order is the file's and not sorted by name.
    const char* order[] = {"Managers", "Carrier", "Hidden", "Second", "First"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(world.roots()[i]->gameObject().name(), order[i]);
    // The two lists do not overlap: 3 objects and 2 maps make the 5 roots.
    ASSERT_EQ(loaded.objects.size(), 3u);
    ASSERT_EQ(loaded.maps.size(), 2u);
    EXPECT_EQ(loaded.maps[0]->name(), "Second") << "maps come in the scene's order";

    GameObject* hidden = world.FindByPath("Hidden");
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hidden->tag(), "Secret");
    EXPECT_EQ(hidden->layer(), 7);
    EXPECT_EQ(hidden->transform().localScale(), glm::vec3(2.0f));
    EXPECT_FLOAT_EQ(hidden->GetComponent<test::Marker>()->weight, 3.0f);

    EXPECT_FALSE(world.FindByPath("First")->activeSelf());
    EXPECT_TRUE(world.FindByPath("Second")->activeInHierarchy());
    // Enabled belongs to the component and is separate from the object's active flag. This probe
    // is disabled but still wakes, as the wake order test shows.
    EXPECT_FALSE(ProbeAt("/Carrier")->enabled());

    // These are world positions, so the placement of the parent Carrier is part of the result.
    EXPECT_FLOAT_EQ(world.FindByPath("Carrier/Point")->transform().position().x, 1.0f);
    EXPECT_FLOAT_EQ(world.FindByPath("Carrier/Point")->transform().position().z, 5.0f);
}

// The checks separate three sources of a value: the template, an override on the instance, and an
// override on an instance nested in the template. Lead's speed of 7 is its own, while its spawn is
// still the template's.
TEST_F(LoaderTest, InstancesTakeTheTemplateThenTheirOverrides) {
    GameObject* lead = world.FindByPath("Carrier/Lead");
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->tag(), "Solider");
    EXPECT_FLOAT_EQ(lead->transform().position().z, 6.0f);
    Probe* p = lead->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(p->speed, 7.0f) << "override";
    EXPECT_EQ(p->spawn, world.FindTemplate("Gun")) << "from the template";
    // The path runs through the gun nested inside the soldier, so finding the muzzle also shows
    // that instances inside templates are built.
    GameObject* muzzle = world.FindByPath("Carrier/Lead/Hand/Gun/Muzzle");
    ASSERT_NE(muzzle, nullptr);
    EXPECT_FLOAT_EQ(muzzle->transform().localPosition().z, 1.0f) << "nested instance override";
    EXPECT_EQ(p->target.Get(), muzzle) << "override paths start at the instance";
    ASSERT_EQ(p->parts.size(), 2u);
    EXPECT_EQ(p->parts[0].Get(), world.FindByPath("Carrier/Lead/Body"))
        << "template paths start at the instance";
    EXPECT_EQ(p->parts[1].Get(), world.FindByPath("Carrier/Lead/Hand/Gun"));

    Probe* gun = ProbeAt("Carrier/Lead/Hand/Gun");
    EXPECT_EQ(gun->label, "soldier gun");
    // The gun's reference leads to the muzzle under this soldier, so the nested instance resolves
    // its paths within its own copy.
    EXPECT_EQ(gun->node.Get(), &muzzle->transform());
    EXPECT_EQ(gun->target.Get(), &gun->gameObject()) << "\".\" is the instance root itself";

    // The second instance is a copy of its own, not the first one again.
    Probe* enemy = ProbeAt("Second/Enemy");
    EXPECT_EQ(enemy->gameObject().layer(), 10);
    EXPECT_FLOAT_EQ(enemy->speed, 2.0f);
    // Were references shared between instances, this one would lead to the Body under Lead.
    EXPECT_EQ(enemy->parts[0].Get(), world.FindByPath("Second/Enemy/Body"));
}

TEST_F(LoaderTest, TemplatesAreBuiltAsTemplatesAndCloneWithRemappedReferences) {
    ObjectTemplate soldier = world.FindTemplate("Soldier");
    ASSERT_TRUE(soldier);
    Probe* t = soldier.root()->GetComponent<Probe>();
    EXPECT_EQ(t->awakeCount, 0) << "templates never run";
    // The template's own references resolve inside the template's tree, which gives cloning
    // something to remap.
    EXPECT_EQ(t->parts[0].Get(), &soldier.root()->transform().Find("Body")->gameObject());

    GameObject* clone = world.Instantiate(soldier);
    Probe* c = clone->GetComponent<Probe>();
    // No frame has been stepped yet, so Awake runs inside Instantiate.
    EXPECT_EQ(c->awakeCount, 1);
    // The expected object is looked up under the clone; a reference still pointing at the
    // template's gun would fail.
    EXPECT_EQ(c->parts[1].Get(), &clone->transform().Find("Hand/Gun")->gameObject());
    EXPECT_EQ(clone->transform().Find("Hand/Gun")->gameObject().GetComponent<Probe>()->label,
              "soldier gun");
}

// The probe notes in Awake what it sees at that moment. Reading speed afterwards would not do,
// since it is 7 whether the override came before or after waking.
TEST_F(LoaderTest, NothingWakesBeforeEveryValueAndReferenceIsSet) {
    Probe* lead = ProbeAt("Carrier/Lead");
    EXPECT_EQ(lead->awakeCount, 1);
    EXPECT_FLOAT_EQ(lead->speedAtAwake, 7.0f) << "Awake saw the override";
    EXPECT_TRUE(lead->targetAtAwake) << "Awake saw the resolved reference";
    EXPECT_TRUE(ProbeAt("/Managers")->targetAtAwake);

    Probe* relay = ProbeAt("First/Relay");
    EXPECT_EQ(relay->awakeCount, 0) << "an inactive map sleeps";
    // Resolving references does not depend on waking: the relay has not run, yet its target is
    // set.
    EXPECT_EQ(relay->target.Get(), world.FindByPath("First/WinCam"))
        << "map paths start at the map";

    // The scene's own objects wake before the maps, in file order.
    std::vector<std::string> awake = logs.Lines(LogLevel::Info);
    // Parents wake before their children, so each soldier comes just before its gun: Lead and its
    // Gun, then Enemy and its Gun. Nothing from First is listed, because that map is inactive.
    const std::vector<std::string> expected = {"awake Managers", "awake Carrier", "awake Lead",
                                               "awake Gun",      "awake Enemy",   "awake Gun"};
    EXPECT_EQ(awake, expected);
}

TEST(LoaderSettings, TheScenesSettingsReachThePhysicsAndUiServices) {
    RuntimeOptions runtime;
    runtime.inMemorySettings = true;
    std::unique_ptr<World> world = CreateRuntime(runtime);
    test::RegisterProbeTypes(world->componentTypes());
    content::LoadedContent loaded;
    std::string error;
    // A refused load leaves the services' settings alone.
    ASSERT_FALSE(content::LoadContent(
        *world, test::SceneOnly(R"({"version": 1, "physics": {"queriesHitTriggers": false,
        "ignoreLayerCollisions": [[10, 11]]}, "objects": [{"name": 5}]})"),
        {}, loaded, error));
    // The refused text has a physics block ahead of the bad name, a number in place of a string.
    // The value is still true, so a failure later in the file leaves no trace of settings read
    // earlier.
    EXPECT_TRUE(world->Service<Physics>().settings().queriesHitTriggers);

    ASSERT_TRUE(
        content::LoadSceneFile(*world, test::FixturePath("rich/scene.json"), {}, loaded, error))
        << error;
    const PhysicsSettings& physics = world->Service<Physics>().settings();
    EXPECT_FALSE(physics.queriesHitTriggers);
    // An ignored pair works in both directions, so 10, 11 and 11, 10 are both checked. Layer 12
    // shows that layer 10 still touches others.
    EXPECT_FALSE(physics.LayersTouch(10, 11));
    EXPECT_FALSE(physics.LayersTouch(11, 10));
    EXPECT_TRUE(physics.LayersTouch(10, 12));
    EXPECT_EQ(world->Service<UiSystem>().referenceResolution(), glm::vec2(720, 1280));
    EXPECT_FLOAT_EQ(world->Service<UiSystem>().matchWidthOrHeight(), 1.0f);
}

TEST(LoaderChecks, ARefusingCheckUndoesTheWholeLoad) {
    World world;
    test::LogRecorder logs(world.log());
    test::InstallGraphicsAndUi(world);
    test::RegisterProbeTypes(world.componentTypes());
    content::LoadOptions options;
    int seen = 0;
    // The check runs once the scene is built but before anything wakes. It records the root count
    // through a reference to seen, then returns a reason, which refuses the load.
    options.checks.push_back([&](World& w) {
        seen = static_cast<int>(w.roots().size());
        return content::LoadRefusal{"the scene needs at least two maps"};
    });
    content::LoadedContent loaded;
    std::string error;
    EXPECT_FALSE(content::LoadSceneFile(world, test::FixturePath("rich/scene.json"), options,
                                        loaded, error));
    EXPECT_EQ(seen, 5) << "checks see the built scene";
    EXPECT_NE(error.find("scene.json: the scene needs at least two maps"), std::string::npos)
        << error;
    EXPECT_TRUE(world.roots().empty());
    EXPECT_TRUE(world.templateNames().empty());
    // Live slots are counted too, since an object that was neither a root nor under a named
    // template would escape the two checks above.
    EXPECT_EQ(world.slots().liveCount(), 0u);
    EXPECT_TRUE(world.Service<Graphics>().materials().names().empty())
        << "the scene's materials are taken back";
    EXPECT_TRUE(logs.Lines(LogLevel::Info).empty()) << "nothing woke";
}

}  // namespace
}  // namespace ss
