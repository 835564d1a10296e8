// Enemies: the health text in the general number format, the three states a bullet (or a
// sniper blast alone) leaves an enemy in, the shield's pulse and burst, the reset, and the
// fall to the ground.
#include <gtest/gtest.h>

#include "combat_scene.h"
#include "enemy_scene.h"
#include "platform/animation.h"
#include "platform/float_text.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/world_text.h"
#include "world_fixture.h"

namespace ss::test {
namespace {

// Gives each test a gun with a 10 unit range and ground at y = 0. Shoot sends real bullets at an
// enemy, and ExpectAlive and ExpectDead then check everything that shows its state: collider,
// text, animation, material and shield.
class EnemyTest : public WorldFixture {
protected:
    EnemyTest() : scene(world) {
        gun = scene.MakeGun(glm::vec3(0.0f), {scene.MakeBulletTemplate({})});
        gun->fireDistance = 10.0f;
        // Its top at y = 0, where the enemies stand.
        MakeGround(world, 0.0f);
    }

    // A bullet of the given damage fired at the enemy's middle from 2 units before it.
    void Shoot(const Enemy& enemy, float damage,
               Bullet::BulletType type = Bullet::BulletType::rifle) {
        // Each shot gets a template with a new name, so that bullets of different damage or type
        // are never clones of one another.
        BulletDesign design;
        design.name = "Bullet" + std::to_string(++bullets);
        design.type = type;
        design.damage = damage;
        design.shootSpeed = 40.0f;
        const ObjectTemplate bullet = scene.MakeBulletTemplate(design);
        scene.Fire(bullet, enemy.transform().position() + glm::vec3(0.0f, 1.0f, 2.0f), gun);
        // At 40 units a second, 0.05 s covers 2 units. The box's front face is only 1.6 units from
        // the start, so the bullet arrives within this one step.
        Step(1, 0.05f);
    }

    static const std::string& Text(const Enemy& enemy) {
        return HealthTextObject(enemy).GetComponent<WorldText>()->text();
    }
    static bool ColliderOn(const Enemy& enemy) {
        return enemy.gameObject().GetComponent<Collider>()->enabled();
    }
    static Material BodyMaterial(const Enemy& enemy) {
        return enemy.meshRenderer.Get()->sharedMaterial();
    }
    // Returns the bodies in child order, the order in which the burst test expects the impulses.
    // It works after death too, since the pieces stay under the shield when the shield leaves the
    // enemy.
    static std::vector<Rigidbody*> Pieces(const Enemy& enemy) {
        std::vector<Rigidbody*> pieces;
        for (Transform* piece : Shield(enemy).children())
            pieces.push_back(piece->gameObject().GetComponent<Rigidbody>());
        return pieces;
    }

    // Each row of the state table, checked on one enemy.
    void ExpectAlive(const Enemy& enemy, const char* text) {
        // Leaves isDead out on purpose: an enemy killed by a blast alone has it set and must still
        // pass every check here.
        EXPECT_TRUE(ColliderOn(enemy));
        EXPECT_TRUE(HealthTextObject(enemy).activeSelf());
        EXPECT_EQ(Text(enemy), text);
        EXPECT_TRUE(enemy.anim.Get()->IsInState("idle"));
        EXPECT_EQ(BodyMaterial(enemy), AliveMaterial(world));
        EXPECT_TRUE(FakeShield(enemy).activeSelf());
        EXPECT_EQ(Shield(enemy).parent(), &enemy.transform());
        for (Rigidbody* piece : Pieces(enemy)) EXPECT_TRUE(piece->isKinematic());
    }
    void ExpectDead(const Enemy& enemy) {
        EXPECT_TRUE(enemy.isDead);
        EXPECT_FALSE(ColliderOn(enemy));
        EXPECT_FALSE(HealthTextObject(enemy).activeSelf());
        EXPECT_EQ(Text(enemy), "0");
        EXPECT_TRUE(enemy.anim.Get()->IsInState("die"));
        EXPECT_EQ(BodyMaterial(enemy), DeadMaterial(world));
        EXPECT_FALSE(FakeShield(enemy).activeSelf());
        // The shield is let go into the world with its pieces no longer kinematic, so physics can
        // move them without the enemy.
        EXPECT_EQ(Shield(enemy).parent(), nullptr);
        for (Rigidbody* piece : Pieces(enemy)) EXPECT_FALSE(piece->isKinematic());
    }

