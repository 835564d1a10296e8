// The real-clock frame delta for the desktop loop, clamped so a hitch (a dragged window,
// a debugger stop) never lets the game jump; Restart after a pause so the paused time is
// not handed to the game as one long frame.
#pragma once

#include <algorithm>
#include <chrono>

namespace ss {

class FrameClock {
public:
    static constexpr float kMaxDelta = 0.1f;
    using Clock = std::chrono::steady_clock;

    void Restart() { last_ = Clock::now(); }
    // Seconds since the previous call (or Restart), within [0, kMaxDelta].
    float Next() { return Next(Clock::now()); }
    float Next(Clock::time_point now) {
        const float seconds = std::chrono::duration<float>(now - last_).count();
        last_ = now;
        return std::clamp(seconds, 0.0f, kMaxDelta);
    }

private:
    Clock::time_point last_ = Clock::now();
};

}  // namespace ss
