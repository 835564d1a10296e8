// Finding or adding a driver and starting it.
#include "ui/kio_tween_extension.h"

#include "platform/scene.h"
#include "platform/ui.h"
#include "ui/kio_tween_drivers.h"

namespace ss::KioTweenExtension {

namespace {

// Reusing the driver found on the object keeps two drivers of one kind from writing the same
// property in the same frame.
template <class Driver>
Driver& DriverOf(GameObject& object) {
    if (Driver* found = object.GetComponent<Driver>()) return *found;
    return *object.AddComponent<Driver>();
}

}  // namespace

KioTweenDriverBase& KioTweenDoScale(Transform& originTrans, glm::vec3 target, float duration) {
    // Starting alone would keep the completion of the previous tween, which would then fire at the
    // end of this one. No start calls it, so clearing it afterwards is early enough.
    return DriverOf<KioTweenScaleDriver>(originTrans.gameObject())
        .DoScale(target, duration)
        .ClearCompleteAction();
}

KioTweenDriverBase& KioTweenDoFade(Image& originTrans, float target, float duration) {
    return DriverOf<KioTweenColorDriver>(originTrans.gameObject())
        .DoFade(target, duration)
        .ClearCompleteAction();
}

}  // namespace ss::KioTweenExtension
