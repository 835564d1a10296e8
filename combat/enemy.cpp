// An enemy: the living-entity steps; it has no looks of its own.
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
    // An enemy shows no health text.
}

void Enemy::DoDead() {
    // There is no death look: the entity's own death (isDead, onDeath) is all there is.
}

}  // namespace ss
