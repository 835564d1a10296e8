// Registers every game component type by name, so scene, template and map files can name
// them. Each game class adds its own line in register_game_components.cpp.
#pragma once

namespace ss {

class ComponentTypes;

void RegisterGameComponents(ComponentTypes& types);

}  // namespace ss
