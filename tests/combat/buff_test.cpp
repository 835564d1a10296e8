// Buff gates: each effect in single precision, the level and the fade per passing soldier,
// dead soldiers ignored, ten soldiers through one gate, the restart that shows a gate
// again even mid-fade, and a refused effect.
#include <gtest/gtest.h>

#include "combat/buff.h"
#include "combat/gun_controller.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "pool/object_pool.h"
#include "pool/object_pool_manager.h"
#include "squad_scene.h"
#include "ui/sound_player.h"
#include "world_fixture.h"

namespace ss::test {
namespace {

class BuffTest : public WorldFixture {
protected:
    // Options is static because it runs in the initialiser list, before the fixture's own members
    // exist. The template must be created before it can be found by name, and the closing Step
    // runs a frame so that every test starts from a settled scene.
    BuffTest() : scene(world, Options()) {
        world.CreateTemplate("BuffFx");
        effect = world.FindTemplate("BuffFx");
        gateLook = world.Service<Graphics>().materials().Create("Gate", {0.2f, 0.8f, 0.2f, 1.0f});
        Step();
    }

    static SquadSceneOptions Options() {
        SquadSceneOptions options;
        options.withLevelAndHud = true;
        return options;
    }

    // A gate with a trigger and a renderer, beside a second renderer that fades with it.
    Buff* MakeGate(Buff::Type type, glm::vec3 position) {
        // Each call makes a holder of its own, so the siblings found by one gate are never those
        // of another gate made in the same test.
        GameObject* holder = world.CreateObject("Gates");
        holder->transform().position(position);
        // Created inactive, so that the type and the effect are in place before the gate is
        // switched on at the end.
        GameObject* gate = world.CreateObject("Gate", &holder->transform(), false);
        gate->layer(2);
        auto* trigger = gate->AddComponent<BoxCollider>();
        trigger->size({8.0f, 3.0f, 0.3f});
        trigger->isTrigger(true);
        gate->AddComponent<MeshRenderer>()->sharedMaterial(gateLook);
        // The Frame has no Buff. It shares the holder and the material, so a fade has a second
        // renderer to reach and must not alter the material they share.
        world.CreateObject("Frame", &holder->transform())
            ->AddComponent<MeshRenderer>()
            ->sharedMaterial(gateLook);
        Buff* buff = gate->AddComponent<Buff>();
        buff->BuffType = type;
        buff->buffEffect = effect;
        gate->SetActive(true);
        Step();  // its first frame collects the materials
        return buff;
    }

    // Calls the trigger hook directly with the soldier's collider. No time passes and no overlap
    // is needed, so a test can repeat passes at will, wherever the gate and the soldier stand.
    void Pass(Buff& buff, Solider& solider) {
        ComponentHooks::TriggerEnter(buff, *solider.GetComponent<Collider>());
    }

    // Adds up the clones now handed out by the pools whose template is the gate effect. Before the
    // first spawn no such pool counts, so the result is 0.
    size_t EffectsShown() const {
        size_t shown = 0;
        for (ObjectPool* pool : ObjectPoolManager::Instance(world)->pools()) {
            if (pool->objectTemplate == effect) shown += pool->spawnedCount();
        }
        return shown;
    }

