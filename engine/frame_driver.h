// The engine's hand on the per-frame state that game code only reads: the clock, the input
// latch and the tween step. The platform headers keep these entry points private and name
// this struct as their friend, so the world's frame loop (and the engine's tests) can
// advance a frame while nothing in the game can.
#pragma once

#include "platform/input.h"
#include "platform/time.h"
#include "platform/tween.h"

namespace ss {

struct FrameDriver {
    static void BeginFrame(Time& time, float unscaledDelta) { time.BeginFrame(unscaledDelta); }
    static void BeginFrame(Input& input) { input.BeginFrame(); }
    static void Advance(Tweens& tweens) { tweens.Advance(); }
};

}  // namespace ss
