// An enemy on the track: a living entity that blocks the squad and has to be shot.
//
// So far only what the registry and bullets reach: the living-entity steps, Init, and the
// two calls a direct bullet hit makes (UpdateHealthText, DoDead). The health text, the
// shield, the death look, the money drop, the ground test and the contact that kills
// soldiers are not built yet, so those two calls change nothing.
#pragma once

#include "combat/living_entity.h"

namespace ss {

class Enemy final : public LivingEntity {
public:
    // Puts the enemy back into its starting state; the registry calls it for every run.
    void Init() override;
    // Called by a bullet after each direct hit.
    void UpdateHealthText();
    // Called by a bullet after a direct hit on a dead enemy.
    void DoDead();

protected:
    void Start() override;
};

}  // namespace ss
