// Combat as it sounds: a shot, a hit on an obstacle or an enemy, and the enemy's death.
#include <gtest/gtest.h>

#include "combat_scene.h"
#include "platform/audio.h"
#include "ui/sound_player.h"
#include "world_fixture.h"

namespace ss::test {
namespace {

// Each test starts with a sound player in the world, a gun holding one default rifle template, and
// one frame already run. Targets stand 2 units down the negative z axis from kStart.
class CombatSoundTest : public WorldFixture {
protected:
    CombatSoundTest() : scene(world) {
        world.CreateObject("Sound")->AddComponent<SoundPlayer>();
        rifle = scene.MakeBulletTemplate({});
        gun = scene.MakeGun(glm::vec3(0.0f), {rifle});
        gun->fireDistance = 10.0f;
        Step();
    }
    // Looks the clip up by the name listed for the effect and counts the voices playing that clip
    // now, so one effect's sound can't be taken for another's.
    int Voices(SoundEffect effect) {
        Audio& audio = world.Service<Audio>();
        return audio.voicesPlaying(audio.FindClip(InfoOf(effect).name));
    }
    // Fires one bullet at the target ahead and lets it arrive.
    void FireAhead() {
        scene.Fire(rifle, kStart, gun);
        Step(1, 0.05f);
    }

    static constexpr glm::vec3 kStart{0.0f, 1.0f, 0.0f};
    static constexpr glm::vec3 kThin{2.0f, 2.0f, 0.2f};
    CombatScene scene;
    ObjectTemplate rifle;
    GunController* gun = nullptr;
};

TEST_F(CombatSoundTest, AShotSounds) {
    gun->Shoot();
    EXPECT_EQ(Voices(SoundEffect::Shot), 1);
}

TEST_F(CombatSoundTest, HitsSoundAndTheKillingHitSoundsTheDeathInstead) {
    // The last argument, 2.0f, is used up by two default bullets: the first hit must leave the
    // enemy alive, so the second is the one that kills.
    Enemy* enemy = scene.MakeTarget<Enemy>("Enemy", kStart - glm::vec3(0.0f, 0.0f, 2.0f),
                                           CombatScene::kEnemyLayer, kThin, 2.0f);
    Step();
    FireAhead();
    EXPECT_EQ(Voices(SoundEffect::Hit), 1);
    EXPECT_EQ(Voices(SoundEffect::EnemyDeath), 0);
    FireAhead();
    ASSERT_TRUE(enemy->isDead);
    EXPECT_EQ(Voices(SoundEffect::EnemyDeath), 1);
}

TEST_F(CombatSoundTest, AnObstacleHitSounds) {
    // An obstacle takes the same path as an enemy but needs only one bullet, since just the hit
    // sound is checked.
    scene.MakeTarget<Obs>("Wall", kStart - glm::vec3(0.0f, 0.0f, 2.0f), 11, kThin);
    FireAhead();
    EXPECT_EQ(Voices(SoundEffect::Hit), 1);
}

}  // namespace
}  // namespace ss::test