    SquadScene scene;
    ObjectTemplate effect;
    Material gateLook;
};

TEST_F(BuffTest, EachGateChangesTheGunInSinglePrecision) {
    struct Row {
        Buff::Type type;
        std::vector<float> after;  // the changed value after each pass
    };
    // The fire rate starts at 0.4 and falls by 0.1 a pass. Rounding leaves 1.4901161e-08 instead
    // of zero after the fourth pass, the fifth brings it up to 0.1, and the sixth must leave it
    // there. The fire distance climbs from 0.3 in steps of 0.1.
    const Row rows[] = {
        {Buff::Type::FireRate, {0.3f, 0.20000002f, 0.10000002f, 1.4901161e-08f, 0.1f, 0.1f}},
        {Buff::Type::FireDistance, {0.4f, 0.5f, 0.6f, 0.70000005f}},
    };
    for (const Row& row : rows) {
        // One gate and one soldier serve the whole row, so each pass builds on the value left by
        // the last.
        Buff* gate = MakeGate(row.type, {0.0f, 0.0f, 10.0f});
        Solider* solider = scene.NewSolider();
        for (size_t i = 0; i < row.after.size(); ++i) {
            Pass(*gate, *solider);
            const float value = row.type == Buff::Type::FireRate ? solider->gun->fireRate
                                                                 : solider->gun->fireDistance;
            // Compared exactly on purpose: EXPECT_FLOAT_EQ allows four units in the last place and
            // would take 0.2f for 0.20000002f, hiding a sum done in another precision or order.
            EXPECT_EQ(value, row.after[i]) << static_cast<int>(row.type) << " pass " << i;
        }
    }
}

TEST_F(BuffTest, ADualShotGateTurnsTheRifleIntoTheShotgunAndAlwaysRaisesTheLevelAndFades) {
    Buff* gate = MakeGate(Buff::Type::DualShot, {0.0f, 0.0f, 10.0f});
    Solider* solider = scene.NewSolider();
    ASSERT_EQ(solider->soliderLevel(), 1);
    Pass(*gate, *solider);
    EXPECT_EQ(solider->gun->type, GunController::WeaponType::shot);
    EXPECT_EQ(solider->soliderLevel(), 2);
    // The second pass has no rifle left to change, yet it must still raise the level from 2 to 3
    // and show another effect.
    Pass(*gate, *solider);
    EXPECT_EQ(solider->gun->type, GunController::WeaponType::shot);
    EXPECT_EQ(solider->soliderLevel(), 3);
    // Still the starting value: this gate swaps the weapon and leaves the fire rate alone.
    EXPECT_FLOAT_EQ(solider->gun->fireRate, 0.4f);
    EXPECT_EQ(EffectsShown(), 2u);
}

TEST_F(BuffTest, ALivingSoliderPassingSoundsTheGateAndADeadOneDoesNot) {
    world.CreateObject("Sound")->AddComponent<SoundPlayer>();
    Buff* gate = MakeGate(Buff::Type::FireRate, {0.0f, 0.0f, 10.0f});
    Audio& audio = world.Service<Audio>();
    const SoundId sound = audio.FindClip(InfoOf(SoundEffect::Gate).name);
    Solider* dead = scene.NewSolider();
    dead->isDead = true;
    // The dead soldier goes first, so a count of 0 here and 1 after the living one ties the sound
    // to the second pass alone.
    Pass(*gate, *dead);
    EXPECT_EQ(audio.voicesPlaying(sound), 0);
    Pass(*gate, *scene.NewSolider());
    EXPECT_EQ(audio.voicesPlaying(sound), 1);
}

TEST_F(BuffTest, ADeadSoliderChangesNothingAndDoesNotFadeTheGate) {
    Buff* gate = MakeGate(Buff::Type::FireRate, {0.0f, 0.0f, 10.0f});
    Solider* solider = scene.NewSolider();
    solider->isDead = true;
    Pass(*gate, *solider);
    // Longer than a whole fade, so one started by mistake would have reached zero alpha by the
    // checks below.
    StepSeconds(1.1);
    EXPECT_FLOAT_EQ(solider->gun->fireRate, 0.4f);
    EXPECT_EQ(solider->soliderLevel(), 1);
    EXPECT_EQ(EffectsShown(), 0u);
    for (const Material& m : gate->allMaterials) EXPECT_FLOAT_EQ(m.alpha(), 1.0f);
}

TEST_F(BuffTest, TenSolidersThroughOneGateAreEachChangedOnce) {
    Buff* gate = MakeGate(Buff::Type::FireDistance, {0.0f, 0.0f, 3.0f});
    std::vector<Solider*> squad;
    // Two rows of five. They are pushed in row order, so squad[9] is the last soldier of the
    // second row.
    for (int row = 0; row < 2; ++row) {
        for (Solider* s : scene.Ground(SquadSide::Left, row, {0, 1, 2, 3, 4})) squad.push_back(s);
    }
    scene.manager->UpdateAllPos();
    StepSeconds(0.3);
    // Here the soldiers are carried through the trigger by the moving squad, so entering comes
    // from the physics and not from Pass.
    scene.carrier->startMoving(true);
    StepSeconds(3.5);
    ASSERT_GT(squad[9]->transform().position().z, 3.5f) << "the last row is past the gate";
    // One step up from 0.3. A soldier that set the gate off twice would have 0.5 and level 3.
    for (Solider* s : squad) EXPECT_FLOAT_EQ(s->gun->fireDistance, 0.4f);
    for (Solider* s : squad) EXPECT_EQ(s->soliderLevel(), 2);
    EXPECT_EQ(EffectsShown(), 10u);
    // Checked before the loop, which would pass without testing anything if the list were empty.
    ASSERT_EQ(gate->allMaterials.size(), 2u) << "the gate's own and its sibling's";
    for (const Material& m : gate->allMaterials) {
        EXPECT_TRUE(m.isInstance()) << "a copy per renderer";
        EXPECT_FLOAT_EQ(m.alpha(), 0.0f);
    }
    EXPECT_FLOAT_EQ(gateLook.alpha(), 1.0f) << "the shared material is left alone";
}

TEST_F(BuffTest, ShowMakesTheGateVisibleForGoodEvenInTheMiddleOfAFade) {
    Buff* gate = MakeGate(Buff::Type::FireRate, {0.0f, 0.0f, 10.0f});
    Pass(*gate, *scene.NewSolider());
    StepSeconds(0.5);
    // Makes sure the fade is really under way; otherwise Show would have nothing to interrupt.
    ASSERT_LT(gate->allMaterials[0].alpha(), 0.9f);
    gate->Show();
    for (const Material& m : gate->allMaterials) EXPECT_FLOAT_EQ(m.alpha(), 1.0f);
    // The old fade had about half a second left, so if it were still running it would have pulled
    // the alpha down to zero by now.
    StepSeconds(1.0);
    for (const Material& m : gate->allMaterials)
        EXPECT_FLOAT_EQ(m.alpha(), 1.0f) << "the old fade was stopped";
    // A later pass fades it again.
    Pass(*gate, *scene.NewSolider());
    StepSeconds(1.1);
    for (const Material& m : gate->allMaterials) EXPECT_FLOAT_EQ(m.alpha(), 0.0f);
}

TEST_F(BuffTest, ARefusedEffectIsLoggedAndTheGateStillWorks) {
    Buff* gate = MakeGate(Buff::Type::FireRate, {0.0f, 0.0f, 10.0f});
    // An empty template gives the pool nothing to clone, so the spawn is refused. The gate must
    // log that once and still apply the buff and the fade.
    gate->buffEffect = ObjectTemplate();
    Solider* solider = scene.NewSolider();
    Pass(*gate, *solider);
    EXPECT_EQ(logs.Lines(LogLevel::Warning).size(), 1u);
    EXPECT_FLOAT_EQ(solider->gun->fireRate, 0.3f);
    StepSeconds(1.1);
    for (const Material& m : gate->allMaterials) EXPECT_FLOAT_EQ(m.alpha(), 0.0f);
}

}  // namespace
}  // namespace ss::test
