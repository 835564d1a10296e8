// Flattens what a world shows (the main camera, mesh renderers with their materials,
// trails, world-space texts and the UI canvases in sorting order) into a DrawList.
#pragma once

#include <glm/vec2.hpp>

#include "app/draw_list.h"
#include "platform/world.h"

namespace ss {

void GatherScene(World& world, glm::ivec2 screenSize, DrawList& list);

}  // namespace ss
