// The gun's fire timer and its shots: bullets from the pools, placed, turned and shown.
#include "combat/gun_controller.h"

#include <algorithm>
#include <string>

#include "combat/bullet.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "pool/object_pool_manager.h"
#include "ui/sound_player.h"

namespace ss {

namespace {

constexpr int kTopLevel = 3;
// The turn that points a bullet's forward axis along the pool node's -Z: ahead of the squad.
constexpr glm::vec3 kBulletTurn{180.0f, 0.0f, 0.0f};

}  // namespace

void GunController::VisitFields(FieldVisitor& v) {
    v("type", type);
    v("firePoint", firePoint);
    v("bulletTemplate", bulletTemplate);
    v("bulletSize", bulletSize);
    v("fireRate", fireRate);
    v("fireDistance", fireDistance);
    v("gunLevel", gunLevel);
    v.State("timer", timer);
}

void GunController::Init() {
    type = WeaponType::rifle;
    fireRate = 0.4f;
    fireDistance = 0.3f;
}

// Clamping comes before the cast because a negative level would turn into a huge index. Level 5
// asks for entry 3; if the list holds only two entries, the result is an empty template.
ObjectTemplate GunController::SelectBullet(int level) const {
    const auto entry = static_cast<size_t>(std::clamp(level, 0, kTopLevel));
    return entry < bulletTemplate.size() ? bulletTemplate[entry] : ObjectTemplate();
}

void GunController::Shoot() {
    timer += time().deltaTime();
    if (timer < fireRate) return;
    // The timer goes back to zero instead of dropping by fireRate, so the overshoot is lost: with
    // a period of 0.4 s and frames of 0.15 s, the shot falls on the third frame at 0.45 s and the
    // extra 0.05 s is not carried over. It is cleared before the bullet is made, so a refused shot
    // also waits a full period.
    timer = 0.0f;
    switch (type) {
        case WeaponType::rifle:
        case WeaponType::sniper:
            if (MakeBullet(0.0f)) SoundPlayer::Play(world(), SoundEffect::Shot);
            return;
        case WeaponType::shot:
            // The second bullet is tried only after the first succeeds, and its own result is
            // ignored: one bullet is enough for the single sound.
            if (MakeBullet(kShotSpread)) {
                MakeBullet(-kShotSpread);
                SoundPlayer::Play(world(), SoundEffect::Shot);
            }
            return;
    }
    // Reached only when type holds a value outside the enum, since every case above returns.
    log().Info(kUnknownWeapon);
}

bool GunController::MakeBullet(float xShift) {
    ObjectPoolManager* pools = ObjectPoolManager::Instance(world());
    const Transform* muzzle = firePoint.Get();
    if (pools == nullptr || muzzle == nullptr) {
        log().Error("GunController on \"" + gameObject().name() +
                    "\": no shot without a pool manager and a fire point");
        return false;
    }
    // A refused spawn (the pool's cap, a missing template) has been logged by the pool;
    // the shot is skipped.
    Transform* node = pools->Spawn(SelectBullet(gunLevel), muzzle->position(),
                                   glm::quat(1.0f, 0.0f, 0.0f, 0.0f), -1.0f);
    if (node == nullptr) {
        log().Warning("GunController on \"" + gameObject().name() +
                      "\": the bullet pool refused a bullet, shot skipped");
        return false;
    }
    Bullet* bullet = node->gameObject().GetComponent<Bullet>();
    if (bullet == nullptr) {
        log().Error("GunController on \"" + gameObject().name() + "\": bullet template \"" +
                    node->gameObject().name() + "\" has no Bullet");
        // The node is already out of the pool here, so it has to be handed back before giving up.
        pools->DeSpawn(&node->gameObject());
        return false;
    }
    bullet->shotGun = this;
    if (xShift != 0.0f) {
        // The shift runs along the parent's x axis: a bullet at local x 2.0 ends at 2.1 or 1.9.
        glm::vec3 local = node->localPosition();
        local.x += xShift;
        node->localPosition(local);
    }
    // Size and turn are set on every shot because pooled bullets are reused and bulletSize can
    // change between shots.
    node->localScale(glm::vec3(bulletSize));
    node->localEulerAngles(kBulletTurn);
    if (TrailRenderer* trail = bullet->trailRenderer.Get()) trail->enabled(true);
    return true;
}

}  // namespace ss
