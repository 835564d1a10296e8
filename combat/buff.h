// A buff gate: every living soldier that passes it gets a better gun (a shorter fire
// period, a longer bullet flight or two barrels) and one more equipment level; each
// passing soldier fades the gate out, and a restart shows it again.
//
// The gate stays in place with its trigger on, so every soldier of the squad that passes
// gets the same effect, also after the gate has faded.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/ref.h"
#include "platform/render.h"
#include "platform/world.h"

namespace ss {

class Collider;

class Buff final : public Component {
public:
    enum class Type : int { FireRate = 0, FireDistance = 1, DualShot = 2 };

    static constexpr const char* SoliderTag = "Solider";
    static constexpr float kFadeDuration = 1.0f;
    static constexpr float kEffectLife = 3.0f;

    // The materials that fade; the renderers of the gate's siblings (and its own) add
    // their own copies before the first frame, after any set by the designer.
    std::vector<Material> allMaterials;
    // Shown above the gate when a soldier passes.
    ObjectTemplate buffEffect;
    Type BuffType = Type::FireRate;

    // The effect above the gate, and every material fading out over a second.
    void FadeAway();
    // Visible again at once. A fade-out still running is stopped first, so a restart
    // never leaves the gate invisible.
    void Show();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Ref<Transform> parent;
};

inline constexpr std::array<EnumName, 3> kBuffTypeNames{{
    {"FireRate", 0},
    {"FireDistance", 1},
    {"DualShot", 2},
}};
inline std::span<const EnumName> EnumNamesOf(Buff::Type) {
    return kBuffTypeNames;
}

}  // namespace ss
