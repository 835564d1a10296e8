// Frame time. The world advances it once per frame; game code reads it.
//
// deltaTime() is the unscaled frame delta (clamped to maximumDeltaTime) times timeScale().
// time() is the game clock: the sum of the scaled deltas. Time scale 0 freezes the clock,
// physics, routines and tweens; frame updates still run and see a zero delta. Pausing does
// the same whatever the scale, and leaves the scale alone: the player's pause and the
// developer's freeze (the screenshot keys) do not undo each other. Pausing also holds the
// sound (platform/audio.h); the freeze does not, so a frozen game still hears its sounds end.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ss {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
    // How far short of a due time the clock may be and still count as there: the scaled
    // float deltas summed on the clock land a hair off round durations (30 frames of 1/60 s
    // are not quite 0.5 s). Routine waits, tweens and timed returns all judge by it, so
    // things due at the same time happen in the same frame.
    static constexpr double kClockSlack = 1e-5;

    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void timeScale(float scale) { timeScale_ = std::max(scale, 0.0f); }
    bool paused() const { return paused_; }
    // From the next frame on; the frame that pauses has already had its delta.
    void paused(bool value) { paused_ = value; }
    float fixedDeltaTime() const { return kFixedDeltaTime; }
    uint64_t frameCount() const { return frameCount_; }

private:
    friend struct FrameDriver;
    // Engine side, at the start of each frame.
    void BeginFrame(float unscaledDelta) {
        unscaledDeltaTime_ = std::clamp(unscaledDelta, 0.0f, kMaximumDeltaTime);
        deltaTime_ = paused_ ? 0.0f : unscaledDeltaTime_ * timeScale_;
        unscaledTime_ += unscaledDeltaTime_;
        time_ += deltaTime_;
        ++frameCount_;
    }

    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    float timeScale_ = 1.0f;
    bool paused_ = false;
    uint64_t frameCount_ = 0;
};

}  // namespace ss
