// Drag steering: the pointer is sampled every frame and at most one reshaping step is taken
// per 0.05 s, moving the squad slider one unit along; SlideSoliders reshapes the squad from
// a slider value, with whole-squad moves at the centre (0) and at the ends (6 and -6).
#include <algorithm>
#include <cmath>

#include "level/level_manager.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "squad/soliders_manager.h"
#include "ui/ui_manager.h"

namespace ss {

void SolidersManager::Update() {
    // The win sequence owns the squad.
    if (LevelManager::instance != nullptr && LevelManager::instance->gameSuccess) return;
    const Input& in = input();
    const glm::vec2 pointer = in.pointerPosition();
    if (in.GetPointerDown()) {
        downPos = glm::vec3(pointer, 0.0f);
        isDown = true;
    }
    if (in.GetPointer()) {
        timer += time().deltaTime();
        const float dx = downPos.x - pointer.x;
        if (timer > kDragSampleInterval) {
            timer = 0.0f;
            if (std::fabs(dx) > kDragThreshold) {
                if (dx < 0.0f) {
                    TweenSlider(1.0f);
                    RightStep();
                } else {
                    TweenSlider(-1.0f);
                    LeftStep();
                }
            }
        }
        downPos = glm::vec3(pointer, 0.0f);
    }
    if (in.GetPointerUp()) isDown = false;
}

void SolidersManager::TweenSlider(float by) {
    // The slider is the HUD's; a scene without one still steers.
    Slider* slider = UIManager::instance != nullptr ? UIManager::instance->slider.Get() : nullptr;
    if (slider == nullptr) return;
    const float from = slider->value();
    Ref<Slider> target(slider);
    world().Service<Tweens>().Value(slider, from, from + by, kSliderTweenDuration,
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

void SolidersManager::SlideSoliders(float value) {
    // Slider values are whole steps set by the scene; they are compared exactly.
    if (value == lastValue) return;
    if (value == 0.0f) {
        if (CheckSideTopCount() > 0) {
            RepeatWhile([this] { SpreadSideSoliders(); }, [this](int calls) { return calls < CheckSideTopCount(); });
        }
        if (CheckMidTopCount() > 0) {
            RepeatWhile([this] { SpreadMidSoliders(); }, [this](int calls) { return calls < CheckMidTopCount(); });
        }
        return;
    }
    if (value == kSliderEnd) {
        if (CheckLeftGroundCount() > 1 || CheckRightGroundCount() > 1 || CheckSideTopCount() > 0) {
            if (CheckSideTopCount() <= 0) {
                for (int counter = 0; counter < std::max(CheckLeftGroundCount(), CheckRightGroundCount()); ++counter) {
                    HeapUp();
                }
            } else {
                RepeatWhile([this] { SpreadSideSoliders(); },
                            [this](int calls) { return calls - 1 < CheckSideTopCount() / 2; });
            }
        }
        return;
    }
    if (value == -kSliderEnd) {
        if (CheckLeftGroundCount() > 2 || CheckRightGroundCount() > 2 || CheckMidTopCount() > 0) {
            if (CheckMidTopCount() <= 0) {
                for (int counter = 0; counter < std::max(CheckLeftGroundCount(), CheckRightGroundCount()); ++counter) {
                    HeapUpSide();
                }
            } else {
                RepeatWhile([this] { SpreadMidSoliders(); },
                            [this](int calls) { return calls - 1 < CheckMidTopCount() / 2; });
            }
        }
        return;
    }
    if (value - lastValue >= 1.0f) RightStep();
    if (value - lastValue <= -1.0f) LeftStep();
    UpdateAllPos();
    lastValue = value;
}

}  // namespace ss
