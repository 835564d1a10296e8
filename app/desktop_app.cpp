// The desktop loop: events, a frame of the world on the real clock, drawing, captures.
#include "app/desktop_app.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/frame_clock.h"
#include "app/gl_window.h"
#include "app/sdl_input.h"
#include "app/world_view.h"

namespace ss {

namespace {

enum class Focus { Keep, Pause, Resume };

Focus FocusChange(const SDL_Event& e) {
    if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERBACKGROUND) return Focus::Pause;
    if (e.type == SDL_APP_DIDENTERFOREGROUND) return Focus::Resume;
    if (e.type != SDL_WINDOWEVENT) return Focus::Keep;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: return Focus::Pause;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: return Focus::Resume;
        default: return Focus::Keep;
    }
}

class DesktopLoop {
public:
    DesktopLoop(World& world, const DesktopOptions& options) : world_(world), options_(options) {}

    int Run() {
        GlWindowOptions windowOptions;
        windowOptions.size = options_.windowSize;
        windowOptions.vsync = options_.vsync;
        std::string error;
        switch (window_.Open(windowOptions, error)) {
            case GlWindowResult::Ok: break;
            case GlWindowResult::NoDisplay: std::fprintf(stderr, "%s\n", NoDisplayMessage()); return kDesktopNoDisplay;
            case GlWindowResult::Failed: std::fprintf(stderr, "stacksquad: %s\n", error.c_str()); return kDesktopFailed;
        }
        if (!view_.Init(error)) {
            std::fprintf(stderr, "stacksquad: renderer: %s\n", error.c_str());
            return kDesktopFailed;
        }
        const auto started = FrameClock::Clock::now();
        clock_.Restart();
        while (running_) {
            PumpEvents();
            if (!running_) break;
            if (!paused_) RunFrame();
            const double elapsed = std::chrono::duration<double>(FrameClock::Clock::now() - started).count();
            if (options_.quitAfterSeconds > 0.0 && elapsed >= options_.quitAfterSeconds) running_ = false;
        }
        if (options_.reportFps) {
            const double seconds = std::chrono::duration<double>(FrameClock::Clock::now() - started).count();
            std::printf("stacksquad: %d frames in %.2f s (%.1f frames per second) at %dx%d\n", frames_, seconds,
                        seconds > 0.0 ? frames_ / seconds : 0.0, window_.drawableSize().x, window_.drawableSize().y);
        }
        return kDesktopOk;
    }

private:
    void PumpEvents() {
        SDL_Event e;
        // While paused, sleep in the event wait instead of spinning.
        bool have = paused_ ? SDL_WaitEventTimeout(&e, 100) != 0 : SDL_PollEvent(&e) != 0;
        while (have) {
            Handle(e);
            have = SDL_PollEvent(&e) != 0;
        }
    }

    void Handle(const SDL_Event& e) {
        if (e.type == SDL_QUIT) {
            running_ = false;
            return;
        }
        switch (FocusChange(e)) {
            case Focus::Pause:
                if (!paused_) input_.Release(world_.input());
                paused_ = true;
                return;
            case Focus::Resume:
                if (paused_) clock_.Restart();  // the paused time is not a frame
                paused_ = false;
                return;
            case Focus::Keep: break;
        }
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0) window_.ToggleFullscreen();
        input_.Handle(e, window_.windowSize(), window_.drawableSize(), world_.input());
    }

    void RunFrame() {
        const glm::ivec2 size = window_.drawableSize();
        world_.Tick(clock_.Next());
        if (options_.screenshotAt >= 0.0 && !screenshotTaken_ && world_.time().time() >= options_.screenshotAt) {
            view_.captures().Request(options_.screenshotPath);
            screenshotTaken_ = true;
        }
        view_.DrawFrame(world_, size);
        window_.Swap();
        ++frames_;
    }

    World& world_;
    const DesktopOptions& options_;
    GlWindow window_;
    WorldView view_;
    SdlInputMapper input_;
    FrameClock clock_;
    bool running_ = true;
    bool paused_ = false;
    bool screenshotTaken_ = false;
    int frames_ = 0;
};

}  // namespace

const char* NoDisplayMessage() {
    return "stacksquad: no display to open a window on; run without one with: stacksquad --headless "
           "(add --seconds N, --screenshot TIME PATH)";
}

bool ParseDesktopOption(int argc, char** argv, int& i, DesktopOptions& options, std::string& error) {
    const std::string_view arg = argv[i];
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--no-vsync") {
        options.vsync = false;
    } else if (arg == "--fps") {
        options.reportFps = true;
    } else if (arg == "--window") {
        const char* text = value();
        int w = 0, h = 0;
        if (text == nullptr || std::sscanf(text, "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
            error = "--window wants WIDTHxHEIGHT, each 64..8192 (for example 540x960)";
        }
        options.windowSize = {w, h};
    } else if (arg == "--quit-after") {
        const char* text = value();
        char* end = nullptr;
        const double seconds = text != nullptr ? std::strtod(text, &end) : 0.0;
        if (text == nullptr || end == text || *end != '\0' || !(seconds > 0.0)) {
            error = "--quit-after wants a number of seconds above 0";
        }
        options.quitAfterSeconds = seconds;
    } else {
        return false;
    }
    return true;
}

int RunDesktop(World& world, const DesktopOptions& options) {
    DesktopLoop loop(world, options);
    return loop.Run();
}

}  // namespace ss
