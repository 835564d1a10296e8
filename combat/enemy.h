// An enemy on the track: a living entity that blocks the squad and has to be shot.
//
// It shows its health as a number in world space above it, carries a shield that pulses
// at every hit and bursts into pieces when it dies, kills every soldier that runs into it
// while it lives, and drops money pickups when it dies: its value follows the kill-money
// upgrade level L (10 L + 10, a boss 20 L + 50), and it drops one pickup per 10 of it, each
// pushed when the value is 10 to 20. Without ground under its foot point it falls.
//
// Its three states:
//   alive        collider on, health shown, "idle", alive look, shield whole; kills soldiers
//   dead, shown  health 0 or less but not hit directly since (a sniper blast alone): still
//                standing as it was, collider on, soldiers that touch it survive
//   dead         collider off, health hidden, "die", dead look, shield burst
// A direct bullet hit calls UpdateHealthText and, once dead, DoDead; Init (the registry,
// every run) brings it back alive at its starting place with its shield whole.
//
// Every asset it names (health text, body, shield and its pieces' bodies, fake shield, foot
// point, animator) belongs to the enemy template; a missing one leaves its part out: no
// text, no burst, no ground test without a foot point.
#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "combat/living_entity.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"

namespace ss {

class Animator;
class WorldText;

class Enemy final : public LivingEntity {
public:
    static constexpr const char* SoliderTag = "Solider";
    static constexpr const char* kIdleState = "idle";
    static constexpr const char* kDieState = "die";
    // The shield's pulse at every hit, and what a burst gives each piece.
    static constexpr float kPulseSize = 0.3f;
    static constexpr float kPulseDuration = 0.2f;
    static constexpr int kPulseVibrato = 10;
    static constexpr float kBurstStrength = 10.0f;
    // The ground test: how far below the foot point ground must be, and the fall speed.
    static constexpr float kGroundReach = 0.5f;
    static constexpr float kFallSpeed = 10.0f;
    // Each dropped coin grows from nothing to full size.
    static constexpr float kCoinGrowDuration = 0.1f;

    Ref<Animator> anim;
    int money = 10;
    // The money pickup dropped on death.
    ObjectTemplate moneyTemplate;
    // Where the ground test casts down from.
    Ref<Transform> footCheck;
    Material deadMaterial;
    // The body's material on creation.
    Material aliveMaterial;
    Ref<SkinnedMeshRenderer> meshRenderer;
    // Layers that count as ground: bit i stands for layer i (256 is layer 8).
    int layerMask = 0;
    // Shown while the enemy lives.
    Ref<GameObject> fakeShield;
    // Each child is a shield piece with a rigid body.
    Ref<Transform> shield;

    // Casts for ground under the foot point and falls when there is none; every frame.
    void DownCheck();
    // The shield's pulse and the health text; at 0 or less the text and collider go.
    void UpdateHealthText();
    // The money value from the kill-money upgrade level.
    void UpdateSelfMoney();
    // The death look, the shield's burst and the money drop; bullets call it after a direct
    // hit on a dead enemy.
    void DoDead();
    // Alive again at its starting place; the registry calls it for every run.
    void Init() override;
    // The fake shield shown, the pieces at rest and the shield back on the enemy.
    void ResetShield();
    // money / 10 pickups when money is 10 or more, each pushed when it is 20 or less.
    void DropMoney();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    void FindHealthText();
    void DropCoin(bool pushed);
    void SetBodyMaterial(const Material& material);

    std::vector<glm::vec3> shieldDerbrisPos;
    std::vector<glm::quat> shieldDerbrisRotation;
    std::vector<Ref<Rigidbody>> shieldDerbrisRb;
    glm::vec3 shieldLocalPos{0.0f};
    Ref<Transform> shieldParent;
    glm::quat shieldLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 shieldLocalScale{1.0f};
    Ref<WorldText> healthText;
    Ref<Collider> coll;
    Physics* physics = nullptr;
};

}  // namespace ss
