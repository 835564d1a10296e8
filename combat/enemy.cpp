// An enemy: the health text and the shield's pulse, the death with its burst and money
// drop, the contact that kills soldiers, the fall to the ground and the reset.
#include "combat/enemy.h"

#include <algorithm>

#include "platform/animation.h"
#include "platform/float_text.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/world_text.h"
#include "pool/object_pool_manager.h"
#include "squad/solider.h"
#include "squad/soliders_manager.h"
#include "ui/ui_manager.h"

namespace ss {

namespace {

// The money value at kill-money level L.
constexpr int kEnemyMoneyPerLevel = 10;
constexpr int kEnemyMoneyBase = 10;
constexpr int kBossMoneyPerLevel = 20;
constexpr int kBossMoneyBase = 50;
// One pickup per this much money; pushed up to the upper bound.
constexpr int kMoneyPerCoin = 10;
constexpr int kPushedUpTo = 20;

}  // namespace

void Enemy::VisitFields(FieldVisitor& v) {
    LivingEntity::VisitFields(v);
    v("money", money);
    v("moneyTemplate", moneyTemplate);
    v("footCheck", footCheck);
    v("deadMaterial", deadMaterial);
    v("layerMask", layerMask);
    v("fakeShield", fakeShield);
    v("shield", shield);
    v.State("anim", anim);
    v.State("aliveMaterial", aliveMaterial);
    v.State("meshRenderer", meshRenderer);
    v.State("healthText", healthText);
    v.State("coll", coll);
}

// ---- set-up ----------------------------------------------------------------------------

void Enemy::Awake() {
    LivingEntity::Awake();
    FindHealthText();
    anim = GetComponent<Animator>();
    coll = GetComponent<Collider>();
    meshRenderer = gameObject().GetComponentInChildren<SkinnedMeshRenderer>(true);
    if (const SkinnedMeshRenderer* body = meshRenderer.Get())
        aliveMaterial = body->sharedMaterial();
    // Services outlive every object, so the query interface can be kept.
    physics = world().TryService<Physics>();

    Transform* shieldNode = shield.Get();
    if (shieldNode == nullptr) return;
    shieldLocalPos = shieldNode->localPosition();
    shieldParent = shieldNode->parent();
    shieldLocalRotation = shieldNode->localRotation();
    shieldLocalScale = shieldNode->localScale();
    for (Transform* piece : shieldNode->children()) {
        shieldDerbrisPos.push_back(piece->localPosition());
        shieldDerbrisRotation.push_back(piece->localRotation());
        shieldDerbrisRb.emplace_back(piece->gameObject().GetComponent<Rigidbody>());
    }
}

// Inactive parts count: during Awake the children are not yet active in the hierarchy, and
// a dead enemy's text is hidden.
void Enemy::FindHealthText() {
    healthText = gameObject().GetComponentInChildren<WorldText>(true);
}

void Enemy::Start() {
    LivingEntity::Start();
    if (UIManager* ui = UIManager::instance(world())) {
        // Enemies live as long as the scene; the handle keeps a destroyed one out anyway.
        ui->RegistUpgradeKillMoneyChanged([self = Ref<Enemy>(this)] {
            if (Enemy* enemy = self.Get()) enemy->UpdateSelfMoney();
        });
    }
    Init();
}

void Enemy::Init() {
    LivingEntity::Init();
    UpdateSelfMoney();
    UpdateHealthText();
    ResetShield();
    SetBodyMaterial(aliveMaterial);
    if (Collider* c = coll.Get()) c->enabled(true);
    if (Animator* a = anim.Get()) a->Play(kIdleState);
    if (WorldText* text = healthText.Get()) text->gameObject().SetActive(true);
}

void Enemy::UpdateSelfMoney() {
    const UIManager* ui = UIManager::instance(world());
    if (ui == nullptr) return;
    const int level = ui->upgradeLevel2();
    money = LivingType == Type::Boss ? kBossMoneyPerLevel * level + kBossMoneyBase
                                     : kEnemyMoneyPerLevel * level + kEnemyMoneyBase;
}

void Enemy::SetBodyMaterial(const Material& material) {
    if (SkinnedMeshRenderer* body = meshRenderer.Get()) body->material(material);
}

// ---- hits and death --------------------------------------------------------------------

void Enemy::UpdateHealthText() {
    if (Transform* shieldNode = shield.Get()) {
        // Killed first and started from the captured scale, so pulses never add up.
        Tweens& tweens = world().Service<Tweens>();
        tweens.Kill(*shieldNode);
        shieldNode->localScale(shieldLocalScale);
        tweens.PunchScale(*shieldNode, glm::vec3(kPulseSize), kPulseDuration, kPulseVibrato, 1.0f);
    }
    if (!healthText) FindHealthText();
    if (WorldText* text = healthText.Get()) text->text(FloatToText(std::max(currentHealth, 0.0f)));
    if (currentHealth > 0.0f) return;
    // From here on rays and contacts no longer find the enemy.
    if (Collider* c = coll.Get()) c->enabled(false);
    if (WorldText* text = healthText.Get()) text->gameObject().SetActive(false);
}

void Enemy::DoDead() {
    SetBodyMaterial(deadMaterial);
    if (GameObject* fake = fakeShield.Get()) fake->SetActive(false);
    if (Animator* a = anim.Get()) a->Play(kDieState);
    // The shield stays where it burst instead of following the enemy.
    if (Transform* shieldNode = shield.Get()) shieldNode->SetParent(nullptr, true);
    DropMoney();
    Random& draw = random();
    for (const Ref<Rigidbody>& entry : shieldDerbrisRb) {
        Rigidbody* piece = entry.Get();
        if (piece == nullptr) continue;
        piece->isKinematic(false);
        const float x = draw.Range(-1.01f, 1.01f);
        const float y = draw.Range(0.0f, 1.01f);
        const float z = draw.Range(-1.01f, 1.01f);
        const float r = draw.Range(0.0f, 1.0f);
        piece->AddImpulse(glm::vec3(x, y, z) * r * kBurstStrength);
    }
}

void Enemy::DropMoney() {
    if (money < kMoneyPerCoin) return;
    const int coins = money / kMoneyPerCoin;
    const bool pushed = money <= kPushedUpTo;
    for (int i = 0; i < coins; ++i) DropCoin(pushed);
}

void Enemy::DropCoin(bool pushed) {
    ObjectPoolManager* pools = ObjectPoolManager::Instance(world());
    const GameObject* coinRoot = moneyTemplate.root();
    Transform* coin = nullptr;
    if (pools != nullptr && coinRoot != nullptr) {
        coin = pools->Spawn(moneyTemplate, transform().position(), coinRoot->transform().rotation(),
                            -1.0f);
    }
    // A refused spawn (the pool's cap, a missing template) drops no coin; the others fall.
    if (coin == nullptr) {
        log().Warning("Enemy on \"" + gameObject().name() +
                      "\": a coin the pool refused is not dropped");
        return;
    }
    coin->localScale(glm::vec3(0.0f));
    world().Service<Tweens>().Scale(*coin, glm::vec3(1.0f), kCoinGrowDuration);
    if (!pushed) return;
    Random& draw = random();
    const int a = draw.Range(-1, 1);
    const int b = draw.Range(-1, 1);
    if (Rigidbody* body = coin->gameObject().GetComponent<Rigidbody>())
        body->AddForce(glm::vec3(static_cast<float>(a), 0.2f, 10.0f * static_cast<float>(b)));
}

// ---- the frame and contacts ------------------------------------------------------------

void Enemy::Update() {
    DownCheck();
}

void Enemy::DownCheck() {
    const Transform* foot = footCheck.Get();
    if (foot == nullptr || physics == nullptr) return;
    RaycastHit hit;
    if (physics->Raycast(foot->position(), glm::vec3(0.0f, -1.0f, 0.0f), kGroundReach,
                         static_cast<LayerMask>(layerMask), hit))
        return;
    transform().Translate(glm::vec3(0.0f, -kFallSpeed * time().deltaTime(), 0.0f), Space::Self);
}

void Enemy::OnCollisionEnter(const Collision& collision) {
    if (isDead || collision.collider == nullptr) return;
    GameObject& other = collision.gameObject();
    if (!other.CompareTag(SoliderTag)) return;
    if (SolidersManager* squad = SolidersManager::instance(world()))
        squad->RemoveSolider(other.GetComponent<Solider>());
}

// ---- the reset -------------------------------------------------------------------------

void Enemy::ResetShield() {
    if (GameObject* fake = fakeShield.Get()) fake->SetActive(true);
    for (const Ref<Rigidbody>& entry : shieldDerbrisRb) {
        Rigidbody* piece = entry.Get();
        if (piece == nullptr) continue;
        piece->isKinematic(true);
        // A kinematic body keeps its velocities for the next burst: both go, so it is at rest.
        piece->velocity(glm::vec3(0.0f));
        piece->angularVelocity(glm::vec3(0.0f));
    }
    Transform* shieldNode = shield.Get();
    if (shieldNode == nullptr) return;
    // Re-parenting appends, so a shield still in place keeps its place among the children.
    if (shieldNode->parent() != shieldParent.Get()) shieldNode->SetParent(shieldParent.Get());
    shieldNode->localPosition(shieldLocalPos);
    shieldNode->localRotation(shieldLocalRotation);
    shieldNode->localScale(shieldLocalScale);
    const size_t pieces = std::min(shieldNode->childCount(), shieldDerbrisPos.size());
    for (size_t i = 0; i < pieces; ++i) {
        Transform& piece = shieldNode->GetChild(i);
        piece.localPosition(shieldDerbrisPos[i]);
        piece.localRotation(shieldDerbrisRotation[i]);
    }
}

}  // namespace ss
