// A half-line in world space: what Camera::ScreenPointToRay gives for a screen point.
#pragma once

#include <glm/glm.hpp>

namespace ss {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length

    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace ss
