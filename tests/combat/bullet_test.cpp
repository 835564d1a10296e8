// Bullets: the swept ray that cannot miss a thin target, the flight time, the obstacle and
// damage paths, the sniper blast, hit effects and their timed return, and refused effects.
#include <algorithm>

#include <gtest/gtest.h>

#include "combat_scene.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "pool/object_pool.h"
#include "squad_scene.h"
#include "world_fixture.h"

namespace ss::test {
namespace {

// One rifle template and one gun at the origin. The fire distance of 10 is compared with seconds
// of flight, so bullets do not time out unless a test lowers it.
class BulletTest : public WorldFixture {
protected:
    BulletTest() : scene(world) {
        // The default design: 100 units per second, 1 damage, with a hit effect. The distances and
        // health values in the tests follow from these.
        rifle = scene.MakeBulletTemplate({});
        gun = scene.MakeGun(glm::vec3(0.0f), {rifle});
        gun->fireDistance = 10.0f;
        Step();
    }

    // Where the bullet starts: ahead of it (along -Z) lie the targets.
    static constexpr glm::vec3 kStart{0.0f, 1.0f, 0.0f};
    // Only 0.2 deep along the flight, against 5 units flown in a frame of 0.05 s, so a check at
    // the bullet's end positions alone would skip over it.
    static constexpr glm::vec3 kThin{2.0f, 2.0f, 0.2f};

    // A bullet that has gone home is switched off but kept by its pool, so its pointer can still
    // be read after the hit.
    bool Idle(const Bullet* bullet) const { return !bullet->gameObject().activeSelf(); }

