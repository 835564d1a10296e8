// Enemies and money pickups built in code as the game's templates build them, for the
// enemy and pickup tests: an enemy with its collider on layer 10, an animator with "idle"
// and "die", a body, a health text, a foot point, a fake shield and a shield of pieces
// with kinematic bodies; a pickup template with a trigger, a body without gravity and a
// Money; and a ground slab on its own layer.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "combat/enemy.h"
#include "combat/money.h"
#include "platform/render.h"
#include "platform/world.h"

namespace ss::test {

inline constexpr int kGroundLayer = 8;

struct EnemyDesign {
    std::string name = "Enemy";
    LivingEntity::Type type = LivingEntity::Type::Enemy;
    float health = 10.0f;
    glm::vec3 position{0.0f};
    int shieldPieces = 3;
    ObjectTemplate moneyTemplate{};
    // Where the foot point sits above the enemy's origin.
    float footHeight = 0.1f;
};

// The enemy is woken (created active); its first frame has not run yet.
Enemy* MakeFullEnemy(World& world, const EnemyDesign& design);
// A pickup template named "Money" worth `money`.
ObjectTemplate MakeMoneyTemplate(World& world, int money = 10);
// A slab whose top face lies at `top`, on the ground layer.
GameObject* MakeGround(World& world, float top);

// The parts of a full enemy, found by name.
GameObject& HealthTextObject(const Enemy& enemy);
GameObject& FakeShield(const Enemy& enemy);
Transform& Shield(const Enemy& enemy);
Material AliveMaterial(World& world);
Material DeadMaterial(World& world);

}  // namespace ss::test
