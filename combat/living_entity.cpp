// Living entities: registration now; health, damage and the registry lists come later.
#include "combat/living_entity.h"

namespace ss {

void LivingEntity::VisitFields(FieldVisitor& v) { v("maxHealth", maxHealth); }

void LivingEntity::Awake() {
    if (instance == nullptr) instance = this;
}

void LivingEntity::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void LivingEntity::UpdateAllLivingEntity() {
    // No enemy or hostage type exists yet: the living-entities issue collects them here.
}

void LivingEntity::InitAllLivingEntity() {
    // No enemy or hostage type exists yet: the living-entities issue resets them here.
}

}  // namespace ss
