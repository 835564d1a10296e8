// The five tween drivers: how each starts from its property and steps it every frame.
#include "ui/kio_tween_drivers.h"

#include <string>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace ss {

namespace {

// Units per second: from 2 to 10 in 4 s gives (10 - 2) / 4 = 2. When the tween does not run, the
// speed is 0 and the division by a zero duration is never made.
template <class V>
V SpeedToward(V target, V now, float duration, bool runs) {
    return runs ? (target - now) / duration : V(0.0f);
}

void LogMissing(const Component& driver, const char* driverName, const char* what) {
    driver.log().Error(std::string(driverName) + " on \"" + driver.gameObject().name() +
                       "\": the object has no " + what + "; the tween does not run");
}

}  // namespace

// ---- anchored position -----------------------------------------------------------------

RectTransform* KioTweenAnchorPosDriver::Rect() {
    // A failed lookup leaves the reference empty, so the next start searches again and, if the
    // node is still missing, logs again.
    if (RectTransform* kept = _rectTransform.Get()) return kept;
    _rectTransform.Reset(GetComponent<RectTransform>());
    if (!_rectTransform) LogMissing(*this, "KioTweenAnchorPosDriver", "RectTransform");
    return _rectTransform.Get();
}

KioTweenDriverBase& KioTweenAnchorPosDriver::DoAnchorPos(glm::vec2 target, float duration) {
    const bool runs = Begin(duration);
    _target = target;
    RectTransform* rect = Rect();
    // Begin has already stored the duration, so Idle has to clear it, or isRunning would report a
    // tween that has no node to move.
    if (rect == nullptr) return Idle();
    _speed = SpeedToward(target, rect->anchoredPosition(), duration, runs);
    return *this;
}

KioTweenDriverBase& KioTweenAnchorPosDriver::DoAnchorPosX(float targetX, float duration) {
    const RectTransform* rect = Rect();
    if (rect == nullptr) return Idle();
    // The present y becomes the y target, so its speed is 0. If a tween on both axes was running,
    // this call replaces it and y stops where it is.
    return DoAnchorPos({targetX, rect->anchoredPosition().y}, duration);
}

KioTweenDriverBase& KioTweenAnchorPosDriver::DoAnchorPosY(float targetY, float duration) {
    const RectTransform* rect = Rect();
    if (rect == nullptr) return Idle();
    return DoAnchorPos({rect->anchoredPosition().x, targetY}, duration);
}

void KioTweenAnchorPosDriver::Update() {
    if (!isRunning()) return;
    // Only the kept reference is used here, with no new lookup. If the node has gone, the tween
    // ends without a snap and without calling the completion.
    RectTransform* rect = _rectTransform.Get();
    if (rect == nullptr) {
        Stop();
        return;
    }
    const float delta = time().deltaTime();
    rect->anchoredPosition(rect->anchoredPosition() + _speed * delta);
    if (!UseUp(delta)) return;
    // The snap comes before the completion, so the callback sees the exact target. Nothing follows
    // the callback, so a tween it starts on this driver is not overwritten.
    rect->anchoredPosition(_target);
    InvokeCompleteAction();
}

void KioTweenAnchorPosDriver::VisitFields(FieldVisitor& v) {
    KioTweenDriverBase::VisitFields(v);
    v.State("target", _target);
    v.State("speed", _speed);
}

// ---- image colour ----------------------------------------------------------------------

Image* KioTweenColorDriver::TargetImage() {
    if (Image* kept = _image.Get()) return kept;
    _image.Reset(GetComponent<Image>());
    if (!_image) LogMissing(*this, "KioTweenColorDriver", "Image");
    return _image.Get();
}

KioTweenDriverBase& KioTweenColorDriver::DoColor(glm::vec4 target, float duration) {
    const bool runs = Begin(duration);
    _target = target;
    _targetColor = target;
    Image* image = TargetImage();
    if (image == nullptr) return Idle();
    // Each start takes the image's colour afresh, so a colour set by other code since the last
    // tween becomes the new starting point.
    _nowColor = image->color();
    _speed = SpeedToward(target, _nowColor, duration, runs);
    return *this;
}

