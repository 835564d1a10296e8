// The squad carrier: every living soldier hangs under its node, so moving it moves the
// whole squad. It runs forward while startMoving is set and goes back to its starting
// pose for every new attempt. Z is a developer key that toggles it.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"

namespace ss {

class SolidersParent final : public Component {
public:
    // Forward speed in units per second.
    float moveSpeed = 2.0f;

    bool startMoving() const { return _startMoving; }
    void startMoving(bool value) { _startMoving = value; }

    // Back to the local position and rotation it had before its first frame, with any move
    // of its node (the win's carry) stopped where it stands first.
    void Init();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;

private:
    glm::vec3 localPos{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool _startMoving = false;
};

}  // namespace ss
