// What the game adds to a runtime before its files load: the game's component types under
// the names the files use, and the checks a scene must pass. Engine component types are
// registered by the runtime itself (engine/runtime.cpp); each game folder adds its own
// types here, one line per type, as it builds them.
#pragma once

#include <vector>

#include "content/scene_loader.h"

namespace ss::content {

void RegisterGameComponents(World& world);
std::vector<LoadCheck> GameLoadChecks();

}  // namespace ss::content
