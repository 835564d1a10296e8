// The desktop loop: events, a frame of the world on the real clock, sound, drawing, captures.
#include "app/desktop_app.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <ostream>

#include "app/endless_run.h"
#include "app/fixed_step.h"
#include "app/focus_events.h"
#include "app/frame_clock.h"
#include "app/gl_window.h"
#include "app/headless_runner.h"
#include "app/play_session.h"
#include "app/scene_reload.h"
#include "app/sdl_audio.h"
#include "app/sdl_input.h"
#include "app/window_placement.h"
#include "app/world_view.h"
#include "platform/device.h"
#include "platform/render.h"
#include "platform/settings.h"

namespace ss {

namespace {

class DesktopLoop {
public:
    DesktopLoop(std::unique_ptr<World> world, const app::Options& options,
                const RuntimeOptions& runtime, app::PlaySession& session, app::EndlessRun* endless)
        : world_(std::move(world)),
          options_(options),
          watcher_(session.options(), runtime,
                   [&session](World& fresh) { session.Prepare(fresh); }),
          session_(session),
          endless_(endless) {}

    // The world shown last: the loaded one, or the latest that --watch loaded.
    World& world() { return *world_; }

    int Run(std::ostream& err) {
        GlWindowOptions windowOptions;
        windowOptions.size = {options_.windowWidth, options_.windowHeight};
        if (!options_.windowSizeGiven)
            windowOptions.placement = ReadWindowPlacement(world_->Service<Settings>());
        windowOptions.vsync = options_.vsync;
        std::string error;
        switch (window_.Open(windowOptions, error)) {
            case GlWindowResult::Ok:
                break;
            case GlWindowResult::NoDisplay:
                err << NoDisplayMessage() << "\n";
                return kDesktopNoDisplay;
            case GlWindowResult::Failed:
                err << "stacksquad: " << error << "\n";
                return kDesktopFailed;
        }
        if (!view_.Init(error)) {
            err << "stacksquad: renderer: " << error << "\n";
            return kDesktopFailed;
        }
        if (options_.watch && !watcher_.Start(error)) {
            err << "stacksquad: --watch: " << error << "\n";
            return kDesktopFailed;
        }
        Show();
        const auto started = FrameClock::Clock::now();
        clock_.Restart();
        while (running_) {
            PumpEvents();
            if (!running_) break;
            if (!paused_) RunFrame();
            const double elapsed =
                std::chrono::duration<double>(FrameClock::Clock::now() - started).count();
            if (options_.watch) Watch(elapsed, err);
            if (options_.quitAfter && elapsed >= *options_.quitAfter) running_ = false;
        }
        WriteWindowPlacement(world_->Service<Settings>(), window_.placement());
        if (options_.reportFps) {
            const double seconds =
                std::chrono::duration<double>(FrameClock::Clock::now() - started).count();
            std::printf("stacksquad: %d frames in %.2f s (%.1f frames per second) at %dx%d\n",
                        frames_, seconds, seconds > 0.0 ? frames_ / seconds : 0.0,
                        window_.drawableSize().x, window_.drawableSize().y);
        }
        return 0;
    }

private:
    // The world's captures and sound go through this window from now on.
    void Show() {
        view_.AttachCaptures(*world_);
        sound_.reset();
        if (Audio* audio = world_->TryService<Audio>())
            sound_ = std::make_unique<SdlAudioOutput>(*audio, world_->log());
    }

    // A saved file under the scene's folder: the scene again, or the running one kept with
    // the refusal on screen until a save loads.
    void Watch(double now, std::ostream& err) {
        std::unique_ptr<World> fresh = watcher_.Poll(*world_, now);
        if (fresh == nullptr) {
            if (watcher_.refusal() != view_.notice()) {
                view_.ShowNotice(watcher_.refusal());
                if (!watcher_.refusal().empty())
                    err << "stacksquad: reload refused: " << watcher_.refusal() << "\n";
            }
            return;
        }
        view_.ShowNotice({});
        input_.Release(world_->input());
        view_.DetachCaptures();
        sound_.reset();
        world_ = std::move(fresh);
        Show();
        clock_.Restart();  // the load is not a frame
        step_.Reset();
        err << "stacksquad: reloaded the scene\n";
    }

