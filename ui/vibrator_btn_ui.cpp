// The two-picture vibration button.
#include "ui/vibrator_btn_ui.h"

#include "platform/scene.h"
#include "ui/switch_picture.h"
#include "ui/vibrator_manager.h"

namespace ss {

void VibratorBtnUI::VisitFields(FieldVisitor& v) {
    v("vibratorOnSprite", vibratorOnSprite);
    v("vibratorOffSprite", vibratorOffSprite);
    v.State("btn", btn);
    v.State("btnImg", btnImg);
    v.State("_isFirstLoad", _isFirstLoad);
}

// Start runs after this and relies on btnImg being taken here.
void VibratorBtnUI::Awake() {
    btn.Reset(GetComponent<Button>());
    btnImg.Reset(GetComponent<Image>());
    // On a tablet or music player model the object is switched off before anything is subscribed,
    // and _isFirstLoad stays false, so Start would bind nothing.
    if (VibratorManager::Of(world()).IsiPadOriPod()) {
        gameObject().SetActive(false);
        return;
    }
    if (Button* button = btn.Get()) button->onClick.Subscribe([this] { OnClick(); });
    _isFirstLoad = true;
}

void VibratorBtnUI::Start() {
    if (!_isFirstLoad) return;
    _isFirstLoad = false;
    // Binding calls UpdateInfo at once, so the picture matches the stored switch before the first
    // press.
    VibratorManager::Of(world()).BindEvent(this, &VibratorBtnUI::UpdateInfo);
    bound_ = true;
}

// The switch outlives the button: a button that goes first must leave it.
void VibratorBtnUI::OnDestroy() {
    if (bound_) VibratorManager::Of(world()).UnbindEvent(this, &VibratorBtnUI::UpdateInfo);
}

void VibratorBtnUI::OnClick() {
    VibratorManager& vibrator = VibratorManager::Of(world());
    vibrator.Switch();
    // The switch flips first because Trigger reads the new state: turning vibration on is felt,
    // turning it off stays silent.
    vibrator.Trigger(HapticType::Selection);
}

void VibratorBtnUI::UpdateInfo(bool isVibratorEnable) {
    ShowSwitchPicture(btnImg.Get(), isVibratorEnable, vibratorOnSprite, vibratorOffSprite);
}

}  // namespace ss
