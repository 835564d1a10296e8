// Set-up of the squad: registration, the stored soldier count, the points, and building
// the squad for every attempt.
#include "squad/soliders_manager.h"

#include <string>

#include "combat/gun_controller.h"
#include "level/stored_progress.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "pool/object_pool.h"
#include "pool/object_pool_manager.h"
#include "squad/solider.h"
#include "squad/soliders_parent.h"
#include "ui/ui_manager.h"

namespace ss {

namespace {

// Builds the starting formation and rebuilds it for each attempt. Awake registers the manager and
// reads the soldier count; Start then collects the standing points once, fills the ground rows,
// places the soldiers and sets the alive count. Init repeats the last three steps after ending old
// moves, handing clones back and emptying the buckets. FillSoliders decides side, row and index,
// and InitPos turns the ground rows into world positions, so the points must exist before it runs.
constexpr float kSoliderScale = 2.5f;
// Only a starting pose: the first Update of Solider replaces the local y angle with its run or
// idle heading.
constexpr glm::vec3 kSoliderEuler{0.0f, 235.0f, 0.0f};

}  // namespace

void SolidersManager::Awake() {
    RegisterInstance(*this);
    horizontalLeftSoliderDict.Clear();
    horizontalRightSoliderDict.Clear();
    midHorLeftDict.Clear();
    midHorRightDict.Clear();
    leftmostDict.Clear();
    rightmostDict.Clear();
    SetData();
}

void SolidersManager::Start() {
    BuildPoints();
    FillSoliders();
    InitPos();
    aliveSolidersCount(createSoliderCount);
}

// The event depends on the value set, not on a change. A starting count of 0 therefore raises it
// straight from Start or Init.
void SolidersManager::aliveSolidersCount(int value) {
    _aliveSolidersCount = value;
    if (_aliveSolidersCount <= 0) onAllSoliderDead.Raise();
}

void SolidersManager::SetData() {
    // Beyond the pool's cap no soldier could be made, and a squad of fewer than it was
    // counted would never be all dead.
    createSoliderCount = ReadOrSeedIntInRange(world().Service<Settings>(), log(), SoliderCountKey,
                                              kDefaultSoliderCount, 0, ObjectPool::kMaxQuantity);
}

// Takes the first `count` children of each holder as points. With 3 children and a count of 5 it
// logs the error and keeps 3 points. FillSoliders still fills rows of 5, because Capacity reads
// the count, and InitPos leaves the soldiers at positions 3 and 4 where they are.
void SolidersManager::BuildPoints() {
    auto build = [this](const Ref<Transform>& holder, int count, std::vector<Ref<Transform>>& out,
                        const char* holderName, const char* countName) {
        out.clear();
        Transform* node = holder.Get();
        const size_t children = node != nullptr ? node->childCount() : 0;
        if (count < 1 || children < static_cast<size_t>(count)) {
            log().Error("SolidersManager on '" + gameObject().name() + "': " + holderName +
                        " has " + std::to_string(children) + " points, " + countName + " is " +
                        std::to_string(count) + "; soldiers without a point are not placed");
        }
        // A missing holder gives children = 0, so the loop ends before node is dereferenced.
        for (size_t i = 0; i < children && static_cast<int>(i) < count; ++i)
            out.emplace_back(&node->GetChild(i));
    };
    build(leftTrans, leftHorizontalCount, leftPoints, "leftTrans", "leftHorizontalCount");
    build(rightTrans, rightHorizontalCount, rightPoints, "rightTrans", "rightHorizontalCount");
}

Solider* SolidersManager::MakeSolider() {
    ObjectPoolManager* pools = ObjectPoolManager::Instance(world());
    if (pools == nullptr) {
        log().Error("SolidersManager: no ObjectPoolManager to take soldiers from");
        return nullptr;
    }
    Transform* clone =
        pools->Spawn(soliderTemplate, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), -1.0f);
    Solider* solider = clone != nullptr ? clone->gameObject().GetComponent<Solider>() : nullptr;
    if (solider == nullptr) {
        // Only a clone without the component is reported here; for a null clone the pool has
        // already logged its reason.
        if (clone != nullptr) {
            log().Error("SolidersManager: soliderTemplate '" + soliderTemplate.assetName() +
                        "' has no Solider");
        }
        return nullptr;
    }
    Transform& node = solider->transform();
    node.localScale(glm::vec3(kSoliderScale));
    // Set after Spawn, because the hand-out runs Solider::Init, which also resets the gun.
    if (GunController* gun = solider->gun.Get()) {
        gun->type = GunController::WeaponType::rifle;
        gun->fireRate = 0.4f;
        gun->fireDistance = 0.3f;
    }
    solider->isDead = false;
    node.localEulerAngles(kSoliderEuler);
    node.SetParent(solidersParent ? &solidersParent->transform() : nullptr, true);
    return solider;
}