    CombatScene scene;
    ObjectTemplate rifle;
    GunController* gun = nullptr;
};

TEST_F(BulletTest, AThinTargetAnywhereOnOneFramesStretchIsHitOnce) {
    // 100 units per second for 0.05 s: 5 units in one frame.
    for (float along : {0.15f, 1.0f, 2.5f, 4.0f, 4.85f}) {
        // The box reaches 0.1 either side of its centre. At 0.15 it spans 0.05 to 0.25 and at 4.85
        // it spans 4.75 to 4.95, so both extremes lie just inside the 5 unit stretch.
        Enemy* enemy =
            scene.MakeTarget<Enemy>("Enemy", kStart - glm::vec3(0.0f, 0.0f, along), 10, kThin);
        Bullet* bullet = scene.Fire(rifle, kStart, gun);
        Step(1, 0.05f);
        EXPECT_TRUE(Idle(bullet)) << along;
        EXPECT_FLOAT_EQ(enemy->health(), 9.0f) << along;
        EXPECT_EQ(scene.effectsShown(), 1u) << along;
        // Extra frames in which a bullet that was not really stopped would strike again.
        Step(10, 0.05f);
        EXPECT_FLOAT_EQ(enemy->health(), 9.0f) << along << ": hit twice";
        world.Destroy(&enemy->gameObject());
        // Long enough for the hit effect to return to its pool, so the next distance again expects
        // exactly one.
        StepSeconds(2.0);
    }
    // Just past the stretch: this frame misses, the next one hits.
    Enemy* enemy =
        scene.MakeTarget<Enemy>("Enemy", kStart - glm::vec3(0.0f, 0.0f, 5.2f), 10, kThin);
    // The near face is at 5.1, which is 0.1 beyond the first frame's 5 units and well inside the
    // second frame's stretch from 5 to 10.
    Bullet* bullet = scene.Fire(rifle, kStart, gun);
    Step(1, 0.05f);
    EXPECT_FALSE(Idle(bullet));
    EXPECT_FLOAT_EQ(enemy->health(), 10.0f);
    Step(1, 0.05f);
    EXPECT_TRUE(Idle(bullet));
    EXPECT_FLOAT_EQ(enemy->health(), 9.0f);
    EXPECT_TRUE(logs.Lines(LogLevel::Error).empty());
}

TEST_F(BulletTest, TheFlightEndsAtTheFirstFrameWhoseSummedTimeExceedsTheGunsFireDistance) {
    struct FlightCase {
        float delta;
        std::vector<float> timers;  // after each frame while flying
        int returnedAtFrame;
    };
    // 0.1 + 0.1 + 0.1 is exactly 0.3 in single precision, which is not more than 0.3.
    const FlightCase cases[] = {{0.1f, {0.1f, 0.2f, 0.3f}, 4}, {0.25f, {0.25f}, 2}};
    // With frames of 0.25 s the first sum, 0.25, is within 0.3 and the second, 0.5, is over it, so
    // the bullet returns at frame 2. With 0.1 s it takes the fourth frame.
    gun->fireDistance = 0.3f;
    for (const FlightCase& c : cases) {
        Bullet* bullet = scene.Fire(rifle, kStart, gun);
        int frame = 0;
        // The limit of 10 frames lets a bullet that never returns fail the test instead of hanging
        // it.
        while (!Idle(bullet) && frame < 10) {
            Step(1, c.delta);
            ++frame;
            if (!Idle(bullet)) {
                // Guards the index below when a bullet flies for more frames than the case lists.
                ASSERT_LT(static_cast<size_t>(frame - 1), c.timers.size());
                EXPECT_EQ(bullet->timerValue(), c.timers[static_cast<size_t>(frame - 1)])
                    << c.delta;
            }
        }
        EXPECT_EQ(frame, c.returnedAtFrame) << c.delta;
        // Going home clears the timer and the gun, so the next shot from the pool does not inherit
        // flown time or an old gun.
        EXPECT_EQ(bullet->timerValue(), 0.0f);
        EXPECT_TRUE(bullet->shotGun.IsNull());
    }
}

TEST_F(BulletTest, AFireDistanceBuffReachesBulletsInTheAirAndABulletWithoutAGunFliesOn) {
    gun->fireDistance = 0.3f;
    Bullet* buffed = scene.Fire(rifle, kStart, gun);
    // Fired 3 units to the side with no gun, hence with no fire distance to end its flight.
    Bullet* stray = scene.Fire(rifle, kStart + glm::vec3(3.0f, 0.0f, 0.0f), nullptr);
    Step(2, 0.1f);
    // Raised after 0.2 s of flight. The bullet must read the gun's value each frame: one that kept
    // the 0.3 from its launch would be gone at 0.4 s.
    gun->fireDistance = 0.4f;
    Step(2, 0.1f);
    EXPECT_FALSE(Idle(buffed)) << "0.4 s flown is not more than 0.4";
    // Now 0.5 s flown, which is more than 0.4.
    Step(1, 0.1f);
    EXPECT_TRUE(Idle(buffed));
    // By the end the stray has flown for 25 frames, or 2.5 s.
    Step(20, 0.1f);
    EXPECT_FALSE(Idle(stray));
}

TEST_F(BulletTest, AHitInTheFrameTheFlightRunsOutReturnsTheBulletOnce) {
    // Shorter than the single 0.05 s frame, so the hit and the end of the flight both fall due in
    // that frame.
    gun->fireDistance = 0.04f;
    Enemy* enemy =
        scene.MakeTarget<Enemy>("Enemy", kStart - glm::vec3(0.0f, 0.0f, 2.0f), 10, kThin);
    Bullet* bullet = scene.Fire(rifle, kStart, gun);
    // The newest pool is the one made by the shot just fired; the assertion below confirms it.
    ObjectPool* pool = scene.pools->pools().back();
    ASSERT_TRUE(pool->objectTemplate == rifle);
    Step(1, 0.05f);
    EXPECT_TRUE(Idle(bullet));
    // A double return would show up here as two idle entries for one bullet.
    EXPECT_EQ(pool->idleCount(), 1u);
    EXPECT_EQ(pool->spawnedCount(), 0u);
    EXPECT_FLOAT_EQ(enemy->health(), 9.0f);
    EXPECT_TRUE(logs.Lines(LogLevel::Error).empty());
    // Handed out again, it is one bullet, not two.
    Bullet* next = scene.Fire(rifle, kStart, gun);
    EXPECT_EQ(next, bullet);
    // If the bullet had been stored twice, one entry would still be idle and a later shot could
    // receive a bullet already in flight.
    EXPECT_EQ(pool->idleCount(), 0u);
}

TEST_F(BulletTest, ObstaclesShowTheEffectAndReturnTheBulletAndOnlyDisposableOnesFall) {
    // Left with its default type, which must neither fall nor lose its collider.
    Obs* perpetual = scene.MakeTarget<Obs>("Wall", kStart - glm::vec3(0.0f, 0.0f, 2.0f), 11, kThin);
    Bullet* bullet = scene.Fire(rifle, kStart, gun);
    Step(1, 0.05f);
    EXPECT_TRUE(Idle(bullet));
    EXPECT_EQ(scene.effectsShown(), 1u);
    // Twice the time the disposable obstacle is given to fall below, so a fall would have shown.
    StepSeconds(0.5);
    EXPECT_TRUE(perpetual->GetComponent<Collider>()->enabled());
    EXPECT_EQ(perpetual->transform().localEulerAngles(), glm::vec3(0.0f));
    // Clears the line of fire. The Step gives the removal a frame before the crate takes the same
    // place.
    world.Destroy(&perpetual->gameObject());
    Step();

    Obs* disposable =
        scene.MakeTarget<Obs>("Crate", kStart - glm::vec3(0.0f, 0.0f, 2.0f), 12, kThin);
    disposable->ObsType = Obs::Type::Disposable;
    bullet = scene.Fire(rifle, kStart, gun);
    Step(1, 0.05f);
    EXPECT_TRUE(Idle(bullet));
    // The first effect is still out, since well under two seconds have passed.
    EXPECT_EQ(scene.effectsShown(), 2u);
    // The collider goes off in the frame of the hit, before the fall has had time to play.
    EXPECT_FALSE(disposable->GetComponent<Collider>()->enabled());
    StepSeconds(0.25);
    EXPECT_NEAR(glm::distance(disposable->transform().forward(), glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f,
                1e-4f)
        << "lying flat: -90 about local X";
    // Fallen, it lets the next bullet pass.
    bullet = scene.Fire(rifle, kStart, gun);
    // The crate still stands on the line of fire, but with its collider off the swept ray finds
    // nothing.
    Step(1, 0.05f);
    EXPECT_FALSE(Idle(bullet));
}

TEST_F(BulletTest, OnlyTheFlightLayersStopABulletAndOnlyDamageableTargetsShowAnEffect) {
    struct LayerCase {
        int layer;
        bool stops;
    };
    const LayerCase cases[] = {{9, false}, {0, false}, {10, true},
                               {11, true}, {12, true}, {13, false}};
    for (const LayerCase& c : cases) {
        // A plain wall carries no damageable component, so layers 10 to 12 stop the bullet without
        // an effect and without a line in the log.
        GameObject* wall =
            scene.MakeWall("Wall", kStart - glm::vec3(0.0f, 0.0f, 2.0f), c.layer, kThin);
        Bullet* bullet = scene.Fire(rifle, kStart, gun);
        Step(1, 0.05f);
        EXPECT_EQ(Idle(bullet), c.stops) << "layer " << c.layer;
        world.Destroy(wall);
        // Brings home the bullets that flew past. For those the wall stopped this is a second
        // return, which the log checks at the end require to be silent.
        scene.pools->DeSpawn(&bullet->gameObject());
        Step();
    }
    EXPECT_EQ(scene.effectsShown(), 0u);
    EXPECT_TRUE(logs.Lines(LogLevel::Warning).empty());
    EXPECT_TRUE(logs.Lines(LogLevel::Error).empty());
}

TEST_F(BulletTest, TheFirstHitSavesAHostageAndLaterHitsOnlyDamageIt) {
    SquadScene squad(world);  // the squad that the freed hostage joins
    Hostage* hostage =
        scene.MakeTarget<Hostage>("Hostage", kStart - glm::vec3(0.0f, 0.0f, 2.0f), 11, kThin);
    // Set after MakeTarget has switched the hostage on, but before the Step below runs a frame
    // with it.
    hostage->hostage = world.CreateObject("Figure", &hostage->transform());
    hostage->shengzi = world.CreateObject("Rope", &hostage->transform());
    hostage->joinPoint = &squad.carrier->transform();
    Step();
    int saves = 0;
    // Counts only changes to the saved state, so a second save would make it 2.
    hostage->onStateChange.Subscribe([&](bool saved) { saves += saved ? 1 : 0; });
    // Each shot is given its own bullet and costs 1 health, the saving shot included: 10 - 3 = 7.
    for (int shot = 0; shot < 3; ++shot) {
        Bullet* bullet = scene.Fire(rifle, kStart, gun);
        Step(1, 0.05f);
        EXPECT_TRUE(Idle(bullet)) << shot;
    }
    EXPECT_TRUE(hostage->isSaved());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(scene.effectsShown(), 1u) << "an effect for the save only";
    EXPECT_FLOAT_EQ(hostage->health(), 7.0f);
}

TEST_F(BulletTest, TheDamageInterfaceIsLookedUpOnTheBodyOfTheHitCollider) {
    // The collider is a child of the body that carries the entity.
    GameObject* body = world.CreateObject("Body", nullptr, false);
    body->transform().position(kStart - glm::vec3(0.0f, 0.0f, 2.0f));
    Rigidbody* rb = body->AddComponent<Rigidbody>();
    // Kinematic, so gravity does not pull the body off the line of fire.
    rb->isKinematic(true);
    Hostage* hostage = body->AddComponent<Hostage>();
    hostage->maxHealth = 10.0f;
    // The only collider sits on this child, which carries no entity, so the damage can be found
    // only through the rigidbody above it.
    GameObject* part = world.CreateObject("Part", &body->transform());
    part->layer(10);
    part->AddComponent<BoxCollider>()->size(kThin);
    body->SetActive(true);
    Step();
    Bullet* bullet = scene.Fire(rifle, kStart, gun);
    Step(1, 0.05f);
    EXPECT_TRUE(Idle(bullet));
    EXPECT_FLOAT_EQ(hostage->health(), 9.0f);
    // The save and its effect look at the hit collider's own object, which has no hostage.
    EXPECT_FALSE(hostage->isSaved());
    EXPECT_EQ(scene.effectsShown(), 0u);
}

TEST_F(BulletTest, TheSniperBlastDamagesLayerTenWithinOneAndAHalfUnitsOfWhereTheBulletEnded) {
    BulletDesign design;
    design.name = "Sniper";
    design.type = Bullet::BulletType::sniper;
    design.shootSpeed = 40.0f;
    // One blast takes health from 10 to 6. A direct hit added to the blast would leave the target
    // at 2.
    design.damage = 4.0f;
    const ObjectTemplate sniper = scene.MakeBulletTemplate(design);
    // 40 units per second for 0.05 s: the bullet ends its move 2 units ahead, at z = -2.
    const glm::vec3 end = kStart - glm::vec3(0.0f, 0.0f, 2.0f);
    const glm::vec3 small{0.2f, 0.2f, 0.2f};
    Enemy* target =
        scene.MakeTarget<Enemy>("Target", kStart - glm::vec3(0.0f, 0.0f, 1.0f), 10, kThin);
    // Near and Far stand to the side of the flight line, so the ray misses both and only the blast
    // can reach them.
    Enemy* near = scene.MakeTarget<Enemy>("Near", end + glm::vec3(1.35f, 0.0f, 0.0f), 10, small);
    Enemy* far = scene.MakeTarget<Enemy>("Far", end + glm::vec3(1.65f, 0.0f, 0.0f), 10, small);
    // Half a unit from the end, so distance cannot be what spares it. Layer 11 stops bullets, but
    // the blast looks at layer 10 only.
    Enemy* otherLayer =
        scene.MakeTarget<Enemy>("OtherLayer", end + glm::vec3(-0.5f, 0.0f, 0.0f), 11, small);
    Step();
    Bullet* bullet = scene.Fire(sniper, kStart, gun);
    // Leaves only this shot's lines for the count of blast lines below.
    logs.Clear();
    Step(1, 0.05f);
    EXPECT_TRUE(Idle(bullet));
    EXPECT_FLOAT_EQ(target->health(), 6.0f) << "1 unit from the end: reached";
    EXPECT_FLOAT_EQ(near->health(), 6.0f) << "its edge is 1.25 from the end";
    EXPECT_FLOAT_EQ(far->health(), 10.0f) << "its edge is 1.55 from the end";
    EXPECT_FLOAT_EQ(otherLayer->health(), 10.0f) << "layer 11 is not reached";
    const std::vector<std::string> info = logs.Lines(LogLevel::Info);
    EXPECT_EQ(std::count(info.begin(), info.end(), Bullet::kBlastLine), 1);
    // The effect belongs to the hit, not to each enemy damaged by the blast.
    EXPECT_EQ(scene.effectsShown(), 1u);

    // A target hit at the start of a long move lies beyond the blast: no damage, but the
    // effect and the return all the same.
    world.Destroy(&target->gameObject());
    Step();
    design.name = "FastSniper";
    // 200 units per second for 0.05 s ends the move at z = -10, 9 units past the enemy at z = -1
    // and far outside the 1.5 unit blast.
    design.shootSpeed = 200.0f;
    const ObjectTemplate fastSniper = scene.MakeBulletTemplate(design);
    Enemy* early =
        scene.MakeTarget<Enemy>("Early", kStart - glm::vec3(0.0f, 0.0f, 1.0f), 10, kThin);
    Step();
    bullet = scene.Fire(fastSniper, kStart, gun);
    Step(1, 0.05f);
    EXPECT_TRUE(Idle(bullet));
    EXPECT_FLOAT_EQ(early->health(), 10.0f);
    // The first sniper's effect is still showing, so this shot adds the second.
    EXPECT_EQ(scene.effectsShown(), 2u);
}

TEST_F(BulletTest, AHitEffectIsPlacedAtTheHitTurnedLikeItsTemplateAndGoesBackAfterTwoSeconds) {
    scene.MakeTarget<Enemy>("Enemy", kStart - glm::vec3(0.0f, 0.0f, 2.0f), 10, kThin, 100.0f);
    Bullet* bullet = scene.Fire(rifle, kStart, gun);
    Step(1, 0.05f);
    ASSERT_TRUE(Idle(bullet));
    // Clones are children of their pool, in use or idle, so the active ones are the effects on
    // show.
    const std::vector<Ref<Transform>> effects = [&] {
        std::vector<Ref<Transform>> found;
        for (ObjectPool* pool : scene.pools->pools()) {
            if (!(pool->objectTemplate == scene.hitEffect)) continue;
            for (Transform* child : pool->transform().children()) {
                if (child->gameObject().activeSelf()) found.emplace_back(child);
            }
        }
        return found;
    }();
    // Must hold before effects[0] is read.
    ASSERT_EQ(effects.size(), 1u);
    // The box's face toward the bullet is at z = -1.9.
    EXPECT_NEAR(glm::distance(effects[0]->position(), kStart - glm::vec3(0.0f, 0.0f, 1.9f)), 0.0f,
                1e-4f);
    // The 90 degrees come from the template CombatScene builds; taking the bullet's own turn or
    // none would give another angle.
    EXPECT_NEAR(effects[0]->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(effects[0]->localScale(), glm::vec3(1.0f));
    // Stops just short of the two seconds; the next 0.15 s carries the total to 2.05.
    StepSeconds(1.9, 0.05f);
    EXPECT_EQ(scene.effectsShown(), 1u);
    StepSeconds(0.15, 0.05f);
    EXPECT_EQ(scene.effectsShown(), 0u);
}

// The pool refuses an effect at its cap or for a missing template: the hit still counts,
// the bullet still goes home, and one line says what was skipped.
TEST_F(BulletTest, ARefusedHitEffectIsLoggedAndSkipped) {
    BulletDesign design;
    design.name = "NoEffect";
    // Leaves the bullet's effect field empty, which is the missing template case.
    design.withEffect = false;
    const ObjectTemplate bare = scene.MakeBulletTemplate(design);
    Enemy* enemy =
        scene.MakeTarget<Enemy>("Enemy", kStart - glm::vec3(0.0f, 0.0f, 2.0f), 10, kThin, 100.0f);
    Bullet* bullet = scene.Fire(bare, kStart, gun);
    Step(1, 0.05f);
    EXPECT_TRUE(Idle(bullet));
    EXPECT_FLOAT_EQ(enemy->health(), 99.0f);
    EXPECT_EQ(logs.Lines(LogLevel::Warning).size(), 1u);

    // Fills the effect's pool to its cap. Every one of these spawns must succeed, so that the
    // refusal falls on the hit that follows.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_NE(scene.pools->Spawn(scene.hitEffect, glm::vec3(0.0f),
                                     glm::quat(1.0f, 0.0f, 0.0f, 0.0f), -1.0f),
                  nullptr);
    }
    // Drops the lines from the first half, so the counts below belong to the refusal at the cap.
    logs.Clear();
    bullet = scene.Fire(rifle, kStart, gun);
    Step(1, 0.05f);
    EXPECT_TRUE(Idle(bullet));
    // The second hit on the same enemy, 1 damage each time: 100, 99, 98.
    EXPECT_FLOAT_EQ(enemy->health(), 98.0f);
    EXPECT_EQ(logs.Lines(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 1u) << "the pool's own line";
}

}  // namespace
}  // namespace ss::test
