// A pooled projectile: flies along its own forward axis, tests the stretch it covered each
// frame against the hittable layers, reacts to the first thing it meets, and goes back to
// its pool on a hit or when the firing gun's flight time has run out.
//
// Each frame costs one ray cast through the physics service's queries (plus one sphere
// query per sniper hit); nothing is allocated once the bullet has flown. Hit effects come
// from their own pool and go back 2 seconds later.
#pragma once

#include <array>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/physics.h"
#include "platform/ref.h"
#include "platform/world.h"
#include "pool/i_pool_object_base.h"

namespace ss {

class GunController;
class TrailRenderer;

class Bullet final : public Component, public IPoolObjectBase {
public:
    enum class BulletType : int { rifle = 0, shot = 1, sniper = 2 };

    // Enemies, hostages and obstacles sit on layers 10 to 12; everything bullets must pass
    // (the soldiers above all) on other layers.
    static constexpr LayerMask kFlightMask = 0x1C00;
    // The sniper blast reaches layer 10 only.
    static constexpr LayerMask kBlastMask = 0x400;
    static constexpr float kBlastRadius = 1.5f;
    static constexpr float kHitEffectLife = 2.0f;
    static constexpr const char* kBlastLine = "这里应该播放爆炸效果";

    BulletType type = BulletType::rifle;
    // Damage dealt per hit.
    float damage = 0.0f;
    // The gun that fired it; cleared when the bullet goes back to its pool.
    Ref<GunController> shotGun;
    ObjectTemplate hitFVXTemplate;
    // The trail on the bullet's own object, found on creation.
    Ref<TrailRenderer> trailRenderer;

    // Moves the bullet by this frame's flight and reacts to the first hit on the way.
    void CheckCollision();
    // A hit on anything that is not an obstacle: damage, the enemy's or hostage's reaction,
    // the effect, and the return.
    void HitEnemy(const RaycastHit& hit);

    void OnInstant() override {}
    void OnSpawnBefore() override {}
    void OnSpawnEnd() override;
    void OnDeSpawn() override;

    float timerValue() const { return timer; }

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void ShowHitEffect(glm::vec3 point);
    void Return();

    // Units per second along the bullet's own forward axis.
    float shootSpeed = 0.0f;
    // Seconds flown since it was handed out.
    float timer = 0.0f;
    // World position at the start of this frame's move.
    glm::vec3 lastPos{0.0f};
    // Where the sniper blast collects what it reaches; keeps its capacity between hits.
    std::vector<Collider*> blastHits;
    Physics* physics = nullptr;
};

inline constexpr std::array<EnumName, 3> kBulletTypeNames{{
    {"rifle", 0},
    {"shot", 1},
    {"sniper", 2},
}};
inline std::span<const EnumName> EnumNamesOf(Bullet::BulletType) {
    return kBulletTypeNames;
}

}  // namespace ss
