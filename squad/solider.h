// One soldier of the squad: a pooled clone of the soldier template.
//
// Where it stands in the formation (HorizontalNum, index) is decided by SolidersManager;
// the soldier only stores it. Alive, it fires every frame of a run and runs while it is on
// the ground; dead, it falls and goes back to its pool a little over 2 seconds later.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "pool/i_pool_object_base.h"

namespace ss {

class GunController;
class Rigidbody;

class Solider final : public Component, public IPoolObjectBase {
public:
    // Seconds a dead soldier stays in the scene before it goes back to its pool.
    static constexpr float kDespawnDelay = 2.0f;
    // A soldier higher than this (local y) stands on a stack and does not run.
    static constexpr float kGroundHeight = 1.0f;

    // Its row; also the key of the stack it stands on.
    int HorizontalNum = 0;
    // Its point in a ground row, or its position in a stack counted from the bottom.
    int index = 0;
    bool isDead = false;
    Ref<GunController> gun;
    Ref<Rigidbody> rb;
    float DespawnTimer = 0.0f;
    std::vector<Ref<GameObject>> levelItems;

    int soliderLevel() const { return _soliderLevel; }
    // Stores the level and sets the gun's level from it.
    void soliderLevel(int value);

    // Raises the level by one while it can still rise, and shows the equipment of `level`.
    void ChangeItems(int level);
    // The run animation and the heading: 55 degrees running, 75 idle.
    void ChangeMove(bool startMoving);
    // Fresh and alive; run every time the soldier is taken from its pool.
    void Init();
    void ChangeMaterialToDie();

    void OnInstant() override {}
    void OnSpawnBefore() override { Init(); }
    void OnSpawnEnd() override {}
    void OnDeSpawn() override;

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;

private:
    int _soliderLevel = 0;
};

}  // namespace ss
