// Installs the graphics and UI services and registers their component types by name.
#pragma once

#include <glm/vec2.hpp>

namespace ss {

class World;

void InstallRenderAndUi(World& world, glm::ivec2 screenSize);

}  // namespace ss
