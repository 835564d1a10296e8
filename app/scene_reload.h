// --watch: the scene built again from its files into a fresh runtime beside the running
// one, so a refused file leaves the running scene as it was, and the new scene's camera put
// where the running one's stands.
#pragma once

#include <memory>
#include <string>

#include "app/headless_runner.h"
#include "app/options.h"
#include "app/scene_watch.h"
#include "engine/runtime.h"

namespace ss::app {

struct SceneReload {
    std::unique_ptr<World> world;  // null when the files were refused
    std::string error;             // then the loader's one-line message
};

// Loads the options' scene again. The running world is not touched.
SceneReload ReloadScene(const Options& options, const RuntimeOptions& runtime,
                        const PrepareWorld& prepare = nullptr);

// When the camera seen in `fresh` is the object of the same path as the one seen in
// `running`, moves the root object that carries it so that it stands where the running
// one stands (the squad carries the game's camera: the squad moves with it). A scene that
// shows another camera (a win camera) is left as loaded.
void KeepCamera(const World& running, World& fresh);

// The whole of --watch for a front end: the scene's folder watched, saves left to settle,
// the scene loaded again, and either a new world with the camera kept or the refusal's
// message, which stays until a load succeeds.
class SceneWatcher {
public:
    // Saves closer together than this are one change: editors write a file in steps.
    static constexpr double kSettleSeconds = 0.25;

    SceneWatcher(const Options& options, const RuntimeOptions& runtime,
                 PrepareWorld prepare = nullptr);
    // Watches the folder of the options' scene; false, with a message, when it cannot.
    bool Start(std::string& error);
    // Once a frame, with the running world and a clock in seconds: the reloaded world,
    // camera kept, once the saves have settled and the files load; otherwise null (and,
    // after a refused load, refusal() says why).
    std::unique_ptr<World> Poll(const World& running, double now);
    const std::string& refusal() const { return refusal_; }

private:
    const Options& options_;
    RuntimeOptions runtime_;
    PrepareWorld prepare_;
    SceneFolderWatch watch_;
    double lastChange_ = -1.0;  // below 0: nothing waiting
    std::string refusal_;
};

}  // namespace ss::app
