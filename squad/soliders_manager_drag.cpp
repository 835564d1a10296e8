// Drag steering: the pointer is sampled every frame and at most one reshaping step is taken
// per 0.05 s, moving the squad slider one unit along; SlideSoliders reshapes the squad from
// a slider value, with whole-squad moves at the centre (0) and at the ends (6 and -6). The
// steering keys drive the same path as a finger moving at a steady speed.
#include <algorithm>
#include <cmath>

#include "level/level_manager.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "squad/soliders_manager.h"
#include "ui/ui_manager.h"

namespace ss {

void SolidersManager::Update() {
    // The win sequence owns the squad.
    const LevelManager* level = LevelManager::instance(world());
    if (level != nullptr && level->gameSuccess) return;
    const Input& in = input();
    const glm::vec2 pointer = in.pointerPosition();
    if (in.GetPointerDown()) {
        downPos = glm::vec3(pointer, 0.0f);
        isDown = true;
    }
    if (in.GetPointer()) {
        DragFrame(downPos.x - pointer.x);
        downPos = glm::vec3(pointer, 0.0f);
    } else if (const std::optional<float> moved = KeyDragMovement()) {
        DragFrame(-*moved);
    }
    if (in.GetPointerUp()) isDown = false;
}

void SolidersManager::DragFrame(float dx) {
    timer += time().deltaTime();
    if (timer <= kDragSampleInterval) return;
    timer = 0.0f;
    if (std::fabs(dx) <= kDragThreshold) return;
    if (dx < 0.0f) {
        TweenSlider(1.0f);
        RightStep();
    } else {
        TweenSlider(-1.0f);
        LeftStep();
    }
}

std::optional<float> SolidersManager::KeyDragMovement() const {
    struct SteeringKey {
        Key key;
        float direction;
    };
    static constexpr SteeringKey kKeys[] = {
        {Key::Left, -1.0f}, {Key::A, -1.0f}, {Key::Right, 1.0f}, {Key::D, 1.0f}};
    const Input& in = input();
    bool held = false;
    float direction = 0.0f;
    for (const SteeringKey& k : kKeys) {
        if (!in.GetKey(k.key)) continue;
        held = true;
        // A finger that touches down has not moved yet.
        if (!in.GetKeyDown(k.key)) direction += k.direction;
    }
    if (!held) return std::nullopt;
    const float width = static_cast<float>(world().Service<Graphics>().screenWidth());
    return std::clamp(direction, -1.0f, 1.0f) * kKeyDragSpeed * width * time().deltaTime();
}

void SolidersManager::TweenSlider(float by) {
    // The slider is the HUD's; a scene without one still steers.
    const UIManager* ui = UIManager::instance(world());
    Slider* slider = ui != nullptr ? ui->slider.Get() : nullptr;
    if (slider == nullptr) return;
    const float from = slider->value();
    Ref<Slider> target(slider);
    world().Service<Tweens>().Value(
        slider, from, from + by, kSliderTweenDuration,
        [target](float value) {
            if (Slider* s = target.Get()) s->value(value);
        },
        Ease::Linear);
}

void SolidersManager::RightStep() {
    if (CheckSideTopCount() <= 0) HeapUp();
    if (CheckSideTopCount() >= 1 && CheckMidTopCount() <= 0) SpreadSideSoliders();
}

void SolidersManager::LeftStep() {
    if (CheckMidTopCount() <= 0) HeapUpSide();
    if (CheckSideTopCount() <= 0 && CheckMidTopCount() >= 1) SpreadMidSoliders();
}

namespace {

// Calls step once, then again while more calls are wanted; wanted(calls) is asked after
// every call, with the number of calls made so far.
template <class Step, class Wanted>
void RepeatWhile(Step step, Wanted wanted) {
    int calls = 0;
    do {
        step();
        ++calls;
    } while (wanted(calls));
}

}  // namespace

void SolidersManager::SlideToEnd(int groundAbove, int (SolidersManager::*stacked)() const,
                                 void (SolidersManager::*heap)(),
                                 void (SolidersManager::*spread)()) {
    if (CheckLeftGroundCount() <= groundAbove && CheckRightGroundCount() <= groundAbove &&
        (this->*stacked)() <= 0) {
        return;
    }
    if ((this->*stacked)() <= 0) {
        // Both counts are read again at every check: each heap lowers one.
        for (int counter = 0; counter < std::max(CheckLeftGroundCount(), CheckRightGroundCount());
             ++counter) {
            (this->*heap)();
        }
        return;
    }
    RepeatWhile([this, spread] { (this->*spread)(); },
                [this, stacked](int calls) { return calls - 1 < (this->*stacked)() / 2; });
}

void SolidersManager::SlideSoliders(float value) {
    // Slider values are whole steps set by the scene; they are compared exactly.
    if (value == lastValue) return;
    if (value == 0.0f) {
        if (CheckSideTopCount() > 0) {
            RepeatWhile([this] { SpreadSideSoliders(); },
                        [this](int calls) { return calls < CheckSideTopCount(); });
        }
        if (CheckMidTopCount() > 0) {
            RepeatWhile([this] { SpreadMidSoliders(); },
                        [this](int calls) { return calls < CheckMidTopCount(); });
        }
        return;
    }
    if (value == kSliderEnd) {
        // The right end stacks in the middle, or first takes the outer stacks down.
        SlideToEnd(1, &SolidersManager::CheckSideTopCount, &SolidersManager::HeapUp,
                   &SolidersManager::SpreadSideSoliders);
        return;
    }
    if (value == -kSliderEnd) {
        // The left end stacks at the edges, or first takes the middle stacks down.
        SlideToEnd(2, &SolidersManager::CheckMidTopCount, &SolidersManager::HeapUpSide,
                   &SolidersManager::SpreadMidSoliders);
        return;
    }
    if (value - lastValue >= 1.0f) RightStep();
    if (value - lastValue <= -1.0f) LeftStep();
    UpdateAllPos();
    lastValue = value;
}

}  // namespace ss
