// Registers every game component type by name, so scene, template and map files can name
// them. Each game class adds its own line in register_game_components.cpp.
#pragma once

namespace ss {

class ComponentTypes;
class World;

void RegisterGameComponents(ComponentTypes& types);
// Names the game's operations that scene bindings (buttons, sliders) may call, one line
// each, as "Class.Method".
void RegisterGameActions(World& world);

}  // namespace ss
