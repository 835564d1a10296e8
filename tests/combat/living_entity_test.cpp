// Living entities: damage and the one death, Init bringing an entity back to its captured
// placement, and the registry's refresh and reset.
#include <cmath>

#include <gtest/gtest.h>

#include "combat/enemy.h"
#include "combat/hostage.h"
#include "combat/living_entity.h"
#include "combat_scene.h"
#include "platform/scene.h"
#include "world_fixture.h"

namespace ss::test {
namespace {

// Tests living entities through enemies and hostages built in code. Single-entity tests hit an
// enemy, read its health and count its onDeath calls, then use Init to restore it. Registry tests
// first refresh the lists with UpdateAllLivingEntity, then reset what was listed with
// InitAllLivingEntity, so a map must be shown or hidden before the refresh that should notice it.
class LivingEntityTest : public WorldFixture {
protected:
    LivingEntityTest() : scene(world) {
        // Created before any test makes an enemy, so this entity holds the instance.
        registry = world.CreateObject("LivingEntity")->AddComponent<LivingEntity>();
    }

    // The object is activated only after its placement and maxHealth are set, so it starts with
    // health 10 and the given position as its captured placement.
    Enemy* MakeEnemy(const std::string& name, glm::vec3 position, Transform* map = nullptr) {
        GameObject* object = world.CreateObject(name, map, false);
        object->transform().localPosition(position);
        object->transform().localEulerAngles({0.0f, 30.0f, 0.0f});
        Enemy* enemy = object->AddComponent<Enemy>();
        enemy->maxHealth = 10.0f;
        object->SetActive(true);
        return enemy;
    }

