// The HUD: the parts the level flow drives.
#include "ui/ui_manager.h"

#include "platform/scene.h"

namespace ss {

namespace {

void ShowIfHidden(const Ref<GameObject>& screen) {
    if (GameObject* object = screen.Get(); object != nullptr && !object->activeInHierarchy()) {
        object->SetActive(true);
    }
}

}  // namespace

void UIManager::VisitFields(FieldVisitor& v) {
    v("WinCanvas", WinCanvas);
    v("FailCanvas", FailCanvas);
    v("StartCanvas", StartCanvas);
    v("UpgradeCanvas", UpgradeCanvas);
    v("SliderCanvas", SliderCanvas);
}

void UIManager::Awake() {
    if (instance == nullptr) instance = this;
}

void UIManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

Routine UIManager::DelayToOpenStartUI(float timer) {
    co_await WaitForSeconds(timer);
    ShowIfHidden(StartCanvas);
    ShowIfHidden(UpgradeCanvas);
}

}  // namespace ss