    CombatScene scene;
    GunController* gun = nullptr;
    int bullets = 0;
};

TEST_F(EnemyTest, TheHealthTextShowsWhatIsLeftInTheGeneralNumberFormat) {
    struct TextCase {
        float health;
        std::vector<float> hits;
        std::vector<const char*> texts;  // after each hit
    };
    // In the first row 10 - 2.5 shows 7.5, and the next 9 takes health to -1.5, which shows as 0.
    // In the fourth, 12345677 is cut to seven significant digits, which gives 1.234568E+07.
    const TextCase cases[] = {
        {10.0f, {2.5f, 9.0f}, {"7.5", "0"}},
        {10.0f, {0.1f, 0.1f}, {"9.9", "9.799999"}},  // single precision
        {10.0f, {10.0f / 3.0f}, {"6.666667"}},
        {12345678.0f, {1.0f}, {"1.234568E+07"}},
        {3.0f, {5.0f}, {"0"}},  // below zero shows 0
    };
    int n = 0;
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.health);
        // The initializers run in order, so n has already gone up when the position is worked out:
        // Enemy0 stands at z = -20, Enemy1 at z = -40.
        Enemy* enemy = MakeFullEnemy(world, {.name = "Enemy" + std::to_string(n++),
                                             .health = c.health,
                                             .position = {0.0f, 0.0f, -20.0f * n}});
        Step();
        EXPECT_EQ(Text(*enemy), FloatToText(c.health)) << "Init shows the full health";
        for (size_t i = 0; i < c.hits.size(); ++i) {
            Shoot(*enemy, c.hits[i]);
            EXPECT_EQ(Text(*enemy), c.texts[i]) << i;
        }
        world.Destroy(&enemy->gameObject());
        Step();
    }
}

TEST_F(EnemyTest, AHitThatLeavesHealthKeepsTheEnemyAliveAndTheKillingHitTurnsItDead) {
    Enemy* enemy = MakeFullEnemy(world, {.health = 10.0f, .position = {0.0f, 0.0f, -3.0f}});
    Step();
    ExpectAlive(*enemy, "10");

    Shoot(*enemy, 2.5f);
    EXPECT_FALSE(enemy->isDead);
    ExpectAlive(*enemy, "7.5");

    // Taken in world space before the killing shot, because leaving the parent must not move the
    // shield.
    const glm::vec3 shieldAt = Shield(*enemy).position();
    Shoot(*enemy, 9.0f);
    ExpectDead(*enemy);
    EXPECT_NEAR(glm::distance(Shield(*enemy).position(), shieldAt), 0.0f, 1e-4f)
        << "the shield burst where it was";
    // Rays no longer find it: the next bullet flies through.
    Shoot(*enemy, 1.0f);
    // 10 - 2.5 - 9 = -1.5. Had the third bullet hit, this would read -2.5 and no bullet would
    // still be flying.
    EXPECT_FLOAT_EQ(enemy->health(), -1.5f);
    EXPECT_EQ(scene.bulletsFlying(), 1u);
}

// The blast damages what is around where the bullet ended; an enemy it kills has had no
// direct hit, so it stays as it stood until one comes.
TEST_F(EnemyTest, AnEnemyKilledByASniperBlastAloneStaysStandingUntilABulletHitsIt) {
    Enemy* wall =
        MakeFullEnemy(world, {.name = "Wall", .health = 100.0f, .position = {0.0f, 0.0f, -1.0f}});
    // 1.5 units to the side of the blast's centre: its box's near edge is 0.7 away.
    Enemy* beside =
        MakeFullEnemy(world, {.name = "Beside", .health = 4.0f, .position = {1.5f, 0.0f, -1.0f}});
    Step();
    // The wall takes the 5 damage as a direct hit, 100 to 95. The enemy beside it takes 5 from the
    // blast alone, 4 to -1.
    Shoot(*wall, 5.0f, Bullet::BulletType::sniper);
    EXPECT_FLOAT_EQ(wall->health(), 95.0f);
    EXPECT_FLOAT_EQ(beside->health(), -1.0f);
    EXPECT_TRUE(beside->isDead);
    // The text still reads the full 4 although health is -1: the blast lowers health without
    // refreshing what the enemy shows.
    ExpectAlive(*beside, "4");

    // The collider is still on, so this bullet finds the enemy, and a direct hit on one already
    // dead carries out the rest of its death.
    Shoot(*beside, 1.0f);
    ExpectDead(*beside);
}

