// Enemies in a level with the HUD and a squad: the money value that follows the kill-money
// upgrade, the pickups a death drops (how many, where, pushed or not), refused pickups,
// and the contact that kills soldiers only while the enemy lives.
#include <cmath>

#include <gtest/gtest.h>

#include "enemy_scene.h"
#include "level_scene.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "pool/object_pool.h"
#include "pool/object_pool_manager.h"

namespace ss::test {
namespace {

class EnemyLevelTest : public LevelFixture {
protected:
    void SetUp() override {
        Launch();
        coinTemplate = MakeMoneyTemplate(world);
        coinTemplate.root()->transform().eulerAngles({0.0f, 45.0f, 0.0f});
    }

    Enemy* Make(const char* name, LivingEntity::Type type, glm::vec3 position) {
        Enemy* enemy = MakeFullEnemy(
            world,
            {.name = name, .type = type, .position = position, .moneyTemplate = coinTemplate});
        Step();
        return enemy;
    }
    // The pickups handed out now, in the order dropped.
    std::vector<Transform*> Coins() const {
        std::vector<Transform*> coins;
        for (ObjectPool* pool : ObjectPoolManager::Instance(world)->pools()) {
            if (!(pool->objectTemplate == coinTemplate)) continue;
            for (Transform* child : pool->transform().children())
                if (child->gameObject().activeSelf()) coins.push_back(child);
        }
        return coins;
    }
    void Kill(Enemy& enemy) {
        enemy.TakeDamage(enemy.maxHealth);
        enemy.UpdateHealthText();
        enemy.DoDead();
    }
    void ReturnCoins() {
        for (Transform* coin : Coins())
            ObjectPoolManager::Instance(world)->DeSpawn(&coin->gameObject());
    }

