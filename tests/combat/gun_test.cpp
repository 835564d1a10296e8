// Guns: the fire timer, the bullet template by level, the two-barrel shot, what a shot
// leaves on its bullets, Init, and shots the pool refuses.
#include <set>

#include <gtest/gtest.h>

#include "combat_scene.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "pool/object_pool.h"
#include "pool/pool_label.h"
#include "squad/solider.h"
#include "world_fixture.h"

namespace ss::test {
namespace {

// Four templates named Bullet0 to Bullet3, one for each gun level, let a test tell from a bullet's
// pool label which template it came from. NewBullets tells the bullets of the latest shot from
// those already in the air.
class GunTest : public WorldFixture {
protected:
    GunTest() : scene(world) {
        for (int i = 0; i < 4; ++i) {
            BulletDesign design;
            design.name = "Bullet" + std::to_string(i);
            templates.push_back(scene.MakeBulletTemplate(design));
        }
    }

    // A gun whose bullets stay in the air for the whole test.
    GunController* MakeGun() {
        GunController* gun = scene.MakeGun({0.0f, 1.0f, 0.0f}, templates);
        gun->fireDistance = 100.0f;
        return gun;
    }

    // The bullets flying now that were not at the last call (a reused one counts again),
    // oldest first.
    std::vector<Bullet*> NewBullets() {
        // Compares the bullets in the world with the set kept from the last call, then replaces
        // that set. Tests also call it and drop the result, to forget earlier bullets before the
        // shot they want to count.
        std::vector<Bullet*> fresh;
        std::set<Bullet*> now;
        for (const Ref<Bullet>& b : world.FindAll<Bullet>()) {
            now.insert(b.Get());
            if (!flying.contains(b.Get())) fresh.push_back(b.Get());
        }
        flying = std::move(now);
        return fresh;
    }

