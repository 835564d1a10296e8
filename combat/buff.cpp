// Buff gates: the soldier's better gun and level, the effect and the fade, the restart.
#include "combat/buff.h"

#include "combat/gun_controller.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "pool/object_pool_manager.h"
#include "squad/solider.h"
#include "ui/sound_player.h"

namespace ss {

namespace {

constexpr float kFireRateStep = 0.1f;
constexpr float kFireRateFloor = 0.1f;
constexpr float kFireDistanceStep = 0.1f;
constexpr glm::vec3 kEffectRaise{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kEffectScale{2.0f, 2.0f, 2.0f};

// Changes the gun in place, so repeated passes add up for the two numeric buffs, while a second
// DualShot just sets the same type again.
void Improve(GunController& gun, Buff::Type type) {
    switch (type) {
        case Buff::Type::FireRate: {
            // A step that would reach zero or below gives 0.1 instead: 0.3 becomes 0.2, but 0.1
            // stays 0.1, so the period never drops to zero here.
            const float shorter = gun.fireRate - kFireRateStep;
            gun.fireRate = shorter > 0.0f ? shorter : kFireRateFloor;
            return;
        }
        case Buff::Type::FireDistance:
            // Counted in seconds, not units of length: Bullet::Update sends a bullet home once its
            // timer passes this value. There is no upper limit here.
            gun.fireDistance += kFireDistanceStep;
            return;
        case Buff::Type::DualShot:
            gun.type = GunController::WeaponType::shot;
            return;
    }
}

}  // namespace

// parent is not visited; Start takes it from the transform.
void Buff::VisitFields(FieldVisitor& v) {
    v("allMaterials", allMaterials);
    v("buffEffect", buffEffect);
    v("BuffType", BuffType);
}

void Buff::Start() {
    parent = transform().parent();
    // Looks at the node's own renderer only, so renderers nested deeper under a sibling are not
    // collected and do not fade.
    auto collect = [this](const Transform& node) {
        if (Renderer* renderer = node.gameObject().GetComponent<Renderer>()) {
            allMaterials.push_back(renderer->material());
        }
    };
    // A gate at the root of the scene has no siblings: its own renderer is all there is.
    if (const Transform* holder = parent.Get()) {
        // The holder's children include this gate, so its own renderer needs no separate call.
        for (const Transform* child : holder->children()) collect(*child);
    } else {
        collect(transform());
    }
}

void Buff::OnTriggerEnter(Collider& other) {
    GameObject& object = other.gameObject();
    if (!object.CompareTag(SoliderTag)) return;
    Solider* solider = object.GetComponent<Solider>();
    if (solider == nullptr || solider->isDead) return;
    solider->ChangeItems(solider->soliderLevel());
    FadeAway();
    // A soldier without a gun still gets the level change and fades the gate; only the gun upgrade
    // is skipped.
    if (GunController* gun = solider->gun.Get()) Improve(*gun, BuffType);
    SoundPlayer::Play(world(), SoundEffect::Gate);
}

void Buff::FadeAway() {
    ObjectPoolManager* pools = ObjectPoolManager::Instance(world());
    const GameObject* effectRoot = buffEffect.root();
    Transform* effect = nullptr;
    if (pools != nullptr && effectRoot != nullptr) {
        effect = pools->Spawn(buffEffect, transform().position() + kEffectRaise,
                              effectRoot->transform().rotation(), -1.0f);
    }
    // A refused spawn (the pool's cap, a missing template) shows no effect; the gate fades.
    if (effect == nullptr) {
        log().Warning("Buff on \"" + gameObject().name() + "\": no effect, the pool refused it");
    } else {
        effect->localScale(kEffectScale);
        // The delayed return, 3 s, outlasts the 1 s fade.
        pools->DeSpawn(&effect->gameObject(), kEffectLife);
    }
    Tweens& tweens = world().Service<Tweens>();
    for (const Material& material : allMaterials) tweens.Fade(material, 0.0f, kFadeDuration);
}

void Buff::Show() {
    Tweens& tweens = world().Service<Tweens>();
    for (const Material& material : allMaterials) {
        // Tweens are stopped by the material's identity, so an empty entry skips this step.
        if (material) tweens.Kill(material.identity());
        tweens.Fade(material, 1.0f, 0.0f);
    }
}

}  // namespace ss
