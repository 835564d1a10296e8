// A soldier's gun: the settings the squad and the buffs change during a run.
//
// Only the settings exist so far; the gun's own shooting (timer, bullet choice, bullets
// from the pools) is not built yet, so Shoot() does nothing.
#pragma once

#include <array>
#include <span>

#include "platform/component.h"
#include "platform/fields.h"

namespace ss {

class GunController final : public Component {
public:
    enum class WeaponType : int { rifle = 0, shot = 1, sniper = 2 };

    WeaponType type = WeaponType::rifle;
    // Fire period in seconds.
    float fireRate = 0.1f;
    // Flight time of each bullet in seconds.
    float fireDistance = 0.3f;
    // 0 to 3: chooses the bullet template; follows the soldier's level.
    int gunLevel = 0;

    // Called by the soldier every frame of a run. Not built yet: fires nothing.
    void Shoot() {}

    void VisitFields(FieldVisitor& v) override;
};

inline constexpr std::array<EnumName, 3> kWeaponTypeNames{{
    {"rifle", 0},
    {"shot", 1},
    {"sniper", 2},
}};
inline std::span<const EnumName> EnumNamesOf(GunController::WeaponType) { return kWeaponTypeNames; }

}  // namespace ss
