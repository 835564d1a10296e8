// An obstacle: the contact that kills soldiers, the fall of a disposable one, the reset.
#include "combat/obs.h"

#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "squad/solider.h"
#include "squad/soliders_manager.h"

namespace ss {

namespace {

constexpr glm::vec3 kLyingFlat{-90.0f, 0.0f, 0.0f};

}  // namespace

void Obs::VisitFields(FieldVisitor& v) {
    v("ObsType", ObsType);
    v.State("localPos", localPos);
    v.State("localRotation", localRotation);
}

// This placement is what Init restores, so it has to be read before any fall has turned the node.
void Obs::Awake() {
    coll = GetComponent<Collider>();
    localPos = transform().localPosition();
    localRotation = transform().localRotation();
}

// A perpetual obstacle keeps its collider and goes on killing; a disposable one is knocked down
// first, then the soldier is removed from the squad.
void Obs::OnCollisionEnter(const Collision& collision) {
    if (collision.collider == nullptr) return;
    GameObject& other = collision.gameObject();
    if (!other.CompareTag(SoliderTag)) return;
    if (ObsType == Type::Disposable) BreakedUp();
    if (SolidersManager* squad = SolidersManager::instance(world()))
        squad->RemoveSolider(other.GetComponent<Solider>());
}

// The collider goes off at once while the turn takes kFallDuration, so nothing is stopped by an
// obstacle that is still falling.
void Obs::BreakedUp() {
    if (Collider* c = coll.Get()) c->enabled(false);
    world().Service<Tweens>().LocalRotate(transform(), kLyingFlat, kFallDuration);
}

void Obs::Init() {
    // A tween left alive would go on writing the rotation after the lines below had restored it.
    world().Service<Tweens>().Kill(transform());
    transform().localPosition(localPos);
    transform().localRotation(localRotation);
    if (Collider* c = coll.Get()) c->enabled(true);
}

}  // namespace ss
