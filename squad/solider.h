// One soldier of the squad: a pooled clone of the soldier template.
//
// Where it stands in the formation (HorizontalNum, index) is decided by SolidersManager;
// the soldier only stores it. Alive, it fires every frame of a run and runs while it is on
// the ground; dead, it falls and goes back to its pool a little over 2 seconds later. At
// the win it stops where it meets the win wall.
#pragma once

#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/render.h"
#include "pool/i_pool_object_base.h"

namespace ss {

class Animator;
class GunController;
class Item;
class Rigidbody;
struct Collision;

class Solider final : public Component, public IPoolObjectBase {
public:
    // Seconds a dead soldier stays in the scene before it goes back to its pool.
    static constexpr float kDespawnDelay = 2.0f;
    // A soldier higher than this (local y) stands on a stack and does not run.
    static constexpr float kGroundHeight = 1.0f;
    static constexpr const char* kWinWallTag = "WinWall";
    static constexpr const char* kStartMovingParameter = "StartMoving";
    static constexpr const char* kDieState = "die";

    // Its row; also the key of the stack it stands on.
    int HorizontalNum = 0;
    // Its point in a ground row, or its position in a stack counted from the bottom.
    int index = 0;
    bool isDead = false;
    Ref<GunController> gun;
    Ref<Rigidbody> rb;
    Ref<Animator> anim;
    Material deadMaterial;
    // Seconds since death, counted while dead and active.
    float DespawnTimer = 0.0f;
    // The equipment shown per level; exactly one is shown at a time.
    std::vector<Ref<GameObject>> levelItems;
    // Equipment pieces whose normal material comes back when the soldier returns to its
    // pool, so a reused soldier does not wear the dead look of its last life.
    std::vector<Ref<Item>> allItems;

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
    void OnCollisionEnter(const Collision& collision) override;

private:
    // The heading goes through Euler angles and back, at two trigonometric conversions a
    // frame; once the rotation it gives back is the rotation it found, each later frame
    // would write that same rotation again, until something else turns the soldier.
    struct SettledHeading {
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool running = false;
        bool known = false;  // the round trip for `running` gave back `rotation`
    };
    void TurnToHeading(bool running);

    Material aliveMaterial;
    Ref<Renderer> render;
    int _soliderLevel = 0;
    SettledHeading settledHeading_;
};

}  // namespace ss
