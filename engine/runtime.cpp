// The list of services and engine component types. Each service adds its own line here.
#include "engine/runtime.h"

namespace ss {

void InstallServices(World& world, const RuntimeOptions& options) {
    world.random().Seed(options.seed);
}

std::unique_ptr<World> CreateRuntime(const RuntimeOptions& options) {
    auto world = std::make_unique<World>();
    InstallServices(*world, options);
    return world;
}

}  // namespace ss
