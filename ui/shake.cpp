// The vibration button with its off marker.
#include "ui/shake.h"

#include "platform/scene.h"
#include "platform/ui.h"
#include "ui/vibrator_manager.h"

namespace ss {

// Connects the vibration button to the vibrator manager. A press goes to the manager, and its
// switch event comes back to UpdateInfo, which sets the marker, so the button keeps no on/off
// state of its own.
void Shake::VisitFields(FieldVisitor& v) {
    v("vibratorOffSprite", vibratorOffSprite);
    v.State("btn", btn);
    v.State("_isFirstLoad", _isFirstLoad);
}

void Shake::Awake() {
    btn.Reset(GetComponent<Button>());
    if (VibratorManager::Of(world()).IsiPadOriPod()) {
        gameObject().SetActive(false);
        // Leaves before _isFirstLoad is set, which keeps Start from binding the handler.
        return;
    }
    if (Button* button = btn.Get()) button->onClick.Subscribe([this] { OnClick(); });
    _isFirstLoad = true;
}

void Shake::Start() {
    if (!_isFirstLoad) return;
    // Cleared first, so a repeated Start would not subscribe twice.
    _isFirstLoad = false;
    VibratorManager::Of(world()).BindEvent(this, &Shake::UpdateInfo);
    bound_ = true;
}

// The switch outlives the button: a button that goes first must leave it.
void Shake::OnDestroy() {
    if (bound_) VibratorManager::Of(world()).UnbindEvent(this, &Shake::UpdateInfo);
}

void Shake::OnClick() {
    VibratorManager& vibrator = VibratorManager::Of(world());
    vibrator.Switch();
    vibrator.Trigger(HapticType::Selection);
}

void Shake::UpdateInfo(bool isVibratorEnable) {
    if (GameObject* marker = vibratorOffSprite.Get()) marker->SetActive(!isVibratorEnable);
}

}  // namespace ss
