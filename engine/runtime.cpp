// The list of services and engine component types. Each service adds its own line here.
#include "engine/runtime.h"

#include "engine/bullet_physics.h"
#include "engine/data_dir.h"
#include "engine/render_install.h"
#include "engine/services.h"

namespace ss {

// Seeds the world's random source and installs the services in a fixed order, with CreateRuntime
// doing so for a fresh world. The data folder is resolved once and shared by settings, device and
// analytics, and inMemorySettings switches both settings and analytics off the disk.
void InstallServices(World& world, const RuntimeOptions& options) {
    world.random().Seed(options.seed);
    const std::string dataDir = ResolveDataDir(options.dataDir);
    InstallPhysics(world);
    RegisterPhysicsTypes(world.componentTypes());
    InstallTweens(world);
    InstallSettings(world, dataDir, options.inMemorySettings);
    InstallDevice(world, options.deviceModel, dataDir, options.screenSize);
    InstallFiles(world);
    InstallAnalytics(world, dataDir, options.inMemorySettings);
    InstallHaptics(world);
    InstallAudio(world);
    InstallRenderAndUi(world, options.screenSize);
}

// Has to join folder and file name just as InstallSettings does, or callers would look at a
// different file from the one the world opens.
std::string SettingsFilePath(const RuntimeOptions& options) {
    return ResolveDataDir(options.dataDir) + "/" + kSettingsFileName;
}

std::unique_ptr<World> CreateRuntime(const RuntimeOptions& options) {
    auto world = std::make_unique<World>();
    InstallServices(*world, options);
    return world;
}

}  // namespace ss