    // --endless: the won level's world gives way to the next generated one.
    void NextEndlessLevel() {
        std::string error;
        std::unique_ptr<World> next =
            endless_->LevelWorld([this](World& fresh) { session_.Prepare(fresh); }, error);
        if (next == nullptr) {
            std::cerr << "stacksquad: " << error << "\n";
            running_ = false;
            return;
        }
        input_.Release(world_->input());
        view_.DetachCaptures();
        sound_.reset();
        world_ = std::move(next);
        Show();
        clock_.Restart();  // the generation is not a frame
        step_.Reset();
    }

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
        switch (FocusChangeOf(e)) {
            case FocusChange::Pause:
                if (!paused_) Suspend();
                return;
            case FocusChange::Resume:
                if (paused_) {  // the paused time is not a frame
                    clock_.Restart();
                    step_.Reset();
                }
                paused_ = false;
                return;
            case FocusChange::None:
                break;
        }
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0)
            window_.ToggleFullscreen();
        // A replay or the bot plays; the window's own mouse and keys would change the game.
        if (session_.drivesPointer()) return;
        input_.Handle(e, window_.windowSize(), window_.drawableSize(), world_->input());
    }

    // The game hears of the focus loss in one more tick, so the player finds its pause
    // overlay on coming back; then no frames run until the focus returns.
    void Suspend() {
        input_.Release(world_->input());
        // A replay or the bot plays on its own input; the player's focus is not theirs.
        if (!session_.drivesPointer()) world_->input().QueueFocusLost();
        RunFrame(1);
        paused_ = true;
    }

    // Whole fixed ticks (app/fixed_step.h): the display's rate never reaches the game.
    void RunFrame() { RunFrame(step_.Advance(clock_.Next())); }

    void RunFrame(int ticks) {
        // The game's screen is the drawable: sharp on high-DPI screens, UI in proportion.
        const glm::ivec2 size = window_.drawableSize();
        if (!session_.replaying()) world_->Service<Graphics>().screenSize(size);
        const Device& device = world_->Service<Device>();
        for (; ticks > 0; --ticks) {
            session_.Tick(*world_);
            if (session_.finished(*world_) || device.quitRequested()) {
                running_ = false;
                break;
            }
            if (endless_ != nullptr && endless_->NextLevelDue(*world_)) {
                NextEndlessLevel();
                return;
            }
        }
        if (sound_ != nullptr) sound_->Pump();
        view_.Draw(*world_, size);
        if (options_.screenshotAt && !screenshotTaken_ &&
            world_->time().unscaledTime() >= *options_.screenshotAt - 1e-9) {
            screenshotTaken_ = true;
            view_.WriteFramebuffer(options_.screenshotPath, size, world_->log());
        }
        window_.Swap();
        ++frames_;
    }

    std::unique_ptr<World> world_;
    const app::Options& options_;
    app::SceneWatcher watcher_;
    GlWindow window_;
    WorldView view_;
    SdlInputMapper input_;
    std::unique_ptr<SdlAudioOutput> sound_;
    FrameClock clock_;
    app::FixedStep step_;
    app::PlaySession& session_;
    app::EndlessRun* endless_;  // null unless --endless
    bool running_ = true;
    bool paused_ = false;
    bool screenshotTaken_ = false;
    int frames_ = 0;
};

}  // namespace

const char* NoDisplayMessage() {
    return "stacksquad: no display to open a window on; run without one with: stacksquad "
           "--headless "
           "(add --seconds N, --screenshot TIME PATH)";
}

int RunDesktop(const app::Options& options, std::ostream& err) {
    // Settings go to the player's data folder unless a folder is named.
    RuntimeOptions runtime;
    runtime.dataDir = options.dataDir;
    runtime.seed = options.seed;
    runtime.screenSize = {options.windowWidth, options.windowHeight};
    std::string error;
    std::unique_ptr<app::PlaySession> session = app::PlaySession::Create(options, runtime, error);
    if (session == nullptr) {
        err << "stacksquad: " << error << "\n";
        return 1;
    }
    const auto prepare = [&](World& fresh) { session->Prepare(fresh); };
    std::unique_ptr<app::EndlessRun> endless;
    if (options.endless) endless = app::EndlessRun::Create(options, runtime, error);
    std::unique_ptr<World> world;
    if (!options.endless) {
        world = app::LoadSceneWorld(session->options(), runtime, error, prepare);
    } else if (endless != nullptr) {
        world = endless->LevelWorld(prepare, error);
    }
    if (world == nullptr) {
        err << "stacksquad: " << error << "\n";
        return 1;
    }
    DesktopLoop loop(std::move(world), options, runtime, *session, endless.get());
    const int result = loop.Run(err);
    if (result != 0) return result;
    return session->Finish(loop.world(), std::cout, err);
}

}  // namespace ss