KioTweenDriverBase& KioTweenColorDriver::DoFade(float targetFade, float duration) {
    const Image* image = TargetImage();
    if (image == nullptr) return Idle();
    const glm::vec4 now = image->color();
    // Red, green and blue get their present values as targets and so a speed of 0. Fading alpha
    // from 1 to 0 in 0.5 s gives an alpha speed of -2 per second.
    return DoColor({now.x, now.y, now.z, targetFade}, duration);
}

void KioTweenColorDriver::Update() {
    if (!isRunning()) return;
    Image* image = _image.Get();
    if (image == nullptr) {
        Stop();
        return;
    }
    const float delta = time().deltaTime();
    // The step is added to the driver's own colour, not to one read back from the image, so
    // _nowColor must be set by DoColor before the first frame.
    _nowColor += _speed * delta;
    image->color(_nowColor);
    if (!UseUp(delta)) return;
    image->color(_targetColor);
    InvokeCompleteAction();
}

void KioTweenColorDriver::VisitFields(FieldVisitor& v) {
    KioTweenDriverBase::VisitFields(v);
    v.State("target", _target);
    v.State("speed", _speed);
    // Part of the state because Update goes on from this value and does not read the image.
    v.State("nowColor", _nowColor);
    v.State("targetColor", _targetColor);
}

// ---- local scale -----------------------------------------------------------------------

KioTweenDriverBase& KioTweenScaleDriver::DoScale(glm::vec3 target, float duration) {
    // Every driver's object has a transform, so unlike the layout and colour drivers there is no
    // lookup and no Idle path.
    const bool runs = Begin(duration);
    _target = target;
    _speed = SpeedToward(target, transform().localScale(), duration, runs);
    return *this;
}

void KioTweenScaleDriver::Update() {
    if (!isRunning()) return;
    const float delta = time().deltaTime();
    Transform& node = transform();
    // A scale going from 0 to 1 in 0.5 s has a speed of 2, so a frame of 0.02 s adds 0.04 on each
    // axis.
    node.localScale(node.localScale() + _speed * delta);
    if (!UseUp(delta)) return;
    node.localScale(_target);
    InvokeCompleteAction();
}

void KioTweenScaleDriver::VisitFields(FieldVisitor& v) {
    KioTweenDriverBase::VisitFields(v);
    v.State("target", _target);
    v.State("speed", _speed);
}

// ---- position --------------------------------------------------------------------------

glm::vec3 KioTweenPositionDriver::Read() const {
    // The space comes from the stored flag, so reads and writes during one tween stay in the space
    // it was started in.
    return _isLocal ? transform().localPosition() : transform().position();
}

void KioTweenPositionDriver::Write(glm::vec3 value) {
    if (_isLocal) {
        transform().localPosition(value);
    } else {
        transform().position(value);
    }
}

KioTweenDriverBase& KioTweenPositionDriver::StartToward(glm::vec3 target, float duration,
                                                        bool isLocal) {
    const bool runs = Begin(duration);
    _target = target;
    // Must be set before Read() below, which picks the space by this flag. Otherwise a local move
    // started after a world move would get its speed from the world position.
    _isLocal = isLocal;
    _speed = SpeedToward(target, Read(), duration, runs);
    return *this;
}

KioTweenDriverBase& KioTweenPositionDriver::DoMove(glm::vec3 target, float duration) {
    return StartToward(target, duration, false);
}

KioTweenDriverBase& KioTweenPositionDriver::DoLocalMove(glm::vec3 target, float duration) {
    return StartToward(target, duration, true);
}

void KioTweenPositionDriver::Update() {
    if (!isRunning()) return;
    const float delta = time().deltaTime();
    // In world space a moving parent shifts the value read here, and the snap still lands on the
    // fixed world point. In local space the node simply travels with its parent.
    Write(Read() + _speed * delta);
    if (!UseUp(delta)) return;
    Write(_target);
    InvokeCompleteAction();
}