    CombatScene scene;
    LivingEntity* registry = nullptr;
};

// healthAfter and deadAfter run parallel to hits, one entry per hit; deaths is the total over the
// whole case.
struct DamageCase {
    const char* name;
    std::vector<float> hits;
    std::vector<float> healthAfter;
    std::vector<bool> deadAfter;
    int deaths;
};

TEST_F(LivingEntityTest, HitsLowerTheHealthAndTheFirstToReachZeroKillsOnce) {
    const DamageCase cases[] = {
        {"exactly to 0", {10.0f}, {0.0f}, {true}, 1},
        {"4, 4, 4", {4.0f, 4.0f, 4.0f}, {6.0f, 2.0f, -2.0f}, {false, false, true}, 1},
        {"on after death", {12.0f, 3.0f, 1.0f}, {-2.0f, -5.0f, -6.0f}, {true, true, true}, 1},
        {"never to 0", {9.5f}, {0.5f}, {false}, 0},
    };
    // Health is not clamped at zero: 12, 3 and 1 take it from 10 to -2, -5 and -6, while onDeath
    // is raised for the first of them only.
    for (const DamageCase& c : cases) {
        Enemy* enemy = MakeEnemy(c.name, glm::vec3(0.0f));
        int deaths = 0;
        // The handler refers to this pass's counter, so an enemy may be hit only within its own
        // pass.
        enemy->onDeath.Subscribe([&] { ++deaths; });
        for (size_t i = 0; i < c.hits.size(); ++i) {
            enemy->TakeDamage(c.hits[i]);
            EXPECT_FLOAT_EQ(enemy->health(), c.healthAfter[i]) << c.name << ", hit " << i;
            EXPECT_EQ(enemy->isDead, c.deadAfter[i]) << c.name << ", hit " << i;
        }
        EXPECT_EQ(deaths, c.deaths) << c.name;
    }
}

TEST_F(LivingEntityTest, InitBringsADeadMovedEntityBackToItsCapturedPlacement) {
    Enemy* enemy = MakeEnemy("Enemy", {1.0f, 2.0f, 3.0f});
    // Kept as a quaternion; the check below takes the absolute dot product because q and -q are
    // the same turn.
    const glm::quat turn = enemy->transform().localRotation();
    enemy->TakeDamage(15.0f);
    enemy->transform().localPosition({7.0f, -1.0f, 0.0f});
    enemy->transform().localEulerAngles({0.0f, 0.0f, 80.0f});
    enemy->Init();
    EXPECT_FLOAT_EQ(enemy->health(), 10.0f);
    EXPECT_FALSE(enemy->isDead);
    EXPECT_EQ(enemy->transform().localPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    // The node keeps its rotation normalised, so the round trip is exact to rounding only.
    EXPECT_NEAR(std::abs(glm::dot(enemy->transform().localRotation(), turn)), 1.0f, 1e-6f);
    // Alive again, it dies again.
    int deaths = 0;
    // Subscribed after the first death, so the count covers only the one following Init.
    enemy->onDeath.Subscribe([&] { ++deaths; });
    enemy->TakeDamage(10.0f);
    EXPECT_EQ(deaths, 1);
}

TEST_F(LivingEntityTest, TheFirstEntityStaysTheRegistryAndEveryEntityKeepsItsOwnState) {
    Enemy* later = MakeEnemy("Later", {4.0f, 0.0f, 0.0f});
    EXPECT_EQ(LivingEntity::instance(world), registry);
    EXPECT_FLOAT_EQ(later->health(), 10.0f);
    EXPECT_EQ(later->localPos, glm::vec3(4.0f, 0.0f, 0.0f));
    // A maxHealth changed during a run counts from the next Init on.
    later->maxHealth = 25.0f;
    EXPECT_FLOAT_EQ(later->health(), 10.0f);
    later->Init();
    EXPECT_FLOAT_EQ(later->health(), 25.0f);
    // Once the registry goes, the next entity created takes its place.
    world.Destroy(&registry->gameObject());
    Step();
    // Later is still alive here but does not move up: the place stays empty until another entity
    // is created.
    EXPECT_EQ(LivingEntity::instance(world), nullptr);
    Enemy* next = MakeEnemy("Next", glm::vec3(0.0f));
    EXPECT_EQ(LivingEntity::instance(world), next);
}

TEST_F(LivingEntityTest, TheRefreshListsOnlyTheShownMapAndInitResetsEveryEnemyBeforeAnyHostage) {
    GameObject* mapA = world.CreateObject("MapA");
    GameObject* mapB = world.CreateObject("MapB");
    std::vector<Enemy*> enemiesA;
    for (int i = 0; i < 3; ++i)
        enemiesA.push_back(
            MakeEnemy("A" + std::to_string(i), {0.0f, 0.0f, 5.0f * i}, &mapA->transform()));
    Enemy* enemyB = MakeEnemy("B0", glm::vec3(0.0f), &mapB->transform());
    std::vector<Hostage*> hostagesA;
    for (int i = 0; i < 2; ++i) {
        GameObject* object = world.CreateObject("H" + std::to_string(i), &mapA->transform());
        hostagesA.push_back(object->AddComponent<Hostage>());
    }
    Step();

    mapB->SetActive(false);
    // The lists are filled by this call, so it has to follow the hiding of MapB.
    registry->UpdateAllLivingEntity();
    ASSERT_EQ(registry->allEnemies.size(), 3u);
    for (size_t i = 0; i < enemiesA.size(); ++i) EXPECT_EQ(registry->allEnemies[i], enemiesA[i]);
    ASSERT_EQ(registry->allHostages.size(), 2u);

    for (Enemy* enemy : enemiesA) enemy->TakeDamage(20.0f);
    enemyB->TakeDamage(20.0f);
    // Saved before the handlers are attached, so only the changes raised by the reset are
    // recorded.
    for (Hostage* hostage : hostagesA) hostage->isSaved(true);
    // Each hostage's reset raises its state change: by then every enemy must be back.
    std::vector<bool> enemiesBackAtHostageInit;
    for (Hostage* hostage : hostagesA) {
        hostage->onStateChange.Subscribe([&](bool) {
            bool all = true;
            for (Enemy* enemy : enemiesA) all = all && !enemy->isDead;
            enemiesBackAtHostageInit.push_back(all);
        });
    }
    registry->InitAllLivingEntity();
    // Two entries also show that each reset raised the change exactly once.
    EXPECT_EQ(enemiesBackAtHostageInit, (std::vector<bool>{true, true}));
    for (Enemy* enemy : enemiesA) EXPECT_FALSE(enemy->isDead);
    for (Hostage* hostage : hostagesA) EXPECT_FALSE(hostage->isSaved());
    EXPECT_TRUE(enemyB->isDead) << "an enemy of a hidden map is not collected, so not reset";

    // Showing the other map: the lists follow it.
    mapA->SetActive(false);
    mapB->SetActive(true);
    // MapB has no hostages, so this refresh must also drop the two listed earlier.
    registry->UpdateAllLivingEntity();
    ASSERT_EQ(registry->allEnemies.size(), 1u);
    EXPECT_EQ(registry->allEnemies[0], enemyB);
    EXPECT_TRUE(registry->allHostages.empty());
}

}  // namespace
}  // namespace ss::test