TEST_F(EnemyTest, PulsesNeverAddUpHoweverFastTheHitsCome) {
    Enemy* enemy = MakeFullEnemy(world, {.health = 1000.0f});
    Step();
    const glm::vec3 captured{1.0f, 1.5f, 1.0f};
    // Waits out the pulse that Init starts, so the loop begins with the shield at rest on its
    // built scale.
    StepSeconds(0.3);
    ASSERT_EQ(Shield(*enemy).localScale(), captured) << "the pulse of Init has ended on it";
    for (int frame = 0; frame < 12; ++frame) {
        // Called on every frame, so each pulse cuts off the one before while it is still running.
        // If a new pulse took the current scale as its base, the shield would drift away from the
        // captured size.
        enemy->UpdateHealthText();
        EXPECT_EQ(Shield(*enemy).localScale(), captured) << "each pulse starts from the capture";
        Step();
        const glm::vec3 off = Shield(*enemy).localScale() - captured;
        // The limit is one full pulse on all three axes, plus a little for rounding. Pulses that
        // added up would pass it within the 12 frames.
        EXPECT_LE(glm::length(off), glm::length(glm::vec3(Enemy::kPulseSize)) + 1e-4f) << frame;
    }
    StepSeconds(Enemy::kPulseDuration + 0.05);
    EXPECT_EQ(Shield(*enemy).localScale(), captured);
    // Kill returning 0 shows that no tween is left on the shield once the last pulse has ended.
    EXPECT_EQ(world.Service<Tweens>().Kill(Shield(*enemy)), 0);
}

// Per piece, in child order: x in [-1.01, 1.01], y in [0, 1.01], z in [-1.01, 1.01], r in
// [0, 1], and the impulse (x, y, z) r 10.
TEST_F(EnemyTest, TheShieldBurstsWithOneRandomImpulsePerPieceInChildOrder) {
    Enemy* enemy = MakeFullEnemy(world, {.health = 1.0f, .shieldPieces = 4});
    Step();
    // Both generators start from the same seed, so the test can predict the draws. Seeding comes
    // after the first frame, which keeps draws made during setup out of the sequence.
    world.random().Seed(99);
    Random expected(99);
    // The three calls do by hand what a killing bullet leads to, so no bullet is needed in this
    // test.
    enemy->TakeDamage(1.0f);
    enemy->UpdateHealthText();
    enemy->DoDead();
    std::vector<glm::vec3> impulses;
    for (int i = 0; i < 4; ++i) {
        // One draw per statement keeps the order x, y, z, r fixed. As arguments of a single call
        // they could be evaluated in any order, and the values would no longer match.
        const float x = expected.Range(-1.01f, 1.01f);
        const float y = expected.Range(0.0f, 1.01f);
        const float z = expected.Range(-1.01f, 1.01f);
        const float r = expected.Range(0.0f, 1.0f);
        impulses.push_back(glm::vec3(x, y, z) * r * Enemy::kBurstStrength);
    }
    // One physics step delivers the impulses; gravity has acted over that step.
    const uint64_t steps = world.Service<Physics>().stepCount();
    while (world.Service<Physics>().stepCount() == steps) Step();
    const std::vector<Rigidbody*> pieces = Pieces(*enemy);
    ASSERT_EQ(pieces.size(), 4u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Velocity equals impulse for a body of mass 1. Gravity over one 0.02 s step takes 9.81 *
        // 0.02 = 0.1962 off y.
        const glm::vec3 v = pieces[i]->velocity();
        EXPECT_NEAR(v.x, impulses[i].x, 1e-3f) << i;
        EXPECT_NEAR(v.y, impulses[i].y - 9.81f * 0.02f, 1e-3f) << i;
        EXPECT_NEAR(v.z, impulses[i].z, 1e-3f) << i;
    }
}