void KioTweenPositionDriver::VisitFields(FieldVisitor& v) {
    KioTweenDriverBase::VisitFields(v);
    v.State("target", _target);
    v.State("speed", _speed);
    // Target and speed mean something different in each space, so the flag has to go with them.
    v.State("isLocal", _isLocal);
}

// ---- Euler rotation --------------------------------------------------------------------

glm::vec3 KioTweenRotationDriver::Read(bool isLocal) const {
    // The space is a parameter, not _isLocal, because StartAxis reads the angles before
    // StartToward has stored the new flag.
    return isLocal ? transform().localEulerAngles() : transform().eulerAngles();
}

void KioTweenRotationDriver::Write(glm::vec3 value) {
    if (_isLocal) {
        transform().localEulerAngles(value);
    } else {
        transform().eulerAngles(value);
    }
}

KioTweenDriverBase& KioTweenRotationDriver::StartToward(glm::vec3 target, float duration,
                                                        bool isLocal) {
    const bool runs = Begin(duration);
    _target = target;
    _isLocal = isLocal;
    // The difference is taken as it is, with no search for the shorter way round: from 350 to 10
    // in 2 s gives -170 degrees per second, a turn back through 180.
    _speed = SpeedToward(target, Read(isLocal), duration, runs);
    return *this;
}

// The axis is 0 for x, 1 for y and 2 for z, and it indexes the vector directly, so no other value
// may be passed. The two other angles become their own targets and get a speed of 0.
KioTweenDriverBase& KioTweenRotationDriver::StartAxis(int axis, float target, float duration,
                                                      bool isLocal) {
    glm::vec3 angles = Read(isLocal);
    angles[axis] = target;
    return StartToward(angles, duration, isLocal);
}

KioTweenDriverBase& KioTweenRotationDriver::DoEuler(glm::vec3 target, float duration) {
    return StartToward(target, duration, false);
}
KioTweenDriverBase& KioTweenRotationDriver::DoLocalEuler(glm::vec3 target, float duration) {
    return StartToward(target, duration, true);
}
KioTweenDriverBase& KioTweenRotationDriver::DoEulerX(float target, float duration) {
    return StartAxis(0, target, duration, false);
}
KioTweenDriverBase& KioTweenRotationDriver::DoEulerY(float target, float duration) {
    return StartAxis(1, target, duration, false);
}
KioTweenDriverBase& KioTweenRotationDriver::DoEulerZ(float target, float duration) {
    return StartAxis(2, target, duration, false);
}
KioTweenDriverBase& KioTweenRotationDriver::DoLocalEulerX(float target, float duration) {
    return StartAxis(0, target, duration, true);
}
KioTweenDriverBase& KioTweenRotationDriver::DoLocalEulerY(float target, float duration) {
    return StartAxis(1, target, duration, true);
}
KioTweenDriverBase& KioTweenRotationDriver::DoLocalEulerZ(float target, float duration) {
    return StartAxis(2, target, duration, true);
}

void KioTweenRotationDriver::Update() {
    if (!isRunning()) return;
    const float delta = time().deltaTime();
    // The speed is fixed at the start and not derived again from the angles read back. A step of
    // 10 from 355 may read back as 5 in the next frame, and the turn still goes on in the same
    // direction.
    Write(Read(_isLocal) + _speed * delta);
    if (!UseUp(delta)) return;
    // Whatever angles the steps passed through, this write sets the final rotation, in the same
    // space the steps used.
    Write(_target);
    InvokeCompleteAction();
}

void KioTweenRotationDriver::VisitFields(FieldVisitor& v) {
    KioTweenDriverBase::VisitFields(v);
    v.State("target", _target);
    v.State("speed", _speed);
    v.State("isLocal", _isLocal);
}

}  // namespace ss
