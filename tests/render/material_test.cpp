// Materials: found by name, shared by default, copied per renderer on first access.
#include <gtest/gtest.h>

#include "engine/render_install.h"
#include "platform/render.h"
#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

// Exercises material handles as they are looked up, shared, copied, cloned, freed and left null.
// The fixture creates one asset named Gate, and MakeRenderer hands out renderers pointing at it
// through sharedMaterial. Calling material() on such a renderer is what gives it a copy, so where
// a test makes that call decides whether it then sees the asset or the copy. Comparing handles
// tells the two apart, while the library's liveCount shows when a copy has gone.
class MaterialTest : public WorldFixture {
protected:
    void SetUp() override {
        InstallRenderAndUi(world, {1080, 1920});
        gate = world.Service<Graphics>().materials().Create("Gate", {0.2f, 0.6f, 1.0f, 1.0f});
    }
    // Assigns through sharedMaterial, so the renderer starts on the asset itself and no copy
    // exists until a test calls material().
    MeshRenderer* MakeRenderer(const char* name) {
        auto* renderer = world.CreateObject(name)->AddComponent<MeshRenderer>();
        renderer->sharedMaterial(gate);
        return renderer;
    }
    Material gate;
};

TEST_F(MaterialTest, FoundByNameWithItsColour) {
    MaterialLibrary& library = world.Service<Graphics>().materials();
    Material found = library.Find("Gate");
    ASSERT_TRUE(found);
    EXPECT_EQ(found, gate);
    EXPECT_EQ(found.name(), "Gate");
    EXPECT_EQ(found.color(), glm::vec4(0.2f, 0.6f, 1.0f, 1.0f));
    EXPECT_FALSE(library.Find("Nothing"));
    Material byField;
    // Resolve reports success through its return value and hands the material back through the
    // last argument.
    EXPECT_TRUE(Material::Resolve(world, "Gate", byField));
    EXPECT_EQ(byField, gate);
    EXPECT_FALSE(Material::Resolve(world, "Nothing", byField));
}

TEST_F(MaterialTest, OwnCopyLeavesOtherRenderersAlone) {
    MeshRenderer* left = MakeRenderer("left");
    MeshRenderer* right = MakeRenderer("right");

    Material own = left->material();
    own.alpha(0.0f);

    EXPECT_NE(own, gate);
    EXPECT_TRUE(own.isInstance());
    EXPECT_EQ(own.name(), "Gate (Instance)");
    // This reads sharedMaterial before the next check calls material() on the same renderer. In
    // the other order it would look at the new copy and say nothing about the asset.
    EXPECT_FLOAT_EQ(right->sharedMaterial().alpha(), 1.0f);
    EXPECT_FLOAT_EQ(right->material().alpha(), 1.0f)
        << "the other renderer's own copy starts from the asset";
    EXPECT_FLOAT_EQ(gate.alpha(), 1.0f) << "the asset itself is untouched";
    EXPECT_EQ(left->material(), own) << "the copy is made once";
    // Once the copy exists, sharedMaterial gives the copy too, no longer the asset.
    EXPECT_EQ(left->sharedMaterial(), own);
}

TEST_F(MaterialTest, AssigningAnotherMaterialAndBackKeepsTheCopy) {
    // The soldier's death look: keep the alive material, show the dead one, restore.
    Material dead = world.Service<Graphics>().materials().Create("Dead", {0.3f, 0.3f, 0.3f, 1.0f});
    MeshRenderer* body = MakeRenderer("body");
    Material alive = body->material();
    alive.color({1, 0, 0, 1});
    // Assigning through material() puts this very handle on the renderer; it makes no copy of it.
    body->material(dead);
    EXPECT_EQ(body->sharedMaterial(), dead);
    // The alive copy outlived the time when no renderer showed it, so its red colour is still
    // there to restore.
    body->material(alive);
    EXPECT_EQ(body->sharedMaterial().color(), glm::vec4(1, 0, 0, 1));
}

TEST_F(MaterialTest, CopiesGoWithTheirRendererAndTheirHandlesTurnNull) {
    MeshRenderer* renderer = MakeRenderer("renderer");
    Material own = renderer->material();
    // Counted after the copy was made, so losing that one copy must lower the count by exactly
    // one.
    const size_t live = world.Service<Graphics>().materials().liveCount();
    world.Destroy(&renderer->gameObject());
    Step();
    EXPECT_FALSE(own) << "a tween holding it ends instead of writing freed memory";
    EXPECT_EQ(own.color(), glm::vec4(1.0f));
    own.alpha(0.5f);  // does nothing
    EXPECT_EQ(world.Service<Graphics>().materials().liveCount(), live - 1);
    EXPECT_TRUE(gate);

    // The freed slot's next tenant is not reachable through the stale handle.
    Material next = world.Service<Graphics>().materials().Instantiate(gate);
    EXPECT_TRUE(next);
    EXPECT_FALSE(own);
}

TEST_F(MaterialTest, ACloneOfARendererWithACopyGetsItsOwn) {
    MeshRenderer* original = MakeRenderer("original");
    Material own = original->material();
    // The colour differs from the asset's, so the check on the clone shows that its material was
    // copied from the original's copy and not from Gate.
    own.color({0, 1, 0, 0.5f});
    GameObject* clone = world.Instantiate(original->gameObject());
    auto* copy = clone->GetComponent<MeshRenderer>();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->sharedMaterial(), own);
    EXPECT_EQ(copy->sharedMaterial().color(), glm::vec4(0, 1, 0, 0.5f));
    world.Destroy(&original->gameObject());
    Step();
    EXPECT_TRUE(copy->sharedMaterial()) << "the clone's look survives its original";
}

TEST_F(MaterialTest, TransparentWhenFlaggedOrSeeThrough) {
    EXPECT_FALSE(gate.transparent());
    gate.alpha(0.5f);
    EXPECT_TRUE(gate.transparent());
    // Alpha returns to 1 so that the flag alone has to make the last check true.
    gate.alpha(1.0f);
    gate.transparent(true);
    EXPECT_TRUE(gate.transparent());
}

TEST_F(MaterialTest, ADuplicateNameHidesTheFirstWithAWarning) {
    Material second = world.Service<Graphics>().materials().Create("Gate", {1, 1, 0, 1});
    // The lookup gives the newer material of that name.
    EXPECT_EQ(world.Service<Graphics>().materials().Find("Gate"), second);
    EXPECT_EQ(logs.Lines(LogLevel::Warning).size(), 1u);
}

TEST_F(MaterialTest, ANullMaterialReadsAsWhiteAndIgnoresWrites) {
    Material none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.color(), glm::vec4(1.0f));
    none.color({0, 0, 0, 0});
    EXPECT_EQ(none.name(), "");
    auto* renderer = world.CreateObject("bare")->AddComponent<MeshRenderer>();
    EXPECT_FALSE(renderer->material()) << "no material: nothing to copy";
}

}  // namespace
}  // namespace ss
