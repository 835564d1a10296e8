// Installers for the engine services: each creates its back end, registers it with the
// world under its platform interface and hooks it into its frame stage.
#pragma once

#include <string>

#include "platform/settings.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace ss {

// Tweens advance in the tween stage with the frame's scaled delta.
Tweens& InstallTweens(World& world);
// In memory, or a SQLite file "settings.db" in the data folder.
Settings& InstallSettings(World& world, const std::string& dataDir, bool inMemory);

}  // namespace ss
