// A bullet's flight: the swept ray per frame, the obstacle and damage paths, the sniper
// blast, hit effects, and the return to the pool.
#include "combat/bullet.h"

#include <string>

#include "combat/enemy.h"
#include "combat/gun_controller.h"
#include "combat/hostage.h"
#include "combat/i_take_damage.h"
#include "combat/obs.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "pool/object_pool_manager.h"
#include "ui/sound_player.h"

namespace ss {

void Bullet::VisitFields(FieldVisitor& v) {
    v("type", type);
    v("shootSpeed", shootSpeed);
    v("damage", damage);
    v("hitFVXTemplate", hitFVXTemplate);
    v.State("shotGun", shotGun);
    v.State("timer", timer);
    v.State("lastPos", lastPos);
}

void Bullet::Awake() {
    trailRenderer = GetComponent<TrailRenderer>();
    // Services outlive every object, so the query interface can be kept.
    physics = world().TryService<Physics>();
}

void Bullet::Start() {
    lastPos = transform().position();
}

void Bullet::OnSpawnEnd() {
    lastPos = transform().position();
}

void Bullet::OnDeSpawn() {
    if (TrailRenderer* trail = trailRenderer.Get()) {
        trail->Clear();
        trail->enabled(false);
    }
    timer = 0.0f;
    shotGun = nullptr;
}

void Bullet::Update() {
    timer += time().deltaTime();
    CheckCollision();
    // A hit may already have sent the bullet home; its return cleared shotGun as well.
    const GunController* gun = shotGun.Get();
    if (gun != nullptr && timer > gun->fireDistance && gameObject().activeSelf()) {
        timer = 0.0f;
        Return();
    }
}

void Bullet::CheckCollision() {
    Transform& node = transform();
    lastPos = node.position();
    node.Translate(glm::vec3(0.0f, 0.0f, shootSpeed * time().deltaTime()), Space::Self);
    // The ray covers the whole stretch of this frame, so a fast bullet cannot pass through
    // a thin target between two frames.
    const glm::vec3 step = node.position() - lastPos;
    const float distance = glm::length(step);
    RaycastHit hit;
    if (physics == nullptr || !physics->Raycast(lastPos, step, distance, kFlightMask, hit)) return;
    if (Obs* obstacle = hit.collider->gameObject().GetComponent<Obs>()) {
        ShowHitEffect(hit.point);
        SoundPlayer::Play(world(), SoundEffect::Hit);
        if (obstacle->ObsType == Obs::Type::Disposable) obstacle->BreakedUp();
        Return();
        return;
    }
    HitEnemy(hit);
}

void Bullet::HitEnemy(const RaycastHit& hit) {
    const Transform* bodyNode =
        hit.transform != nullptr ? hit.transform : &hit.collider->transform();
    ITakeDamage* target = bodyNode->gameObject().GetComponent<ITakeDamage>();
    if (target == nullptr) {
        Return();
        return;
    }
    if (type == BulletType::sniper) {
        // The hit target itself takes damage only when the blast reaches it.
        physics->OverlapSphere(transform().position(), kBlastRadius, kBlastMask, blastHits);
        log().Info(kBlastLine);
        for (Collider* reached : blastHits) {
            if (ITakeDamage* victim = reached->gameObject().GetComponent<ITakeDamage>()) {
                victim->TakeDamage(damage);
            }
        }
    } else {
        target->TakeDamage(damage);
    }
    GameObject& hitObject = hit.collider->gameObject();
    if (Enemy* enemy = hitObject.GetComponent<Enemy>()) {
        enemy->UpdateHealthText();
        SoundPlayer::Play(world(), enemy->isDead ? SoundEffect::EnemyDeath : SoundEffect::Hit);
        if (enemy->isDead) enemy->DoDead();
        ShowHitEffect(hit.point);
    }
    if (Hostage* hostage = hitObject.GetComponent<Hostage>();
        hostage != nullptr && !hostage->isSaved()) {
        hostage->DoSave();
        ShowHitEffect(hit.point);
    }
    Return();
}

void Bullet::ShowHitEffect(glm::vec3 point) {
    ObjectPoolManager* pools = ObjectPoolManager::Instance(world());
    const GameObject* effectRoot = hitFVXTemplate.root();
    Transform* effect = nullptr;
    if (pools != nullptr && effectRoot != nullptr) {
        effect = pools->Spawn(hitFVXTemplate, point, effectRoot->transform().rotation(), -1.0f);
    }
    // A refused spawn (the pool's cap, a missing template) shows no effect; the hit counts.
    if (effect == nullptr) {
        log().Warning("Bullet on \"" + gameObject().name() +
                      "\": no hit effect, the pool refused it");
        return;
    }
    effect->localScale(glm::vec3(1.0f));
    pools->DeSpawn(&effect->gameObject(), kHitEffectLife);
}

void Bullet::Return() {
    if (ObjectPoolManager* pools = ObjectPoolManager::Instance(world()))
        pools->DeSpawn(&gameObject());
}

}  // namespace ss
