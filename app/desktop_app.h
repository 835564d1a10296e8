// The desktop front end: a portrait window that runs the world in fixed 1/60 s ticks paced
// by the real clock (app/fixed_step.h), draws it every frame and turns mouse, touch and
// keys into the game's input. With --replay or --autoplay those play instead of the mouse.
//
// Focus loss, minimising or the app going to the background pause the game (no frames
// are run, so routines and tweens wait) and it resumes where it was; F11 toggles
// fullscreen; the screen size the game sees is the drawable size in pixels.
#pragma once

#include <iosfwd>

#include "app/options.h"

namespace ss {

// Exit codes of the window mode besides 0; 1 and 2 stay the runner's and the options'.
constexpr int kDesktopNoDisplay = 3;
constexpr int kDesktopFailed = 4;

// Loads the options' scene and runs it in a window until it is closed (or --quit-after).
// Returns 0, 1 when the scene is refused (message on err), kDesktopNoDisplay with one
// line saying how to run headless, or kDesktopFailed when no GL 3.3 context can be had.
int RunDesktop(const app::Options& options, std::ostream& err);

// The one line printed when there is no display to open a window on.
const char* NoDisplayMessage();

}  // namespace ss
