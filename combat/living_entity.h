// Everything on the track with health: the common base of enemies and hostages, and the
// registry of those of the shown level map.
//
// An entity is alive from creation with full health, dies once when a hit first brings
// its health to 0 or below, and only Init makes it alive again, back at the local
// placement captured on creation. The registry (the first living entity created, reached
// through `instance`) collects the enemies and hostages on active objects (and the saved
// hostages hidden on the shown map) and puts them all back for every run.
#pragma once

#include <array>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "combat/i_take_damage.h"
#include "platform/component.h"
#include "platform/event.h"
#include "platform/fields.h"
#include "platform/instance.h"
#include "platform/ref.h"

namespace ss {

class Enemy;
class Hostage;

class LivingEntity : public Component, public ITakeDamage {
public:
    enum class Type : int { Enemy = 0, Boss = 1, hostage = 2 };

    // The registry: the first living entity created in the world; once it has gone, the
    // next one created.
    static LivingEntity* instance(const World& world) {
        return RegisteredInstance<LivingEntity>(world);
    }

    Type LivingType = Type::Enemy;
    // Registry lists, meaningful on the registry only: as the last refresh left them.
    std::vector<Ref<Enemy>> allEnemies;
    std::vector<Ref<Hostage>> allHostages;
    // Health at the start of a run; read on creation and at each Init.
    float maxHealth = 0.0f;
    bool isDead = false;
    // The node's local placement on creation, where Init puts it back.
    glm::vec3 localPos{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Raised once per death.
    Event<> onDeath;

    // Not clamped: a hit larger than what is left takes the health below zero.
    void TakeDamage(float _damage) override;
    float health() const { return currentHealth; }

    // Collects the enemies and hostages on active objects, in the world's order, then the
    // saved hostages hidden on the shown map.
    void UpdateAllLivingEntity();
    // Init on every collected enemy, then on every collected hostage.
    void InitAllLivingEntity();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override {}
    // Full health, back at the captured placement, alive.
    virtual void Init();
    void Die();

    float currentHealth = 0.0f;
};

inline constexpr std::array<EnumName, 3> kLivingTypeNames{{
    {"Enemy", 0},
    {"Boss", 1},
    {"hostage", 2},
}};
inline std::span<const EnumName> EnumNamesOf(LivingEntity::Type) {
    return kLivingTypeNames;
}

}  // namespace ss