    ObjectTemplate coinTemplate;
};

TEST_F(EnemyLevelTest, TheKillMoneyLevelSetsTheValueAndTheDeathDropsOnePickupPerTenOfIt) {
    struct MoneyCase {
        int level;
        LivingEntity::Type type;
        int money;
        size_t coins;
        bool pushed;
    };
    using Type = LivingEntity::Type;
    const MoneyCase cases[] = {
        {0, Type::Enemy, 10, 1, true},  {0, Type::Boss, 50, 5, false},
        {1, Type::Enemy, 20, 2, true},  {1, Type::Boss, 70, 7, false},
        {2, Type::Enemy, 30, 3, false}, {2, Type::Boss, 90, 9, false},
    };
    Enemy* enemy = Make("Enemy", Type::Enemy, {10.0f, 0.0f, -5.0f});
    Enemy* boss = Make("Boss", Type::Boss, {-10.0f, 0.0f, -5.0f});
    for (const MoneyCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << (c.type == Type::Boss ? " boss" : " enemy"));
        // Buying the upgrade raises the event every enemy listens to.
        ui->upgradeLevel2(c.level);
        Enemy& dying = c.type == Type::Boss ? *boss : *enemy;
        EXPECT_EQ(dying.money, c.money);
        Kill(dying);
        const std::vector<Transform*> coins = Coins();
        ASSERT_EQ(coins.size(), c.coins);
        for (Transform* coin : coins) {
            EXPECT_EQ(coin->position(), dying.transform().position());
            EXPECT_NEAR(coin->eulerAngles().y, 45.0f, 1e-3f) << "the template's own rotation";
            EXPECT_EQ(coin->localScale(), glm::vec3(0.0f)) << "grows from nothing";
            EXPECT_EQ(coin->gameObject().GetComponent<Money>()->money, 10) << "not a share";
        }
        // The push is a force over one physics step: (a, 0.2, 10 b) with a, b in {-1, 0}. The
        // cases reuse the pickups of the cases before, which left pushed and drifting: each
        // use starts at rest.
        const uint64_t steps = world.Service<Physics>().stepCount();
        while (world.Service<Physics>().stepCount() == steps) Step();
        StepSeconds(0.1);
        for (size_t i = 0; i < coins.size(); ++i) {
            const glm::vec3 v = coins[i]->gameObject().GetComponent<Rigidbody>()->velocity();
            if (c.pushed) {
                EXPECT_NEAR(v.y, 0.2f * 0.02f, 1e-6f);
                EXPECT_TRUE(std::abs(v.x) < 1e-6f || std::abs(v.x + 0.02f) < 1e-6f) << v.x;
                EXPECT_TRUE(std::abs(v.z) < 1e-6f || std::abs(v.z + 0.2f) < 1e-6f) << v.z;
            } else {
                EXPECT_LT(glm::length(v), 1e-6f);
            }
            EXPECT_EQ(coins[i]->localScale(), glm::vec3(1.0f)) << "full size after 0.1 s";
        }
        ReturnCoins();
        dying.Init();
        Step();
    }
}

TEST_F(EnemyLevelTest, AnEnemyWorthLessThanTenDropsNothing) {
    Enemy* enemy = Make("Enemy", LivingEntity::Type::Enemy, {10.0f, 0.0f, -5.0f});
    enemy->money = 9;
    enemy->DropMoney();
    EXPECT_TRUE(Coins().empty());
    EXPECT_TRUE(logs.Lines(LogLevel::Warning).empty());
}

// A pool that once held its cap of clones refuses every later spawn: each refused pickup is
// one line and is skipped.
TEST_F(EnemyLevelTest, ARefusedPickupIsLoggedOnceAndSkipped) {
    Enemy* boss = Make("Boss", LivingEntity::Type::Boss, {10.0f, 0.0f, -5.0f});
    ASSERT_EQ(boss->money, 70);
    ObjectPoolManager* pools = ObjectPoolManager::Instance(world);
    std::vector<Ref<GameObject>> held;
    for (int i = 0; i < 2000; ++i) {
        Transform* coin = pools->Spawn(coinTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), -1.0f);
        ASSERT_NE(coin, nullptr);
        held.emplace_back(&coin->gameObject());
    }
    for (const Ref<GameObject>& coin : held) pools->DeSpawn(coin);
    logs.Clear();
    Kill(*boss);
    EXPECT_TRUE(Coins().empty());
    EXPECT_EQ(logs.Lines(LogLevel::Warning).size(), 7u);
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 7u) << "the pool's own lines";
    EXPECT_TRUE(boss->isDead);
    EXPECT_FALSE(FakeShield(*boss).activeSelf()) << "the rest of the death goes on";

    // No template at all: every pickup is refused the same way, without the pool.
    Enemy* bare = Make("Bare", LivingEntity::Type::Enemy, {-10.0f, 0.0f, -5.0f});
    ASSERT_EQ(bare->money, 20);
    bare->moneyTemplate = ObjectTemplate();
    logs.Clear();
    Kill(*bare);
    EXPECT_EQ(logs.Lines(LogLevel::Warning).size(), 2u);
    EXPECT_TRUE(logs.Lines(LogLevel::Error).empty());
}

TEST_F(EnemyLevelTest, ALivingEnemyKillsEverySoliderThatRunsIntoIt) {
    ASSERT_EQ(squad->aliveSolidersCount(), 2);
    Enemy* alive = Make("Alive", LivingEntity::Type::Enemy, {0.0f, 0.0f, -20.0f});
    alive->transform().position(glm::vec3(0.0f));
    StepSeconds(0.2);
    EXPECT_EQ(squad->aliveSolidersCount(), 0) << "both soldiers ran into it";
    EXPECT_TRUE(logs.Lines(LogLevel::Warning).empty()) << "each soldier was removed once";
}

// Health 0 from a blast alone: the enemy still stands with its collider on, but it is dead.
TEST_F(EnemyLevelTest, SolidersThatRunIntoAnEnemyKilledByABlastAloneSurvive) {
    ASSERT_EQ(squad->aliveSolidersCount(), 2);
    Enemy* blasted = Make("Blasted", LivingEntity::Type::Enemy, {0.0f, 0.0f, -20.0f});
    blasted->TakeDamage(100.0f);
    blasted->transform().position(glm::vec3(0.0f));
    StepSeconds(0.2);
    EXPECT_EQ(squad->aliveSolidersCount(), 2);
}

}  // namespace
}  // namespace ss::test
