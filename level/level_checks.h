// Load-time checks of the level maps, run on the built, still sleeping scene: the content
// loader refuses a scene that fails them, with the returned message.
#pragma once

#include <string>

#include "platform/world.h"

namespace ss {

// Every LevelManager needs at least two maps (levels cycle through all but the last), no
// empty entry, and in each map one object tagged "WinCam" and one tagged "EndPoint".
// Empty when the scene passes.
std::string CheckLevelMaps(World& world);

}  // namespace ss
