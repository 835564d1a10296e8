// An obstacle on the track: every soldier that runs into it dies. A disposable one falls
// over when a soldier runs into it or a bullet hits it, and then lets everything pass.
#pragma once

#include <array>
#include <span>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"
#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/ref.h"

namespace ss {

class Obs final : public Component {
public:
    enum class Type : int { Perpetual = 0, Disposable = 1 };

    static constexpr const char* SoliderTag = "Solider";
    static constexpr float kFallDuration = 0.2f;

    Type ObsType = Type::Perpetual;
    // The node's local placement on creation, where Init stands it up again.
    glm::vec3 localPos{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};

    // Knocks the obstacle down: its collider goes off and it turns flat, -90 about local X.
    void BreakedUp();
    // Standing again at its captured placement, collider on. A fall still under way is
    // stopped first, so a restart never leaves it lying flat.
    void Init();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    Ref<Collider> coll;
};

inline constexpr std::array<EnumName, 2> kObsTypeNames{{
    {"Perpetual", 0},
    {"Disposable", 1},
}};
inline std::span<const EnumName> EnumNamesOf(Obs::Type) {
    return kObsTypeNames;
}

}  // namespace ss
