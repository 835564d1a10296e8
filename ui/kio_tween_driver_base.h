// The game's own small tween library: a driver is a component on the object it animates,
// moving one property at constant speed from its value at the start to a target, landing
// exactly on the target after the duration and then calling an optional completion.
//
// Every start operation (the Do... calls of the drivers in kio_tween_drivers.h) sets the
// duration, stores the target and derives the speed from the property's present value, so
// a restart on a running driver goes on from wherever the property is. A start leaves the
// completion as it was; OnComplete replaces it, ClearCompleteAction removes it, and it is
// not removed when it fires. A duration of 0 or less leaves the driver idle: nothing
// moves, nothing lands, nothing fires. A driver does nothing while its object is inactive
// and goes on where it stopped when the object is active again.
//
// The per-frame step: advance the property by speed x frame delta, use the delta up, and
// when the duration is used up set the property to the target and call the completion.
// The last frame takes a full step before the snap, so the property may pass the target
// in that frame's arithmetic but is left exactly on it.
#pragma once

#include "platform/component.h"
#include "platform/tween.h"

namespace ss {

class KioTweenDriverBase : public Component {
public:
    // Sets the completion, replacing any earlier one. Returns the driver for chaining.
    KioTweenDriverBase& OnComplete(TweenCallback completeAction);
    KioTweenDriverBase& ClearCompleteAction();

    bool isRunning() const { return tweenDuration > 0.0f; }
    // Ends the running tween where the property stands: no snap, no completion.
    void Stop() { tweenDuration = 0.0f; }

    void VisitFields(FieldVisitor& v) override;

protected:
    void InvokeCompleteAction();
    // The start of every start operation: stores the duration; false when it is 0 or less
    // (the driver is then idle and the caller sets no speed).
    bool Begin(float duration);
    // Leaves the driver idle (a start without its component) and returns it.
    KioTweenDriverBase& Idle() {
        Stop();
        return *this;
    }
    // Uses up this frame's delta; true when that ended the tween (the caller snaps and
    // then calls InvokeCompleteAction).
    bool UseUp(float delta);

    float tweenDuration = 0.0f;  // seconds left; 0 or less: idle

private:
    TweenCallback _onComplete;
};

}  // namespace ss
