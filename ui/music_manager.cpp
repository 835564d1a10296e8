// The stored sound switch.
#include "ui/music_manager.h"

#include <memory>

#include "platform/settings.h"
#include "platform/world.h"

namespace ss {

// Keeps the sound switch in memory, filled from the stored settings on the first read and written
// back on each set. Without a settings service the switch starts on and lives only in memory.
MusicManager& MusicManager::Of(World& world) {
    if (MusicManager* manager = world.TryService<MusicManager>()) return *manager;
    return world.AddService(std::make_unique<MusicManager>(world));
}

bool MusicManager::MusicEnable() {
    if (!loaded_) {
        const Settings* settings = world_.TryService<Settings>();
        enabled_ = (settings != nullptr ? settings->GetInt(MusicEnableKey, 1) : 1) == 1;
        loaded_ = true;
    }
    return enabled_;
}

void MusicManager::MusicEnable(bool value) {
    enabled_ = value;
    // A set before the first read counts as loaded, so a later read cannot replace it with the
    // stored value.
    loaded_ = true;
    if (Settings* settings = world_.TryService<Settings>())
        settings->SetInt(MusicEnableKey, value ? 1 : 0);
    onSwitch_.Raise(value);
}

}  // namespace ss
