// Installers for the engine services: each creates its back end, registers it with the
// world under its platform interface and hooks it into its frame stage.
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/haptics.h"
#include "platform/settings.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace ss {

// Tweens advance in the tween stage on the scaled game clock.
Tweens& InstallTweens(World& world);
// In memory, or a SQLite file "settings.db" in the data folder.
Settings& InstallSettings(World& world, const std::string& dataDir, bool inMemory);
// The model is `model` when given, else $SS_DEVICE_MODEL, else the desktop's own name.
Device& InstallDevice(World& world, const std::string& model, const std::string& dataDir,
                      glm::ivec2 screenSize);
Files& InstallFiles(World& world);
// In memory, or JSON lines in the data folder (messages logged at the end of each frame).
Analytics& InstallAnalytics(World& world, const std::string& dataDir, bool inMemory);
// The desktop back end: records and logs.
Haptics& InstallHaptics(World& world);
// The mixer, silent until a front end attaches an output: the end of frame runs it on for
// the frame's unscaled time while nothing pulls the mix.
Audio& InstallAudio(World& world);

}  // namespace ss
