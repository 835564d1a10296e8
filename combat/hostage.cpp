// A hostage: tied up, the save with its new soldier, the walk to the squad, the reset.
#include "combat/hostage.h"

#include "level/level_manager.h"
#include "platform/animation.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "pool/object_pool_manager.h"
#include "squad/solider.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"

namespace ss {

namespace {

// A won run's soldiers stand lined up at the end point: a late join must not pull them
// back into formation.
bool RunIsWon(const World& world) {
    const LevelManager* level = LevelManager::instance(world);
    return level != nullptr && level->gameSuccess;
}

// Only a run under way may set the carrier moving; after a win, a loss or a restart the
// squad waits for the next tap.
bool RunIsOn(const World& world) {
    const LevelManager* level = LevelManager::instance(world);
    return level != nullptr && level->startGame && !level->gameSuccess && !level->gameFail;
}

}  // namespace

void Hostage::VisitFields(FieldVisitor& v) {
    LivingEntity::VisitFields(v);
    v("hostage", hostage);
    v("shengzi", shengzi);
    v("joinPoint", joinPoint);
    v.State("hostageLocalPos", hostageLocalPos);
    v.State("hostageLocalRotation", hostageLocalRotation);
    v.State("isSaved", _isSaved);
}

void Hostage::isSaved(bool value) {
    _isSaved = value;
    onStateChange.Raise(value);
}

void Hostage::SetAnim(bool saved) {
    if (Animator* a = anim.Get()) a->SetBool(kIsSavedParameter, saved);
}

void Hostage::Awake() {
    LivingEntity::Awake();
    anim = GetComponent<Animator>();
    parent = transform().parent();
    if (const GameObject* figure = hostage.Get()) {
        const Transform& node = figure->transform();
        hostageParent = node.parent();
        hostageLocalPos = node.localPosition();
        hostageLocalRotation = node.localRotation();
    }
    onStateChange.Subscribe(this, &Hostage::SetAnim);
}

// Unlike an enemy's, a hostage's before-first-frame step runs only its own Init.
void Hostage::Start() {
    Init();
}

void Hostage::Init() {
    GameObject* figure = hostage.Get();
    // A walk still under way would otherwise finish later and show a soldier that is back
    // in its pool.
    if (figure != nullptr) world().Service<Tweens>().Kill(figure->transform());
    joiningSolider.Reset();
    LivingEntity::Init();
    // Re-parenting appends the node to its parent's children: only a node that left moves.
    if (transform().parent() != parent.Get()) transform().SetParent(parent.Get(), true);
    if (figure != nullptr) {
        Transform& node = figure->transform();
        if (node.parent() != hostageParent.Get()) node.SetParent(hostageParent.Get(), true);
        node.localPosition(hostageLocalPos);
        node.localRotation(hostageLocalRotation);
        figure->SetActive(true);
    }
    if (GameObject* rope = shengzi.Get()) rope->SetActive(true);
    isSaved(false);
}

bool Hostage::HiddenOnShownMap() const {
    if (!_isSaved || gameObject().activeInHierarchy()) return false;
    const Transform* home = parent.Get();
    return home == nullptr || home->gameObject().activeInHierarchy();
}

void Hostage::DoSave() {
    GameObject* figure = hostage.Get();
    GameObject* rope = shengzi.Get();
    const Transform* join = joinPoint.Get();
    if (figure == nullptr || rope == nullptr || join == nullptr) {
        log().Error("Hostage on \"" + gameObject().name() +
                    "\": hostage, shengzi and joinPoint must all be set; it cannot be saved");
        return;
    }
    isSaved(true);
    Solider* solider = TakeSolider(*join);
    if (solider == nullptr) {
        isSaved(false);  // no soldier, no save: the next bullet may try again
        return;
    }
    SolidersManager* squad = SolidersManager::instance(world());
    squad->AddSolider(solider);
    if (!RunIsWon(world())) squad->UpdateAllPos();
    rope->SetActive(false);
    Transform& walker = figure->transform();
    walker.LookAt(*join);
    walker.SetParent(&squad->solidersParent->transform(), true);
    joiningSolider = solider;
    world().Service<Tweens>().LocalMove(walker, join->localPosition(), kWalkToJoinPoint,
                                        [self = Ref<Hostage>(this)] {
                                            if (Hostage* h = self.Get()) h->ArriveAtJoinPoint();
                                        });
}

Solider* Hostage::TakeSolider(const Transform& join) {
    SolidersManager* squad = SolidersManager::instance(world());
    ObjectPoolManager* pools = ObjectPoolManager::Instance(world());
    if (squad == nullptr || !squad->solidersParent || !squad->soliderTemplate || pools == nullptr) {
        log().Error("Hostage on \"" + gameObject().name() +
                    "\": no squad with a carrier and a soldier template, or no pool manager; "
                    "it stays tied up");
        return nullptr;
    }
    Transform* node = pools->Spawn(squad->soliderTemplate, join.position(),
                                   glm::quat(1.0f, 0.0f, 0.0f, 0.0f), -1.0f);
    Solider* solider = node != nullptr ? node->gameObject().GetComponent<Solider>() : nullptr;
    if (solider == nullptr) {
        if (node != nullptr) pools->DeSpawn(&node->gameObject());
        log().Warning("Hostage on \"" + gameObject().name() +
                      "\": the soldier pool refused a soldier; it stays tied up");
        return nullptr;
    }
    node->localScale(glm::vec3(kSoliderScale));
    node->gameObject().SetActive(false);
    node->localEulerAngles(glm::vec3(0.0f, kSoliderHeading, 0.0f));
    return solider;
}

void Hostage::ArriveAtJoinPoint() {
    GameObject* figure = hostage.Get();
    const Solider* solider = joiningSolider.Get();
    if (figure == nullptr || solider == nullptr) return;
    Transform& walker = figure->transform();
    walker.LookAt(solider->transform());
    world().Service<Tweens>().LocalMove(walker, solider->transform().localPosition(),
                                        kWalkToSolider, [self = Ref<Hostage>(this)] {
                                            if (Hostage* h = self.Get()) h->ArriveAtSolider();
                                        });
}

void Hostage::ArriveAtSolider() {
    if (GameObject* figure = hostage.Get()) figure->SetActive(false);
    Solider* solider = joiningSolider.Get();
    joiningSolider.Reset();
    if (solider != nullptr) solider->gameObject().SetActive(true);
    SolidersManager* squad = SolidersManager::instance(world());
    if (squad == nullptr) return;
    if (!RunIsWon(world())) squad->UpdateAllPos();
    if (SolidersParent* carrier = squad->solidersParent.Get();
        carrier != nullptr && RunIsOn(world()))
        carrier->startMoving(true);
}

}  // namespace ss
