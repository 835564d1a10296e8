// The HUD: the parts the level flow drives.
#include "ui/ui_manager.h"

#include <string>

#include "level/level_manager.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ss {

namespace {

void ShowIfHidden(const Ref<GameObject>& screen) {
    if (GameObject* object = screen.Get(); object != nullptr && !object->activeInHierarchy()) {
        object->SetActive(true);
    }
}

}  // namespace

void UIManager::VisitFields(FieldVisitor& v) {
    v("LevelText", LevelText);
    v("WinCanvas", WinCanvas);
    v("winCanvasMoney", winCanvasMoney);
    v("FailCanvas", FailCanvas);
    v("StartCanvas", StartCanvas);
    v("UpgradeCanvas", UpgradeCanvas);
    v("SliderCanvas", SliderCanvas);
    v("slider", slider);
}

void UIManager::Awake() { RegisterInstance(*this); }

void UIManager::UpdateLevelText() {
    const LevelManager* levels = LevelManager::instance(world());
    if (levels == nullptr) return;
    // Widened: a stored level of the largest int still reads as the number after it.
    const std::string text = "Level " + std::to_string(static_cast<long long>(levels->level) + 1);
    for (const Ref<Text>& label : LevelText) {
        if (Text* t = label.Get()) t->text(text);
    }
}

Routine UIManager::DelayToOpenStartUI(float timer) {
    co_await WaitForSeconds(timer);
    ShowIfHidden(StartCanvas);
    ShowIfHidden(UpgradeCanvas);
}

}  // namespace ss
