// What the game adds to a runtime before its files load: the game's component types under
// the names the files use, the operations scene bindings may call, and the checks a scene
// must pass. Engine component types are registered by the runtime itself
// (engine/runtime.cpp); the game's own are listed in level/register_game_components.cpp,
// one line per type.
#pragma once

#include <vector>

#include "content/scene_loader.h"

namespace ss::content {

// The game's component types (level/register_game_components.h) and its scene actions.
void RegisterGameTypesAndActions(World& world);
std::vector<LoadCheck> GameLoadChecks();

}  // namespace ss::content
