// The pop-out settings menu.
#include "ui/game_settings.h"

#include "platform/input.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace ss {

namespace {

// Null covers both a field that was never set and an object that no longer exists, so callers can
// skip a missing button.
Transform* NodeOf(const Ref<GameObject>& object) {
    GameObject* o = object.Get();
    return o != nullptr ? &o->transform() : nullptr;
}

glm::vec3 LocalPositionOf(const Ref<GameObject>& object) {
    const Transform* node = NodeOf(object);
    return node != nullptr ? node->localPosition() : glm::vec3(0.0f);
}

void Fold(const Ref<GameObject>& object) {
    if (Transform* node = NodeOf(object)) node->localScale(glm::vec3(0.0f));
}

}  // namespace

void GameSettings::VisitFields(FieldVisitor& v) {
    v("setting", setting);
    v("shake", shake);
    v("music", music);
    v.State("settingOriginalPos", settingOriginalPos);
    v.State("shakeOriginalPos", shakeOriginalPos);
    v.State("musicOriginalPos", musicOriginalPos);
    v.State("mainCam", mainCam);
    v.State("isShowing", isShowing);
}

void GameSettings::Awake() {
    mainCam.Reset(Camera::main(world()));
    Fold(shake);
    Fold(music);
    // Folding changes only the scale, so the positions read here are still the ones from the
    // layout. ShowMenu needs their y as the open height.
    settingOriginalPos = LocalPositionOf(setting);
    shakeOriginalPos = LocalPositionOf(shake);
    musicOriginalPos = LocalPositionOf(music);
    hits_.reserve(16);
}

void GameSettings::MenuController() {
    if (isShowing) {
        HideMenu();
    } else {
        ShowMenu();
    }
}

void GameSettings::ShowMenu() {
    Tweens& tweens = world().Service<Tweens>();
    // The open heights come from Awake, not from the nodes, because a node may be anywhere along a
    // move when the menu is reopened.
    const std::pair<Transform*, float> buttons[] = {{NodeOf(shake), shakeOriginalPos.y},
                                                    {NodeOf(music), musicOriginalPos.y}};
    for (const auto& [node, openY] : buttons) {
        if (node == nullptr) continue;
        tweens.Kill(*node);
        node->localScale(glm::vec3(0.0f));
        // Only y is reset. x and z keep the layout's values, and a reopen in the middle of a fold
        // starts again from y 0 instead of going on from where the button was.
        glm::vec3 folded = node->localPosition();
        folded.y = 0.0f;
        node->localPosition(folded);
        tweens.Scale(*node, glm::vec3(1.0f), kPopScaleDuration, Ease::OutBack);
        tweens.LocalMoveY(*node, openY, kMoveDuration);
    }
    // Set at once, not when the tweens end, so a MenuController call during the animation already
    // reverses it.
    isShowing = true;
}

void GameSettings::HideMenu() {
    Tweens& tweens = world().Service<Tweens>();
    for (Transform* node : {NodeOf(shake), NodeOf(music)}) {
        if (node == nullptr) continue;
        tweens.Kill(*node);
        // Unlike ShowMenu, folding starts from the present scale and height. The scale reaches 0
        // after 0.18 s and the move ends at 0.2 s, so its last part is not seen.
        tweens.Scale(*node, glm::vec3(0.0f), kFoldScaleDuration);
        tweens.LocalMoveY(*node, 0.0f, kMoveDuration);
    }
    isShowing = false;
}

void GameSettings::Update() {
    if (!isShowing || !input().GetPointerDown()) return;
    // A press on UI is left to the element under it. Folding here on the settings button as well
    // would clear isShowing, and its MenuController call would then pop the menu out again.
    if (!IsPointerOverUI(input().pointerPosition())) HideMenu();
}

bool GameSettings::IsPointerOverUI(glm::vec2 screenPoint) {
    world().Service<UiSystem>().RaycastAll(screenPoint, hits_);
    return !hits_.empty();
}

}  // namespace ss
