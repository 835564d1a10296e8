// Everything on the track with health: the common base of enemies and hostages, and the
// registry of those of the shown level map.
//
// So far only what the level flow and the next-level step reach: registration, maxHealth
// and the registry's refresh and reset entry points. Health, damage and the enemy and
// hostage kinds arrive with the living-entities issue, which fills in the two entry
// points; until then there is nothing to collect or reset.
#pragma once

#include "platform/component.h"
#include "platform/instance.h"

namespace ss {

class LivingEntity : public Component {
public:
    // The registry: the first living entity created. Cleared when it goes.
    static LivingEntity* instance(const World& world) {
        return RegisteredInstance<LivingEntity>(world);
    }

    // Health at the start of a run; set by the designer per object.
    float maxHealth = 0.0f;

    // Collects the enemies and hostages on active objects (registry only).
    void UpdateAllLivingEntity();
    // Puts every collected enemy, then every hostage, back to its starting state.
    void InitAllLivingEntity();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
};

}  // namespace ss
