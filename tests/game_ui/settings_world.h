// A world with every engine service, as the game runs, for the settings-menu, vibration,
// screenshot and sound tests: stored settings in memory (or on disk in `dataDir`, which is
// also the device's data path), the desktop haptics that record what would have played,
// and a chosen device model. A plain object, so a table of cases can launch one world per
// case.
#pragma once

#include <string>

#include "engine/desktop_haptics.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "platform/haptics.h"
#include "platform/settings.h"
#include "world_fixture.h"

namespace ss::test {

class GameWorld {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit GameWorld(std::string model = "iPhone10,3", std::string dataDir = {},
                       bool settingsOnDisk = false)
        : logs(world.log()) {
        RuntimeOptions options;
        options.deviceModel = std::move(model);
        options.inMemorySettings = !settingsOnDisk;
        options.dataDir = std::move(dataDir);
        InstallServices(world, options);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) FrameDriver::Tick(world, kFrame);
    }
    void StepSeconds(double seconds) {
        const double end = world.time().time() + seconds - 1e-9;
        while (world.time().time() < end) FrameDriver::Tick(world, kFrame);
    }
    Settings& settings() { return world.Service<Settings>(); }
    const DesktopHaptics& haptics() {
        return dynamic_cast<const DesktopHaptics&>(world.Service<Haptics>());
    }
    int transientHaptics(HapticType type) {
        int n = 0;
        for (const HapticRecord& r : haptics().records()) {
            n += r.kind == HapticRecord::Kind::Transient && r.type == type ? 1 : 0;
        }
        return n;
    }

    World world;
    LogRecorder logs;
};

}  // namespace ss::test
