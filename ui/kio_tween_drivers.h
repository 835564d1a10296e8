// The five tween drivers, one per property: the anchored position of a UI element, the
// colour of a UI image, the local scale, the position and the Euler rotation of a node.
// What they share (the duration, the completion, the frame step's rules) is described in
// kio_tween_driver_base.h.
//
// The layout-node, scale, position and rotation drivers read the property back from the
// node every frame and add their step to it, so a change other code makes during the
// tween is carried along (until the snap puts the stored target back). The colour driver
// keeps the colour it is at itself and writes it, so a colour set by other code during
// the tween is overwritten at the next frame. Every start operation returns the driver.
#pragma once

#include <glm/glm.hpp>

#include "platform/ref.h"
#include "ui/kio_tween_driver_base.h"

namespace ss {

class Image;
class RectTransform;

class KioTweenAnchorPosDriver final : public KioTweenDriverBase {
public:
    KioTweenDriverBase& DoAnchorPos(glm::vec2 target, float duration);
    // One axis; the other keeps the value it has now, which the snap puts back.
    KioTweenDriverBase& DoAnchorPosX(float targetX, float duration);
    KioTweenDriverBase& DoAnchorPosY(float targetY, float duration);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Update() override;

private:
    // The object's layout node, looked up on first use and kept; null (logged) when the
    // object has none, and the tween then does not run.
    RectTransform* Rect();

    Ref<RectTransform> _rectTransform;
    glm::vec2 _target{0.0f};
    glm::vec2 _speed{0.0f};
};

class KioTweenColorDriver final : public KioTweenDriverBase {
public:
    KioTweenDriverBase& DoColor(glm::vec4 target, float duration);
    // The alpha only: red, green and blue stay as the image has them now.
    KioTweenDriverBase& DoFade(float targetFade, float duration);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Update() override;

private:
    // The kept image while it lives, else the object's own, which is then kept; null
    // (logged) when the object has none, and the tween then does not run.
    Image* TargetImage();

    glm::vec4 _target{0.0f};
    glm::vec4 _speed{0.0f};
    Ref<Image> _image;
    glm::vec4 _nowColor{0.0f};
    glm::vec4 _targetColor{0.0f};
};

class KioTweenScaleDriver final : public KioTweenDriverBase {
public:
    KioTweenDriverBase& DoScale(glm::vec3 target, float duration);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Update() override;

private:
    glm::vec3 _target{0.0f};
    glm::vec3 _speed{0.0f};
};

class KioTweenPositionDriver final : public KioTweenDriverBase {
public:
    KioTweenDriverBase& DoMove(glm::vec3 target, float duration);
    KioTweenDriverBase& DoLocalMove(glm::vec3 target, float duration);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Update() override;

private:
    glm::vec3 Read() const;
    void Write(glm::vec3 value);
    KioTweenDriverBase& StartToward(glm::vec3 target, float duration, bool isLocal);

    glm::vec3 _target{0.0f};
    glm::vec3 _speed{0.0f};
    bool _isLocal = false;
};

// Angles in degrees, read back from the node's rotation in [0, 360) every frame: a turn
// that crosses that boundary follows the read-back angles; only the final angles are exact.
class KioTweenRotationDriver final : public KioTweenDriverBase {
public:
    KioTweenDriverBase& DoEuler(glm::vec3 target, float duration);
    KioTweenDriverBase& DoLocalEuler(glm::vec3 target, float duration);
    // One axis; the other two keep the angles they have now.
    KioTweenDriverBase& DoEulerX(float target, float duration);
    KioTweenDriverBase& DoEulerY(float target, float duration);
    KioTweenDriverBase& DoEulerZ(float target, float duration);
    KioTweenDriverBase& DoLocalEulerX(float target, float duration);
    KioTweenDriverBase& DoLocalEulerY(float target, float duration);
    KioTweenDriverBase& DoLocalEulerZ(float target, float duration);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Update() override;

private:
    glm::vec3 Read(bool isLocal) const;
    void Write(glm::vec3 value);
    KioTweenDriverBase& StartToward(glm::vec3 target, float duration, bool isLocal);
    KioTweenDriverBase& StartAxis(int axis, float target, float duration, bool isLocal);

    glm::vec3 _target{0.0f};
    glm::vec3 _speed{0.0f};
    bool _isLocal = false;
};

}  // namespace ss
