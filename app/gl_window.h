// An SDL2 window (or an offscreen surface) with an OpenGL 3.3 core context.
//
// Window mode wants a real display: when SDL can only offer its offscreen or dummy driver
// and nobody asked for one through SDL_VIDEODRIVER, Open reports NoDisplay so the caller
// can say how to run headless instead. A named display that refuses the connection is
// retried for a few seconds first (it may be starting or resetting). Offscreen mode always uses
// SDL's offscreen driver (EGL with Mesa's software renderer here) and needs no display at all.
#pragma once

#include <optional>
#include <string>

#include <SDL2/SDL.h>
#include <glm/vec2.hpp>

#include "app/window_placement.h"
#include "app/x11_error_trap.h"

namespace ss {

struct GlWindowOptions {
    glm::ivec2 size{540, 960};  // window points; the drawable may be larger on high DPI
    // A window to put back where it was (fitted to the displays present); it overrides size.
    std::optional<WindowPlacement> placement;
    bool offscreen = false;
    bool vsync = true;
    std::string title = "Stack Squad";
    // How long a named display that refuses connections is retried before NoDisplay.
    float displayWaitSeconds = 3.0f;
};

enum class GlWindowResult { Ok, NoDisplay, Failed };

class GlWindow {
public:
    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    GlWindowResult Open(const GlWindowOptions& options, std::string& error);
    // Pixels of the GL framebuffer: what the renderer fills and the game calls the screen.
    glm::ivec2 drawableSize() const;
    // The window's size in SDL's window units, which mouse events use.
    glm::ivec2 windowSize() const;
    void Swap() const { SDL_GL_SwapWindow(window_); }
    void ToggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    // Where the window is now, with its windowed size and position while fullscreen.
    WindowPlacement placement() const;
    Uint32 windowId() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }
    const char* driver() const { return SDL_GetCurrentVideoDriver(); }

private:
    GlWindowResult StartOffscreenVideo(std::string& error);
    GlWindowResult StartDisplayVideo(const GlWindowOptions& options, std::string& error);
    WindowPlacement WindowedPlacement() const;

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool sdlStarted_ = false;
    // From the window's creation until it has a working context (or is taken down).
    std::optional<X11ErrorTrap> startupErrors_;
    bool fullscreen_ = false;
    WindowPlacement windowed_;  // kept while fullscreen
};

}  // namespace ss
