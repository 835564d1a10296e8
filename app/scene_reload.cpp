// Reloading the scene for --watch, and keeping the camera's place across it.
#include "app/scene_reload.h"

#include <filesystem>
#include <utility>

#include "content/state_dump.h"
#include "platform/render.h"

namespace ss::app {

namespace {

Camera* SeenCamera(const World& world) {
    const auto cameras = world.Service<Graphics>().cameras();
    // Cameras draw in ascending depth, each over the whole screen: the last one is seen.
    return cameras.empty() ? nullptr : cameras.back();
}

}  // namespace

SceneReload ReloadScene(const Options& options, const RuntimeOptions& runtime,
                        const PrepareWorld& prepare) {
    SceneReload reload;
    reload.world = LoadSceneWorld(options, runtime, reload.error, prepare);
    return reload;
}

// Only the position is carried over; the fresh camera keeps the rotation it was loaded with.
void KeepCamera(const World& running, World& fresh) {
    const Camera* was = SeenCamera(running);
    const Camera* seen = SeenCamera(fresh);
    if (was == nullptr || seen == nullptr) return;
    if (content::PathOf(was->gameObject()) != content::PathOf(seen->gameObject())) return;
    Transform& carrier = seen->transform().root();
    // The root is shifted by the gap between the two cameras, which carries its children along and
    // keeps their layout. With the fresh root at (0, 0, 0), its camera at (0, 10, -8) and the
    // running camera at (3, 10, 20), the root goes to (3, 0, 28).
    carrier.position(carrier.position() + was->transform().position() -
                     seen->transform().position());
}

// The options are held by reference and must outlive the watcher; the runtime options and the
// prepare callback are its own.
SceneWatcher::SceneWatcher(const Options& options, const RuntimeOptions& runtime,
                           PrepareWorld prepare)
    : options_(options), runtime_(runtime), prepare_(std::move(prepare)) {}

bool SceneWatcher::Start(std::string& error) {
    const std::filesystem::path scene =
        options_.scenePath.empty() ? FindDefaultScene() : options_.scenePath;
    // A bare file name has an empty parent path, which cannot be watched, so the current directory
    // stands in.
    const std::filesystem::path folder = scene.parent_path().empty() ? "." : scene.parent_path();
    return watch_.Start(folder, error);
}

std::unique_ptr<World> SceneWatcher::Poll(const World& running, double now) {
    // Each change restarts the wait: changes seen at 10.0 and 10.1 load at the first poll from
    // 10.35 on.
    if (watch_.Changed()) lastChange_ = now;
    if (lastChange_ < 0.0 || now - lastChange_ < kSettleSeconds) return nullptr;
    // Cleared before loading, so refused files are not loaded again every frame but wait for the
    // next change.
    lastChange_ = -1.0;
    SceneReload reload = ReloadScene(options_, runtime_, prepare_);
    if (reload.world == nullptr) {
        refusal_ = std::move(reload.error);
        return nullptr;
    }
    refusal_.clear();
    KeepCamera(running, *reload.world);
    // The world is a member of a local, which a plain return would try to copy, so it has to be
    // moved out.
    return std::move(reload.world);
}

}  // namespace ss::app
