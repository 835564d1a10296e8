// Where the game's time step lives: every front end advances the world in whole ticks of
// exactly 1/60 s, whatever its display does. The window turns its varying real frame time
// into a number of ticks here (an accumulator; a display frame may run none or several),
// the headless runner runs one tick per loop. Because every tick gets the same delta, a
// run is decided by its input alone: what a tick latched, recorded with its tick number,
// replays identically headless, in the window, or on a machine of another speed.
#pragma once

#include <algorithm>

namespace ss::app {

inline constexpr int kTicksPerSecond = 60;
inline constexpr float kTickSeconds = 1.0f / static_cast<float>(kTicksPerSecond);

class FixedStep {
public:
    // A display frame longer than this runs this many ticks at most; the rest is dropped,
    // so a hitch slows the game down instead of making it jump.
    static constexpr int kMaxTicksPerFrame = 6;

    // Adds one display frame's real seconds; returns the ticks to run now.
    int Advance(float realSeconds) {
        banked_ += static_cast<double>(std::max(realSeconds, 0.0f));
        int ticks = 0;
        while (banked_ >= kTick - kSlack && ticks < kMaxTicksPerFrame) {
            banked_ -= kTick;
            ++ticks;
        }
        if (ticks == kMaxTicksPerFrame) banked_ = std::min(banked_, kTick);
        banked_ = std::max(banked_, 0.0);
        return ticks;
    }
    // After a pause: the time spent paused is not owed to the game.
    void Reset() { banked_ = 0.0; }

private:
    static constexpr double kTick = 1.0 / kTicksPerSecond;
    // A vsync'd 60 Hz display reports frames a hair under 1/60 s; they still make a tick.
    static constexpr double kSlack = 1e-4;
    double banked_ = 0.0;
};

}  // namespace ss::app
