// The service installers (see engine/services.h).
#include "engine/services.h"

#include "engine/settings_store.h"

namespace ss {

Tweens& InstallTweens(World& world) {
    Tweens& tweens = world.AddService(std::make_unique<Tweens>(world));
    world.AddStageHook(FrameStage::Tweens, [&tweens] { tweens.Advance(); });
    return tweens;
}

Settings& InstallSettings(World& world, const std::string& dataDir, bool inMemory) {
    if (inMemory) return world.AddService<Settings>(std::make_unique<MemorySettings>());
    return world.AddService(OpenSqliteSettings(dataDir + "/settings.db", world.log()));
}

}  // namespace ss