// Deals soldiers to the two sides in turn. isTrunOnLeft is not reset between calls, so an odd
// count makes the next squad begin on the other side: 3 soldiers starting on the right go right,
// left, right, and the next fill starts left.
void SolidersManager::FillSoliders() {
    temp_createSoliderCount = createSoliderCount;
    // The do-while runs its body before testing the count, so a count of 0 has to leave here.
    if (createSoliderCount < 1) return;
    int leftCounter = -1;
    int rightCounter = -1;
    do {
        --temp_createSoliderCount;
        Side side = isTrunOnLeft ? LeftSide() : RightSide();
        const int k = isTrunOnLeft ? ++leftCounter : ++rightCounter;
        // Each side has its own counter k. With a capacity of 5, k = 4 is row 0, point 4, and k =
        // 5 opens row 1 at point 0. Capacity is never below 1, so the division is defined, and
        // rows are opened in order without gaps.
        const int row = k / side.capacity;
        const int point = k % side.capacity;
        Solider* solider = MakeSolider();
        if (solider == nullptr) {
            // The pool has said why; asking again would only repeat it for every soldier
            // still to come, which for an absurd stored count never ends.
            log().Error("SolidersManager: no soldier " +
                        std::to_string(createSoliderCount - temp_createSoliderCount) + " of " +
                        std::to_string(createSoliderCount) +
                        " could be made; the squad starts with " +
                        std::to_string(createSoliderCount - temp_createSoliderCount - 1));
            // The counter was lowered before the attempt, so createSoliderCount minus it is the
            // number of the soldier being made. If the third of 5 fails, it is 2: the message
            // names soldier 3 and a squad of 2.
            temp_createSoliderCount = 0;
            return;
        }
        solider->HorizontalNum = row;
        solider->index = point;
        side.ground.GetOrAdd(row)->emplace_back(solider);
        isTrunOnLeft = !isTrunOnLeft;
    } while (temp_createSoliderCount >= 1);
}

void SolidersManager::InitPos() {
    for (Side side : {LeftSide(), RightSide()}) {
        side.ground.ForEach([&](int row, SoliderList& list) {
            // The position in the list picks the point, not the stored index; the two agree right
            // after FillSoliders. Each row stands intervalZ further back along z, so row 2 at an
            // interval of 1.0 is 2.0 below its point's z.
            for (size_t j = 0; j < list.size() && j < side.points.size(); ++j) {
                Solider* solider = list[j].Get();
                Transform* point = side.points[j].Get();
                if (solider == nullptr || point == nullptr) continue;
                const glm::vec3 p = point->position();
                solider->transform().position(
                    glm::vec3(p.x, p.y, p.z - intervalZ * static_cast<float>(row)));
            }
        });
    }
}

// Finds the soldiers through the buckets and allSoliders, so it has to run before those are
// emptied.
void SolidersManager::StopSquadMoves() {
    // A stack refresh still waiting out its delay would otherwise run on the rebuilt buckets.
    StopAllRoutines();
    Tweens& tweens = world().Service<Tweens>();
    auto stop = [&tweens](const Ref<Solider>& entry) {
        if (Solider* solider = entry.Get()) tweens.Kill(solider->transform());
    };
    for (SoliderDict* dict : {&horizontalLeftSoliderDict, &horizontalRightSoliderDict,
                              &midHorLeftDict, &midHorRightDict, &leftmostDict, &rightmostDict}) {
        dict->ForEach([&stop](int, SoliderList& list) {
            for (const Ref<Solider>& entry : list) stop(entry);
        });
    }
    for (const Ref<Solider>& entry : allSoliders) stop(entry);
    const UIManager* ui = UIManager::instance(world());
    if (const Slider* slider = ui != nullptr ? ui->slider.Get() : nullptr)
        tweens.Kill(static_cast<const Object*>(slider));  // the key its value tween has
}

void SolidersManager::Init() {
    // The pool hands the same soldiers out again: a move of the attempt before would carry
    // them off their new places.
    StopSquadMoves();
    if (ObjectPoolManager* pools = ObjectPoolManager::Instance(world())) pools->DeSpawnAllPool();
    // GetOrAdd returns an existing row as it is, so without clearing, FillSoliders would append
    // new soldiers behind the entries of the last attempt. The points are kept, since only Start
    // builds them.
    horizontalLeftSoliderDict.Clear();
    horizontalRightSoliderDict.Clear();
    leftmostDict.Clear();
    rightmostDict.Clear();
    midHorLeftDict.Clear();
    midHorRightDict.Clear();
    allSoliders.clear();
    FillSoliders();
    InitPos();
    aliveSolidersCount(createSoliderCount);
    // Ends a drag left over from the last attempt, so that the new one does not continue it.
    isDown = false;
    timer = 0.0f;
}

// Side holds references, so a copy still writes to this manager's own buckets. It must not outlive
// the manager.
SolidersManager::Side SolidersManager::LeftSide() {
    return Side{horizontalLeftSoliderDict, midHorLeftDict, leftmostDict, leftPoints,
                Capacity(leftHorizontalCount)};
}

SolidersManager::Side SolidersManager::RightSide() {
    return Side{horizontalRightSoliderDict, midHorRightDict, rightmostDict, rightPoints,
                Capacity(rightHorizontalCount)};
}

// The buckets and point lists are not visited; BuildPoints and FillSoliders produce them from the
// fields that are.
void SolidersManager::VisitFields(FieldVisitor& v) {
    v("solidersParent", solidersParent);
    v("leftHorizontalCount", leftHorizontalCount);
    v("rightHorizontalCount", rightHorizontalCount);
    v("soliderTemplate", soliderTemplate);
    v("createSoliderCount", createSoliderCount);
    v("soliderHeight", soliderHeight);
    v("intervalZ", intervalZ);
    v("leftTrans", leftTrans);
    v("rightTrans", rightTrans);
    v.State("aliveSolidersCount", _aliveSolidersCount);
    v.State("temp_createSoliderCount", temp_createSoliderCount);
    v.State("downPos", downPos);
    v.State("isDown", isDown);
    v.State("timer", timer);
    v.State("lastValue", lastValue);
    v.State("isTrunOnLeft", isTrunOnLeft);
}

}  // namespace ss
