// Builds a world with every engine service installed: the one place that wires the
// back ends together, used by the front ends, the headless runner, tests and benchmarks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/world.h"

namespace ss {

struct RuntimeOptions {
    std::string dataDir;            // empty: the platform's default data folder
    bool inMemorySettings = false;  // tests: nothing touches the disk (settings, analytics)
    std::string deviceModel;        // empty: $SS_DEVICE_MODEL, else the desktop's own name
    uint64_t seed = 0x5EED;
    glm::ivec2 screenSize{1080, 1920};
};

// Installs every service into the world and registers every engine component type.
void InstallServices(World& world, const RuntimeOptions& options);
std::unique_ptr<World> CreateRuntime(const RuntimeOptions& options);

// The stored settings' file a runtime with these options keeps on disk.
std::string SettingsFilePath(const RuntimeOptions& options);

}  // namespace ss
