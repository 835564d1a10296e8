// The game's component types and scene checks, one line each.
#include "content/game_content.h"

#include "level/level_checks.h"
#include "level/register_game_components.h"

namespace ss::content {

void RegisterGameTypesAndActions(World& world) {
    // The game folders list their types in one place, shared with tests and benchmarks.
    ss::RegisterGameComponents(world.componentTypes());
    ss::RegisterGameActions(world);
}

std::vector<LoadCheck> GameLoadChecks() {
    return {[](World& world) {
        MapProblem problem = CheckLevelMaps(world);
        return LoadRefusal{std::move(problem.what), problem.object};
    }};
}

}  // namespace ss::content
