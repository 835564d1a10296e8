// SDL2 video start-up, the GL context request and the no-display check.
#include "app/gl_window.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/gl_api.h"

namespace ss {

namespace {

bool IsHeadlessDriver(const char* name) {
    return name != nullptr &&
           (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// On Linux a window needs an X11 or Wayland display named in the environment; asking SDL
// without one only makes its back ends print their own complaints first.
bool NoDisplayNamed() {
#if defined(__linux__)
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER");
#else
    return false;
#endif
}

// A display that is named but refuses the connection may be starting, or resetting after
// its last client left (an X server does, unless told not to); waiting a little for it
// beats telling the player there is no display.
bool ConnectToDisplay(float waitSeconds, std::string& error) {
    const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(waitSeconds * 1000.0f);
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* x11Display = std::getenv("DISPLAY");
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    // After a first full attempt, retry only the display that is named: every attempt of
    // the other back ends would print its own complaint.
    const bool retryX11Only = (asked == nullptr || *asked == '\0') && x11Display != nullptr &&
                              *x11Display != '\0' &&
                              (waylandDisplay == nullptr || *waylandDisplay == '\0');
    for (bool first = true;; first = false) {
        if (!first && retryX11Only) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            if (!IsHeadlessDriver(SDL_GetCurrentVideoDriver()) || IsHeadlessDriver(asked))
                return true;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            error = "no display";
        } else {
            error = SDL_GetError();
        }
        if (SDL_GetTicks64() >= deadline) return false;
        SDL_Delay(50);
    }
}

std::vector<DisplayArea> Displays() {
    std::vector<DisplayArea> displays;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            displays.push_back({{r.x, r.y}, {r.w, r.h}});
    }
    return displays;
}

}  // namespace

GlWindowResult GlWindow::StartOffscreenVideo(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return GlWindowResult::Failed;
    }
    sdlStarted_ = true;
    return GlWindowResult::Ok;
}

GlWindowResult GlWindow::StartDisplayVideo(const GlWindowOptions& options, std::string& error) {
    if (!ConnectToDisplay(options.displayWaitSeconds, error)) return GlWindowResult::NoDisplay;
    sdlStarted_ = true;
    return GlWindowResult::Ok;
}

GlWindow::~GlWindow() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

GlWindowResult GlWindow::Open(const GlWindowOptions& options, std::string& error) {
    if (!options.offscreen && NoDisplayNamed()) {
        error = "no display";
        return GlWindowResult::NoDisplay;
    }
    if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // A touch is the primary pointer by itself; SDL's copies as mouse events would double it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // A phone's back key pauses the game (it arrives as a key) instead of closing the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    const GlWindowResult started =
        options.offscreen ? StartOffscreenVideo(error) : StartDisplayVideo(options, error);
    if (started != GlWindowResult::Ok) return started;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!options.offscreen) flags |= SDL_WINDOW_RESIZABLE;
    windowed_ = {options.size, std::nullopt, false};
    if (options.placement && !options.offscreen)
        windowed_ = FitToDisplays(*options.placement, Displays());
    const int x = windowed_.position ? windowed_.position->x : SDL_WINDOWPOS_CENTERED;
    const int y = windowed_.position ? windowed_.position->y : SDL_WINDOWPOS_CENTERED;
    // The window and its context are where an X server refuses GL (creating the window
    // already makes a first context, to learn the GL extensions). After a refusal the trap
    // stays until the window is taken down, which may draw more errors.
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) startupErrors_.emplace();
    const auto refused = [this]() -> std::string {
        return startupErrors_ ? startupErrors_->Check(window_) : std::string();
    };
    window_ =
        SDL_CreateWindow(options.title.c_str(), x, y, windowed_.size.x, windowed_.size.y, flags);
    if (window_ == nullptr) {
        const std::string x11 = refused();
        error = "cannot open a window: " +
                (x11.empty() ? std::string(SDL_GetError()) : "the X server refused it: " + x11);
        return GlWindowResult::Failed;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ != nullptr) SDL_GL_MakeCurrent(window_, context_);
    const std::string x11 = refused();
    if (context_ == nullptr || !x11.empty()) {
        error = "no OpenGL 3.3 core context: " +
                (x11.empty() ? std::string(SDL_GetError()) : "the X server refused it: " + x11);
        return GlWindowResult::Failed;
    }
    startupErrors_.reset();
    // Adaptive vsync where offered, plain vsync otherwise; offscreen has nothing to wait on.
    if (!options.offscreen && options.vsync && SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    if (options.offscreen || !options.vsync) SDL_GL_SetSwapInterval(0);
    if (windowed_.fullscreen) {
        windowed_.fullscreen = false;
        ToggleFullscreen();
    }
    return GlWindowResult::Ok;
}

glm::ivec2 GlWindow::drawableSize() const {
    int w = 0, h = 0;
    if (window_ != nullptr) SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 GlWindow::windowSize() const {
    int w = 0, h = 0;
    if (window_ != nullptr) SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

WindowPlacement GlWindow::WindowedPlacement() const {
    WindowPlacement placement;
    placement.size = windowSize();
    glm::ivec2 at{0};
    SDL_GetWindowPosition(window_, &at.x, &at.y);
    placement.position = at;
    return placement;
}

WindowPlacement GlWindow::placement() const {
    if (window_ == nullptr) return windowed_;
    WindowPlacement placement = fullscreen_ ? windowed_ : WindowedPlacement();
    placement.fullscreen = fullscreen_;
    return placement;
}

void GlWindow::ToggleFullscreen() {
    if (window_ == nullptr) return;
    if (!fullscreen_) windowed_ = WindowedPlacement();
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace ss
