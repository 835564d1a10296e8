// An enemy: the living-entity steps; its own looks are not built yet.
#include "combat/enemy.h"

namespace ss {

void Enemy::Start() {
    LivingEntity::Start();
    Init();
}

void Enemy::Init() {
    LivingEntity::Init();
}

void Enemy::UpdateHealthText() {
    // There is no health text yet.
}

void Enemy::DoDead() {
    // There is no death look yet: the entity's own death (isDead, onDeath) is all there is.
}

}  // namespace ss
