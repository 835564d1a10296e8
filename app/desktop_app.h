// The desktop front end: a portrait window that runs the world on the real clock, draws it
// every frame and turns mouse, touch and keys into the game's input.
//
// Focus loss, minimising or the app going to the background pause the game (no frames
// are run, so routines and tweens wait) and it resumes where it was; F11 toggles
// fullscreen; the screen size the game sees is the drawable size in pixels.
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "platform/world.h"

namespace ss {

struct DesktopOptions {
    glm::ivec2 windowSize{540, 960};
    bool vsync = true;
    double quitAfterSeconds = -1.0;  // > 0: close by itself after this much real time
    double screenshotAt = -1.0;      // >= 0: capture the first frame at this game time
    std::string screenshotPath;
    bool reportFps = false;          // one line with frames per second when it closes
};

// Exit codes of RunDesktop.
constexpr int kDesktopOk = 0;
constexpr int kDesktopNoDisplay = 3;
constexpr int kDesktopFailed = 4;

int RunDesktop(World& world, const DesktopOptions& options);

// Reads a window-mode option at argv[i] (--window WxH, --no-vsync, --quit-after SECONDS,
// --fps) and moves i past its values. False when argv[i] is not one of them; a bad value
// leaves a message in error.
bool ParseDesktopOption(int argc, char** argv, int& i, DesktopOptions& options, std::string& error);

// The one line printed when there is no display to open a window on.
const char* NoDisplayMessage();

}  // namespace ss
