// Equipment pieces: the normal look restored, also on a piece whose renderer came later.
#include <gtest/gtest.h>

#include "combat/item.h"
#include "combat_scene.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "world_fixture.h"

namespace ss::test {
namespace {

// Checks that ResetMaterial puts originalMaterial back on the piece's renderer. The fixture makes
// two materials, so a piece painted dead shows whether the reset really took place. One test has
// the renderer there from the start; the other adds it only after a first reset.
class ItemTest : public WorldFixture {
protected:
    ItemTest() : scene(world) {
        MaterialLibrary& materials = world.Service<Graphics>().materials();
        normal = materials.Create("Item", {0.8f, 0.7f, 0.1f, 1.0f});
        dead = materials.Create("Dead", {0.3f, 0.3f, 0.3f, 1.0f});
    }

    CombatScene scene;
    Material normal;
    Material dead;
};

TEST_F(ItemTest, ResetMaterialPutsTheNormalLookBackOnThePiecesRenderer) {
    // The piece stays inactive until its renderer and originalMaterial are set, so activation
    // finds both.
    GameObject* piece = world.CreateObject("Helmet", nullptr, false);
    auto* renderer = piece->AddComponent<MeshRenderer>();
    Item* item = piece->AddComponent<Item>();
    item->originalMaterial = normal;
    piece->SetActive(true);
    renderer->material(dead);
    item->ResetMaterial();
    EXPECT_EQ(renderer->sharedMaterial(), normal);
}

TEST_F(ItemTest, APieceWithoutARendererOnCreationLooksItUpAgain) {
    GameObject* piece = world.CreateObject("Vest");
    Item* item = piece->AddComponent<Item>();
    item->originalMaterial = normal;
    item->ResetMaterial();  // nothing to paint yet
    // The renderer arrives after a reset that found none, so the second reset works only if that
    // miss was not kept.
    auto* renderer = piece->AddComponent<MeshRenderer>();
    renderer->material(dead);
    item->ResetMaterial();
    EXPECT_EQ(renderer->sharedMaterial(), normal);
}

}  // namespace
}  // namespace ss::test
