// Living entities: registration now; health, damage and the registry lists come later.
#include "combat/living_entity.h"

namespace ss {

void LivingEntity::VisitFields(FieldVisitor& v) { v("maxHealth", maxHealth); }

void LivingEntity::Awake() { RegisterInstance<LivingEntity>(*this); }

void LivingEntity::UpdateAllLivingEntity() {
    // No enemy or hostage type exists yet: the living-entities issue collects them here.
}

void LivingEntity::InitAllLivingEntity() {
    // No enemy or hostage type exists yet: the living-entities issue resets them here.
}

}  // namespace ss
