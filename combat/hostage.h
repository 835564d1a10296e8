// A hostage tied up on the track: a living entity that a bullet frees.
//
// The first bullet that hits it calls DoSave: a new soldier is taken from the soldier pool
// and joins the squad hidden, the rope goes, and the figure walks under the carrier to the
// join point and then to the soldier's place, 1.5 s in all; there the figure is hidden and
// the soldier shown, and the squad runs on. Init ties it up again for every run.
//
// The join is guarded against the run's end: Init stops the figure's walk without
// completing it, a walk that ends after a win or a loss does not set the carrier moving,
// and after a win it leaves the lined-up winners where they stand. A save whose soldier
// the pool refuses is no save: the hostage stays tied up.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "combat/living_entity.h"
#include "platform/event.h"
#include "platform/ref.h"

namespace ss {

class Animator;
class Solider;

class Hostage final : public LivingEntity {
public:
    static constexpr const char* kIsSavedParameter = "IsSaved";
    static constexpr float kWalkToJoinPoint = 1.0f;
    static constexpr float kWalkToSolider = 0.5f;
    static constexpr float kSoliderScale = 2.5f;
    static constexpr float kSoliderHeading = 235.0f;

    // The figure that walks to the squad: the hostage's own object or a separate one.
    Ref<GameObject> hostage;
    // The figure's local placement, captured on creation.
    glm::vec3 hostageLocalPos{0.0f};
    glm::quat hostageLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The rope; hidden once saved.
    Ref<GameObject> shengzi;
    // Where the new soldier appears and where the figure walks first (a local position
    // under the carrier).
    Ref<Transform> joinPoint;
    // Raised by every write of isSaved, also one that does not change it.
    Event<bool> onStateChange;

    bool isSaved() const { return _isSaved; }
    void isSaved(bool value);

    // Tied up again at its captured place; the registry calls it for every run.
    void Init() override;
    // Called by a bullet on its first hit on a hostage that is not saved.
    void DoSave();
    void SetAnim(bool saved);

    // Saved and hidden while the map it belongs to is shown: the refresh, which sees
    // active objects only, collects it through this.
    bool HiddenOnShownMap() const;

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;

private:
    // The soldier for the save at the join point, hidden and turned; null, with one line
    // logged, when the squad or the pool cannot give one.
    Solider* TakeSolider(const Transform& join);
    void ArriveAtJoinPoint();
    void ArriveAtSolider();

    Ref<Transform> parent;
    // The figure's parent on creation: the walk takes the figure under the carrier, Init
    // brings it back here.
    Ref<Transform> hostageParent;
    Ref<Animator> anim;
    // The soldier the figure is walking to.
    Ref<Solider> joiningSolider;
    bool _isSaved = false;
};

}  // namespace ss
