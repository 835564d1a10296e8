// The game's component types and scene checks, one line each.
#include "content/game_content.h"

namespace ss::content {

void RegisterGameComponents(World& world) {
    [[maybe_unused]] ComponentTypes& types = world.componentTypes();
    // types.Register<LevelManager>("LevelManager");  -- one line per game component type
}

std::vector<LoadCheck> GameLoadChecks() { return {}; }

}  // namespace ss::content