    CombatScene scene;
    std::vector<ObjectTemplate> templates;
    std::set<Bullet*> flying;
};

// One row of the timer table: deltas and shots run in parallel, with one entry per frame.
struct TimingCase {
    const char* name;
    float fireRate;
    std::vector<float> deltas;
    std::vector<int> shots;  // per Shoot call, one call per frame
};

TEST_F(GunTest, TheTimerFiresAtMostOncePerCallAndTheFirstCallFires) {
    // With a period of 0.4 and 0.25 s frames, the timer reads 0.25 (no shot), then 0.5 (shot, back
    // to 0). The 2 s frame still gives one shot, and its surplus is dropped. With a period of 0.1
    // and 0.04 s frames, 0.08 is too little and 0.12 fires, so every third frame shoots.
    const TimingCase cases[] = {
        {"first call", 0.4f, {1.0f / 60.0f}, {1}},
        {"0.25 s frames", 0.4f, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {1, 0, 1, 0, 1}},
        {"one 2 s frame, then 0.25 s", 0.4f, {2.0f, 0.25f, 0.25f}, {1, 0, 1}},
        {"period rounded up to frames",
         0.1f,
         {0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f},
         {1, 0, 0, 1, 0, 0}},
    };
    for (const TimingCase& c : cases) {
        GunController* gun = MakeGun();
        gun->fireRate = c.fireRate;
        // Forgets the bullets of earlier cases, which stay in the air, so that only this gun's
        // shots are counted.
        NewBullets();
        std::vector<int> shots;
        for (float delta : c.deltas) {
            // A frame longer than the engine's longest delta comes from the time scale.
            world.time().timeScale(delta / 0.25f);
            Step(1, 0.25f);
            ASSERT_FLOAT_EQ(world.time().deltaTime(), delta);
            gun->Shoot();
            shots.push_back(static_cast<int>(NewBullets().size()));
        }
        EXPECT_EQ(shots, c.shots) << c.name;
        // Switches the finished gun off before the next case makes its own.
        gun->gameObject().SetActive(false);
    }
}

TEST_F(GunTest, TheGunLevelChoosesTheBulletTemplate) {
    GunController* gun = MakeGun();
    // Levels are held to the ends of the four-entry list: 7 picks entry 3, and -1 and -50 pick
    // entry 0.
    const std::pair<int, int> table[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {-1, 0}, {-50, 0}};
    for (auto [level, entry] : table) {
        EXPECT_TRUE(gun->SelectBullet(level) == templates[static_cast<size_t>(entry)])
            << "level " << level;
        gun->gunLevel = level;
        // A period of zero makes every call due, so each level gets its shot whatever the timer
        // holds.
        gun->fireRate = 0.0f;
        Step();
        gun->Shoot();
        const std::vector<Bullet*> fired = NewBullets();
        ASSERT_EQ(fired.size(), 1u) << "level " << level;
        EXPECT_EQ(fired[0]->GetComponent<PoolLabel>()->label.Name,
                  templates[static_cast<size_t>(entry)].root()->name())
            << "level " << level;
    }
}

TEST_F(GunTest, AShotLeavesItsBulletsAtTheFirePointTurnedScaledAndTrailing) {
    struct ShotCase {
        GunController::WeaponType type;
        std::vector<float> xOffsets;
    };
    // The shot type has two barrels, 0.1 to either side of the fire point, and the first bullet is
    // the one on the positive side. The other types fire one bullet from the middle.
    const ShotCase cases[] = {
        {GunController::WeaponType::rifle, {0.0f}},
        {GunController::WeaponType::sniper, {0.0f}},
        {GunController::WeaponType::shot, {0.1f, -0.1f}},
    };
    for (const ShotCase& c : cases) {
        GunController* gun = MakeGun();
        // Moved away from where it was built, so a bullet left at the origin or at the gun's old
        // place would be noticed. With the gun at x = 2, the two barrels fire from 2.1 and 1.9.
        gun->transform().position({2.0f, 1.0f, 3.0f});
        gun->type = c.type;
        gun->bulletSize = 0.5f;
        NewBullets();
        Step();
        gun->Shoot();
        const std::vector<Bullet*> fired = NewBullets();
        ASSERT_EQ(fired.size(), c.xOffsets.size()) << static_cast<int>(c.type);
        for (size_t i = 0; i < fired.size(); ++i) {
            const Transform& node = fired[i]->transform();
            const glm::vec3 expected = glm::vec3(2.0f + c.xOffsets[i], 1.0f, 3.0f);
            EXPECT_NEAR(glm::distance(node.position(), expected), 0.0f, 1e-5f)
                << static_cast<int>(c.type) << " " << i;
            EXPECT_EQ(node.localScale(), glm::vec3(0.5f));
            EXPECT_NEAR(glm::distance(node.forward(), glm::vec3(0.0f, 0.0f, -1.0f)), 0.0f, 1e-5f);
            EXPECT_TRUE(fired[i]->shotGun == gun);
            EXPECT_TRUE(fired[i]->trailRenderer->enabled());
        }
        gun->gameObject().SetActive(false);
    }
}

TEST_F(GunTest, AnUnknownTypeLogsAtEveryDueShotAndFiresNothing) {
    GunController* gun = MakeGun();
    // 5 matches none of the weapon types. The timer still restarts on such a shot, so the message
    // comes once per fire period and not on every call.
    gun->type = static_cast<GunController::WeaponType>(5);
    Step();
    for (int i = 0; i < 3; ++i) {
        gun->Shoot();
        EXPECT_EQ(gun->timerValue(), 0.0f);
        // Half a second is longer than the default period of 0.4, so the next call is due again.
        Step(1, 0.5f);
    }
    EXPECT_TRUE(NewBullets().empty());
    EXPECT_EQ(logs.Lines(LogLevel::Info),
              std::vector<std::string>(3, GunController::kUnknownWeapon));
}

TEST_F(GunTest, InitBringsBackThePlainRifleAndKeepsTheTimerAcrossPoolReuse) {
    // A soldier template carrying the gun, handed out and taken back by its pool.
    GameObject* root = world.CreateTemplate("Rifleman");
    // The gun hangs below a soldier because the soldier's reset is part of what is tested: it is
    // what puts the gun level back to 0.
    root->AddComponent<Solider>();
    GameObject* gunObject = world.CreateObject("Gun", &root->transform());
    GunController* templateGun = gunObject->AddComponent<GunController>();
    templateGun->bulletTemplate = templates;
    templateGun->firePoint = &world.CreateObject("FirePoint", &gunObject->transform())->transform();
    const ObjectTemplate rifleman = world.FindTemplate("Rifleman");

    Transform* first =
        scene.pools->Spawn(rifleman, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), -1.0f);
    Solider* solider = first->gameObject().GetComponent<Solider>();
    GunController* gun = solider->gun.Get();
    Step();
    gun->fireDistance = 100.0f;
    gun->Shoot();  // fires at once: the timer starts at the fire period
    ASSERT_EQ(NewBullets().size(), 1u);
    Step(1, 0.25f);
    gun->Shoot();
    ASSERT_FLOAT_EQ(gun->timerValue(), 0.25f);
    // Every value here differs from the default. After reuse, type, rate, distance and level must
    // be back to theirs, while the bullet size and the timer must be carried over.
    gun->type = GunController::WeaponType::shot;
    gun->fireRate = 0.2f;
    gun->fireDistance = 0.6f;
    gun->gunLevel = 2;
    gun->bulletSize = 0.7f;

