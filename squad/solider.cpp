// One soldier: reset on every hand-out, equipment by level, the run look, death and return.
#include "squad/solider.h"

#include "combat/gun_controller.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "pool/object_pool_manager.h"

namespace ss {

namespace {

constexpr float kRunHeading = 55.0f;
constexpr float kIdleHeading = 75.0f;

int GunLevelFor(int soliderLevel) {
    if (soliderLevel <= 1) return 0;
    if (soliderLevel <= 3) return 1;
    if (soliderLevel <= 5) return 2;
    return 3;
}

}  // namespace

void Solider::Awake() {
    gun.Reset(gameObject().GetComponentInChildren<GunController>(true));
}

void Solider::soliderLevel(int value) {
    _soliderLevel = value;
    if (GunController* g = gun.Get()) g->gunLevel = GunLevelFor(value);
}

void Solider::Init() {
    _soliderLevel = 0;
    if (GunController* g = gun.Get()) g->gunLevel = 0;
    isDead = false;
    DespawnTimer = 0.0f;
    if (GunController* g = gun.Get()) {
        g->type = GunController::WeaponType::rifle;
        g->fireRate = 0.4f;
        g->fireDistance = 0.3f;
    }
    ChangeItems(soliderLevel());
}

void Solider::ChangeItems(int level) {
    if (soliderLevel() < static_cast<int>(levelItems.size()) - 1) soliderLevel(soliderLevel() + 1);
    for (size_t i = 0; i < levelItems.size(); ++i) {
        if (GameObject* item = levelItems[i].Get()) item->SetActive(static_cast<int>(i) == level);
    }
    if (GunController* g = gun.Get()) {
        Transform& node = g->transform();
        for (size_t i = 0; i < node.childCount(); ++i) {
            node.GetChild(i).gameObject().SetActive(static_cast<int>(i) == g->gunLevel);
        }
    }
}

void Solider::ChangeMove(bool startMoving) {
    Transform& node = transform();
    const glm::vec3 euler = node.localEulerAngles();
    node.localEulerAngles(glm::vec3(euler.x, startMoving ? kRunHeading : kIdleHeading, euler.z));
}

void Solider::ChangeMaterialToDie() {}

void Solider::OnDeSpawn() {}

void Solider::Update() {
    // The run flags come from the level flow, which is not in yet: until then nobody runs.
    ChangeMove(false);
    if (isDead && gameObject().activeInHierarchy()) {
        DespawnTimer += time().deltaTime();
        if (DespawnTimer > kDespawnDelay) {
            DespawnTimer = 0.0f;
            if (ObjectPoolManager* pools = ObjectPoolManager::Instance) pools->DeSpawn(&gameObject());
        }
    }
}

void Solider::VisitFields(FieldVisitor& v) {
    v("levelItems", levelItems);
    v.State("HorizontalNum", HorizontalNum);
    v.State("index", index);
    v.State("isDead", isDead);
    v.State("DespawnTimer", DespawnTimer);
    v.State("soliderLevel", _soliderLevel);
}

}  // namespace ss
