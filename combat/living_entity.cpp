// Living entities: health and death, the captured placement, and the registry lists.
#include "combat/living_entity.h"

#include "combat/enemy.h"
#include "combat/hostage.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace ss {

void LivingEntity::VisitFields(FieldVisitor& v) {
    v("LivingType", LivingType);
    v("maxHealth", maxHealth);
    v.State("currentHealth", currentHealth);
    v.State("isDead", isDead);
    v.State("localPos", localPos);
    v.State("localRotation", localRotation);
    v.State("allEnemies", allEnemies);
    v.State("allHostages", allHostages);
}

void LivingEntity::Awake() {
    RegisterInstance<LivingEntity>(*this);
    currentHealth = maxHealth;
    localPos = transform().localPosition();
    localRotation = transform().localRotation();
}

void LivingEntity::Init() {
    currentHealth = maxHealth;
    transform().localPosition(localPos);
    transform().localRotation(localRotation);
    isDead = false;
}

void LivingEntity::TakeDamage(float _damage) {
    currentHealth -= _damage;
    if (currentHealth > 0.0f) return;
    if (isDead) return;
    Die();
}

void LivingEntity::Die() {
    isDead = true;
    onDeath.Raise();
}

void LivingEntity::UpdateAllLivingEntity() {
    allEnemies = world().FindAll<Enemy>();
    allHostages = world().FindAll<Hostage>();
    // A hostage whose join hid its own object is still one of the shown map's: without it
    // a replay of the map would miss the hostage.
    std::vector<Hostage*> every;
    for (Transform* root : world().roots()) root->gameObject().GetComponentsInChildren(every, true);
    for (Hostage* hostage : every) {
        if (hostage->HiddenOnShownMap()) allHostages.emplace_back(hostage);
    }
}

void LivingEntity::InitAllLivingEntity() {
    // An Init may change what is active; the lists stay as the refresh left them.
    for (const Ref<Enemy>& entry : allEnemies) {
        if (Enemy* enemy = entry.Get()) enemy->Init();
    }
    for (const Ref<Hostage>& entry : allHostages) {
        if (Hostage* hostage = entry.Get()) hostage->Init();
    }
}

}  // namespace ss
