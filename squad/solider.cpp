// One soldier: reset on every hand-out, equipment by level, the run look, death and return.
#include "squad/solider.h"

#include <cstring>

#include "combat/gun_controller.h"
#include "combat/item.h"
#include "level/level_manager.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "pool/object_pool_manager.h"

namespace ss {

namespace {

// Carries a pooled soldier through one life. Awake looks up the parts that the other methods then
// test for null before use. OnSpawnBefore runs Init, which undoes what the last life left on the
// body, the physics and the level. From then on Update works each frame: it fires, picks the run
// or idle look and, once isDead is set, counts up to the return to the pool. Equipment pieces get
// their normal material back in OnDeSpawn, not in Init.
constexpr float kRunHeading = 55.0f;
constexpr float kIdleHeading = 75.0f;

// Levels share guns in steps: 0 and 1 give 0, 2 and 3 give 1, 4 and 5 give 2, and 6 upwards gives
// 3.
int GunLevelFor(int soliderLevel) {
    if (soliderLevel <= 1) return 0;
    if (soliderLevel <= 3) return 1;
    if (soliderLevel <= 5) return 2;
    return 3;
}

}  // namespace

void Solider::Awake() {
    gun.Reset(gameObject().GetComponentInChildren<GunController>(true));
    rb.Reset(GetComponent<Rigidbody>());
    anim.Reset(GetComponent<Animator>());
    render.Reset(gameObject().GetComponentInChildren<Renderer>(true));
    // Kept before ChangeMaterialToDie can replace it; Init puts this material back on a reused
    // soldier.
    if (Renderer* body = render.Get()) aliveMaterial = body->sharedMaterial();
}

void Solider::soliderLevel(int value) {
    _soliderLevel = value;
    if (GunController* g = gun.Get()) g->gunLevel = GunLevelFor(value);
}

void Solider::Init() {
    _soliderLevel = 0;
    GunController* g = gun.Get();
    if (g != nullptr) g->gunLevel = 0;
    if (Renderer* body = render.Get()) body->material(aliveMaterial);
    Rigidbody* body = rb.Get();
    if (body != nullptr) {
        // Whatever a fall left in the body goes: a kinematic body can be stopped outright.
        body->isKinematic(true);
        body->velocity(glm::vec3(0.0f));
        body->isKinematic(false);
    }
    isDead = false;
    DespawnTimer = 0.0f;
    if (body != nullptr) body->useGravity(false);
    if (g != nullptr) g->Init();
    // The argument is read before ChangeItems raises the level. With two or more levelItems the
    // soldier therefore starts at level 1 while showing item 0, and the gun stays at level 0.
    ChangeItems(soliderLevel());
}

void Solider::ChangeItems(int level) {
    // The cast keeps an empty list harmless: the limit becomes -1 instead of wrapping round to a
    // huge unsigned number. With four items the level stops at 3. The raise comes first because
    // the gun loop below reads the gunLevel it sets.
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
    if (Animator* a = anim.Get()) a->SetBool(kStartMovingParameter, startMoving);
    TurnToHeading(startMoving);
}

// Turns only the local y angle, and skips the work once a round trip has changed nothing. On a
// switch from idle to running, the first frame finds the old rotation and writes 55 degrees, so
// known stays false. The second finds its own result and writes it again; if the bits match, later
// frames return early.
void Solider::TurnToHeading(bool running) {
    Transform& node = transform();
    const glm::quat found = node.localRotation();
    // Bit for bit: a zero's sign decides which way an angle read back from it points.
    const auto same = [](const glm::quat& a, const glm::quat& b) {
        return std::memcmp(&a, &b, sizeof(glm::quat)) == 0;
    };
    const SettledHeading& settled = settledHeading_;
    if (settled.known && settled.running == running && same(settled.rotation, found)) return;
    const glm::vec3 euler = node.localEulerAngles();
    node.localEulerAngles(glm::vec3(euler.x, running ? kRunHeading : kIdleHeading, euler.z));
    settledHeading_ = {found, running, same(node.localRotation(), found)};
}

void Solider::ChangeMaterialToDie() {
    if (Renderer* body = render.Get()) body->material(deadMaterial);
    for (const Ref<GameObject>& entry : levelItems) {
        const GameObject* item = entry.Get();
        // Hidden equipment is passed over, and only direct children of a shown item are
        // recoloured, not the item's own renderer.
        if (item == nullptr || !item->activeInHierarchy()) continue;
        for (Transform* child : item->transform().children()) {
            if (Renderer* piece = child->gameObject().GetComponent<Renderer>())
                piece->material(deadMaterial);
        }
    }
}

void Solider::Update() {
    const LevelManager* level = LevelManager::instance(world());
    bool moving = false;
    if (level != nullptr && level->startGame && !isDead && !level->gameSuccess) {
        if (GunController* g = gun.Get()) g->Shoot();
        moving = transform().localPosition().y <= kGroundHeight;
    }
    ChangeMove(moving);
    if (isDead && gameObject().activeInHierarchy()) {
        DespawnTimer += time().deltaTime();
        // Strictly greater: with frames of 0.5 seconds the sum is exactly 2.0 on the fourth frame,
        // and the soldier goes back on the fifth.
        if (DespawnTimer > kDespawnDelay) {
            // Cleared before the return, so without a pool manager the next attempt comes only
            // after another full delay.
            DespawnTimer = 0.0f;
            ObjectPoolManager* pools = ObjectPoolManager::Instance(world());
            if (pools != nullptr) pools->DeSpawn(&gameObject());
        }
    }
}

void Solider::OnDeSpawn() {
    for (const Ref<Item>& entry : allItems) {
        if (Item* item = entry.Get()) item->ResetMaterial();
    }
}

void Solider::OnCollisionEnter(const Collision& collision) {
    const LevelManager* level = LevelManager::instance(world());
    if (level == nullptr || !level->gameSuccess || collision.collider == nullptr) return;
    if (!collision.collider->CompareTag(kWinWallTag)) return;
    // Without its parent the soldier no longer follows the parent's movement, and the kinematic
    // body below keeps forces from pushing it on. Init makes the body dynamic again.
    transform().SetParent(nullptr, true);
    if (Rigidbody* body = rb.Get()) {
        body->isKinematic(true);
        body->velocity(glm::vec3(0.0f));
    }
}

void Solider::VisitFields(FieldVisitor& v) {
    v("deadMaterial", deadMaterial);
    v("levelItems", levelItems);
    v("allItems", allItems);
    v.State("HorizontalNum", HorizontalNum);
    v.State("index", index);
    v.State("isDead", isDead);
    v.State("DespawnTimer", DespawnTimer);
    v.State("soliderLevel", _soliderLevel);
}

}  // namespace ss
