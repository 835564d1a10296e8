// The engine's hand on the per-frame state that game code only reads: the world's frame
// loop and stage hooks, the clock, the input latch and the tween step. The platform
// headers keep these entry points private and name this struct as their friend, so the
// engine, the front ends and the tests run frames while nothing in the game can.
#pragma once

#include <functional>
#include <utility>

#include "platform/input.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace ss {

struct FrameDriver {
    // One frame, in the order platform/world.h gives.
    static void Tick(World& world, float unscaledDelta) { world.Tick(unscaledDelta); }
    static void AddStageHook(World& world, FrameStage stage, std::function<void()> hook,
                             const void* owner = nullptr) {
        world.AddStageHook(stage, std::move(hook), owner);
    }
    static void BeginFrame(Time& time, float unscaledDelta) { time.BeginFrame(unscaledDelta); }
    static void BeginFrame(Input& input) { input.BeginFrame(); }
    static void Advance(Tweens& tweens) { tweens.Advance(); }
};

}  // namespace ss