    // Returning the clone and spawning again runs the reset. The check that the same clone comes
    // back matters, since a fresh one would have default values anyway.
    scene.pools->DeSpawn(&first->gameObject());
    Transform* again =
        scene.pools->Spawn(rifleman, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), -1.0f);
    ASSERT_EQ(again, first) << "the pool hands the same clone out again";
    EXPECT_EQ(gun->type, GunController::WeaponType::rifle);
    EXPECT_FLOAT_EQ(gun->fireRate, 0.4f);
    EXPECT_FLOAT_EQ(gun->fireDistance, 0.3f);
    EXPECT_FLOAT_EQ(gun->timerValue(), 0.25f);
    EXPECT_FLOAT_EQ(gun->bulletSize, 0.7f);
    // The soldier's reset sets the gun level from its own level, not from the old gun.
    EXPECT_EQ(gun->gunLevel, 0);
    // The carried timer decides the next shot: 0.25 + 0.25 reaches 0.4.
    Step(1, 0.25f);
    // Drops whatever is in the air, so that the count below covers only the shot the carried timer
    // allows.
    NewBullets();
    gun->Shoot();
    EXPECT_EQ(NewBullets().size(), 1u);
}

TEST_F(GunTest, ABulletBackInItsPoolTrailsAgainOnlyFromItsNextShot) {
    GunController* gun = MakeGun();
    gun->fireRate = 0.0f;
    Step();
    gun->Shoot();
    // at(0) throws if no bullet was fired, which fails the test here instead of reading past the
    // end.
    Bullet* bullet = NewBullets().at(0);
    // Lets the trail gather points first. Without them, finding it empty after the return would
    // prove nothing.
    Step(5);
    ASSERT_GT(bullet->trailRenderer->positionCount(), 0u);
    scene.pools->DeSpawn(&bullet->gameObject());
    EXPECT_FALSE(bullet->trailRenderer->enabled());
    EXPECT_EQ(bullet->trailRenderer->positionCount(), 0u);
    EXPECT_TRUE(bullet->shotGun.IsNull());
    EXPECT_EQ(bullet->timerValue(), 0.0f);
    // Fired without a frame in between, so the trail is seen just as the shot leaves it: switched
    // on but still without points.
    gun->Shoot();
    EXPECT_TRUE(bullet->gameObject().activeSelf()) << "the pool hands the same bullet out again";
    EXPECT_TRUE(bullet->trailRenderer->enabled());
    EXPECT_EQ(bullet->trailRenderer->positionCount(), 0u) << "no streak from its idle place";
}

// A pool refuses a spawn at its cap and for a missing template: the gun logs one line per
// refused shot, makes nothing of it and goes on firing when the pool takes again.
TEST_F(GunTest, ARefusedBulletIsLoggedAndSkipped) {
    GunController* gun = MakeGun();
    gun->type = GunController::WeaponType::shot;
    gun->fireRate = 0.0f;
    Step();

    // Null templates make the pool refuse the spawn. The first refusal ends the shot, so a
    // two-barrel gun logs one line and not two.
    gun->bulletTemplate.assign(4, ObjectTemplate());
    gun->Shoot();
    EXPECT_TRUE(NewBullets().empty());
    EXPECT_EQ(logs.Lines(LogLevel::Warning).size(), 1u) << "the second barrel is not tried";
    // A refused shot uses up its turn like any other, so the timer starts again from 0.
    EXPECT_EQ(gun->timerValue(), 0.0f);

    gun->bulletTemplate.clear();
    logs.Clear();
    gun->Shoot();
    EXPECT_TRUE(NewBullets().empty());
    EXPECT_EQ(logs.Lines(LogLevel::Warning).size(), 1u)
        << "a short template list is not read past its end";

    // The cap: 2000 clones handed out.
    gun->bulletTemplate = templates;
    gun->type = GunController::WeaponType::rifle;
    // Level 0 fires templates[0], so these spawns fill the very pool the gun will ask. Each must
    // succeed, which makes the gun's own shot the first one over the cap.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_NE(scene.pools->Spawn(templates[0], glm::vec3(0.0f),
                                     glm::quat(1.0f, 0.0f, 0.0f, 0.0f), -1.0f),
                  nullptr);
    }
    logs.Clear();
    // Forgets the 2000 bullets just handed out, which would otherwise count as new.
    NewBullets();
    gun->Shoot();
    EXPECT_TRUE(NewBullets().empty());
    EXPECT_EQ(logs.Lines(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 1u) << "the pool's own line";

    // Level 1 draws on templates[1], whose pool has handed out nothing yet, so the cap applies to
    // each template separately and the gun still works after refusals.
    gun->gunLevel = 1;
    gun->Shoot();
    EXPECT_EQ(NewBullets().size(), 1u) << "another template's pool still takes";
}

}  // namespace
}  // namespace ss::test