TEST_F(EnemyTest, InitBringsADeadEnemyBackWithItsShieldWhole) {
    Enemy* enemy = MakeFullEnemy(world, {.health = 3.0f, .position = {0.0f, 0.0f, -3.0f}});
    Step();
    // The reference stays good through the death and the reset, because the shield only changes
    // its parent and is not replaced.
    Transform& shield = Shield(*enemy);
    const glm::vec3 shieldPos = shield.localPosition();
    std::vector<glm::vec3> piecePos;
    std::vector<glm::quat> pieceRot;
    for (Transform* piece : shield.children()) {
        piecePos.push_back(piece->localPosition());
        pieceRot.push_back(piece->localRotation());
    }
    Shoot(*enemy, 5.0f);
    ASSERT_TRUE(enemy->isDead);
    // Gives the pieces a second to fly apart. Without it the position checks below could pass even
    // if Init put nothing back.
    StepSeconds(1.0);
    // Moves the enemy off its starting place, so that the position check proves Init restores it.
    enemy->transform().position({4.0f, 2.0f, 0.0f});

    enemy->Init();
    EXPECT_FALSE(enemy->isDead);
    EXPECT_FLOAT_EQ(enemy->health(), 3.0f);
    EXPECT_EQ(enemy->transform().position(), glm::vec3(0.0f, 0.0f, -3.0f));
    ExpectAlive(*enemy, "3");
    EXPECT_EQ(shield.localPosition(), shieldPos);
    EXPECT_EQ(shield.localScale(), glm::vec3(1.0f, 1.5f, 1.0f));
    ASSERT_EQ(shield.childCount(), piecePos.size());
    for (size_t i = 0; i < piecePos.size(); ++i) {
        Transform& piece = shield.GetChild(i);
        EXPECT_EQ(piece.localPosition(), piecePos[i]) << i;
        EXPECT_EQ(piece.localRotation(), pieceRot[i]) << i;
        Rigidbody* body = piece.gameObject().GetComponent<Rigidbody>();
        EXPECT_TRUE(body->isKinematic());
        // Leftover speed has to be cleared as well as the pose, or a restored piece could carry
        // motion from the last burst into the next one.
        EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
        EXPECT_EQ(body->angularVelocity(), glm::vec3(0.0f));
    }
    // Shot dead again, it bursts again.
    Step();
    Shoot(*enemy, 5.0f);
    ExpectDead(*enemy);
}

TEST_F(EnemyTest,
       AnEnemyAboveTheGroundFallsAtTenUnitsASecondUntilTheGroundIsHalfAUnitBelowItsFoot) {
    Enemy* high = MakeFullEnemy(world, {.name = "High", .position = {0.0f, 3.0f, 0.0f}});
    // Its foot is at 0.3 + 0.1 = 0.4, already within half a unit of the ground, so it must not
    // move at all.
    Enemy* standing = MakeFullEnemy(world, {.name = "Standing", .position = {5.0f, 0.3f, 0.0f}});
    Step();
    const float before = high->transform().position().y;
    Step(6);
    EXPECT_NEAR(before - high->transform().position().y, 6.0f * Enemy::kFallSpeed * kFrame, 1e-4f);
    StepSeconds(1.0);
    const float foot = high->footCheck->position().y;
    EXPECT_LE(foot, Enemy::kGroundReach);
    // The fall goes in whole frames, so the last one can carry the foot past the reach by up to
    // one frame's fall. The foot ends somewhere in that band, not exactly on the limit.
    EXPECT_GT(foot, Enemy::kGroundReach - Enemy::kFallSpeed * kFrame - 1e-4f);
    EXPECT_EQ(standing->transform().position().y, 0.3f) << "its foot is 0.4 above the ground";

    // Ground on a layer the enemy does not count is no ground.
    high->layerMask = static_cast<int>(LayerBit(kGroundLayer + 1));
    // Half a second at ten units a second is 5 units, which takes the enemy from just above the
    // ground to well below -3.
    StepSeconds(0.5);
    EXPECT_LT(high->transform().position().y, -3.0f);
}

}  // namespace
}  // namespace ss::test
