// Installs the graphics and UI services and registers their component types by name.
// Renderers, cameras and UI components reach these services when enabled, so a world
// that holds them installs the services first (the runtime does; a bare test world calls
// these).
#pragma once

#include <glm/vec2.hpp>

#include "platform/render.h"
#include "platform/ui.h"

namespace ss {

class World;

Graphics& InstallGraphics(World& world, glm::ivec2 screenSize);
// The UI lays out against the screen: graphics first.
UiSystem& InstallUi(World& world);
// Both services and every render, animation, world-text and UI component type.
void InstallRenderAndUi(World& world, glm::ivec2 screenSize);

}  // namespace ss
