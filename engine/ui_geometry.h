// Where a UI rectangle lies on the screen, shared by the hit test and the slider drag.
#pragma once

#include <glm/glm.hpp>

namespace ss {

class Canvas;

// The four world corners (bottom-left, top-left, top-right, bottom-right) of a rectangle
// drawn on the root canvas, as screen pixels. False when its camera is missing or the
// rectangle reaches behind the camera.
bool ScreenCorners(const glm::vec3 (&world)[4], const Canvas& root, glm::vec2 (&screen)[4]);

// Inclusive of the edges; false for a rectangle without area.
bool QuadContains(const glm::vec2 (&quad)[4], glm::vec2 point);

}  // namespace ss
