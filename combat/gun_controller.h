// A soldier's gun: fires on its own, straight ahead, at its own fire period.
//
// The soldier calls Shoot once per frame of a run; the gun's timer decides whether a shot
// is due, and a shot is one bullet (two side by side for the shotgun) taken from the pool
// of the bullet template of the gun's level. Buffs change the settings during a run, and
// the soldier's reset from its pool (Init) brings back the plain rifle; the timer carries
// over from one life of the soldier to the next.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/world.h"

namespace ss {

class GunController final : public Component {
public:
    enum class WeaponType : int { rifle = 0, shot = 1, sniper = 2 };

    static constexpr const char* kUnknownWeapon = "未知武器种类";
    // How far the shotgun's two bullets sit from the fire point, each to its side.
    static constexpr float kShotSpread = 0.1f;

    WeaponType type = WeaponType::rifle;
    // Where bullets start.
    Ref<Transform> firePoint;
    // One per gun level, 0 to 3.
    std::vector<ObjectTemplate> bulletTemplate;
    // Uniform scale of every bullet this gun fires.
    float bulletSize = 1.0f;
    // Fire period in seconds.
    float fireRate = 0.1f;
    // Flight time of each bullet in seconds, read by the bullets every frame.
    float fireDistance = 0.3f;
    // 0 to 3: chooses the bullet template; follows the soldier's level.
    int gunLevel = 0;

    // At most one shot per call, however long the frame: a shot takes the whole timer.
    void Shoot();
    // The template for a level: 0 or less gives entry 0, 3 or more entry 3. Absent when
    // the list has no such entry.
    ObjectTemplate SelectBullet(int level) const;
    // The plain rifle: fire period 0.4 s, flight time 0.3 s. The timer stays.
    void Init();

    float timerValue() const { return timer; }

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override { timer = fireRate; }

private:
    // One bullet from the pool at the fire point, shifted sideways by xShift; false when
    // none could be made (said in the log).
    bool MakeBullet(float xShift);

    float timer = 0.0f;
};

inline constexpr std::array<EnumName, 3> kWeaponTypeNames{{
    {"rifle", 0},
    {"shot", 1},
    {"sniper", 2},
}};
inline std::span<const EnumName> EnumNamesOf(GunController::WeaponType) {
    return kWeaponTypeNames;
}

}  // namespace ss
