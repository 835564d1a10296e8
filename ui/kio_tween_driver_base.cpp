// The part every tween driver shares: the duration left and the completion.
#include "ui/kio_tween_driver_base.h"

#include <utility>

namespace ss {

KioTweenDriverBase& KioTweenDriverBase::OnComplete(TweenCallback completeAction) {
    _onComplete = std::move(completeAction);
    return *this;
}

KioTweenDriverBase& KioTweenDriverBase::ClearCompleteAction() {
    _onComplete = nullptr;
    return *this;
}

void KioTweenDriverBase::InvokeCompleteAction() {
    if (_onComplete) _onComplete();
}

// The duration is stored even when it is 0 or less, which ends a tween that was still running.
bool KioTweenDriverBase::Begin(float duration) {
    tweenDuration = duration;
    return duration > 0.0f;
}

// With 0.05 s left, a delta of 0.06 leaves -0.01 and returns true. The driver then already counts
// as idle, so the completion may start a new tween.
bool KioTweenDriverBase::UseUp(float delta) {
    tweenDuration -= delta;
    return tweenDuration <= 0.0f;
}

void KioTweenDriverBase::VisitFields(FieldVisitor& v) {
    v.State("tweenDuration", tweenDuration);
}

}  // namespace ss
