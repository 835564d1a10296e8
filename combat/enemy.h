// An enemy on the track: a living entity that blocks the squad and has to be shot.
//
// What the registry and bullets reach: the living-entity steps, Init, and the two calls a
// direct bullet hit makes (UpdateHealthText, DoDead). An enemy has no health text, shield,
// death look, money drop, ground test or contact that kills soldiers, so those two calls
// change nothing.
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
