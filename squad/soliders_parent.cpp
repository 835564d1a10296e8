// The carrier: forward while startMoving is set, back to its first pose on every attempt.
#include "squad/soliders_parent.h"

#include "platform/input.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace ss {

// Init returns to the pose captured here, so this has to run before the first Init.
void SolidersParent::Start() {
    localPos = transform().localPosition();
    localRotation = transform().localRotation();
}

void SolidersParent::Update() {
    if (_startMoving)
        transform().Translate(glm::vec3(0.0f, 0.0f, moveSpeed * time().deltaTime()), Space::Self);
    // Read after the move, so a toggle takes effect from the next frame.
    if (input().GetKeyDown(Key::Z)) _startMoving = !_startMoving;
}

void SolidersParent::Init() {
    // A move still running would pull the node away from the restored pose. The startMoving flag
    // is left as it is.
    world().Service<Tweens>().Kill(transform());
    transform().localPosition(localPos);
    transform().localRotation(localRotation);
}

void SolidersParent::VisitFields(FieldVisitor& v) {
    v("moveSpeed", moveSpeed);
    v.State("localPos", localPos);
    v.State("localRotation", localRotation);
    v.State("startMoving", _startMoving);
}

}  // namespace ss
