// The settings menu: a button that pops the vibration and music buttons out of it and
// folds them back, and a tap on empty screen that folds them too.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui.h"

namespace ss {

class GameSettings final : public Component {
public:
    static constexpr float kPopScaleDuration = 0.1f;
    static constexpr float kFoldScaleDuration = 0.18f;
    static constexpr float kMoveDuration = 0.2f;

    Ref<GameObject> setting;
    glm::vec3 settingOriginalPos{0.0f};
    Ref<GameObject> shake;
    glm::vec3 shakeOriginalPos{0.0f};
    Ref<GameObject> music;
    glm::vec3 musicOriginalPos{0.0f};
    Ref<Camera> mainCam;
    bool isShowing = false;

    // The settings button's action: folds the menu when it is out, pops it out otherwise.
    void MenuController();
    // Both start by stopping the buttons' running tweens: a fold still running would
    // otherwise finish after a quick reopen and leave the menu out but invisible.
    void ShowMenu();
    void HideMenu();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;

private:
    bool IsPointerOverUI(glm::vec2 screenPoint);

    std::vector<UiHit> hits_;  // the hit test's scratch, reused every tap
};

}  // namespace ss
