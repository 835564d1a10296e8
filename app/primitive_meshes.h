// The built-in shapes every renderer can name, as CPU-side triangle lists. Sizes follow the
// usual engine primitives so designer scales mean the same thing: cube 1 m, sphere 1 m
// across, capsule and cylinder 2 m tall and 1 m across, plane 10 x 10 m facing up, quad
// 1 x 1 m facing -Z (toward a camera that looks along +Z).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace ss {

enum class PrimitiveShape { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Count };

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangles; outward faces wind clockwise on screen
};

MeshData BuildPrimitive(PrimitiveShape shape);
// "Cube", "Sphere", ... (case-sensitive); Cube for an unknown name, so a typo still shows.
PrimitiveShape PrimitiveFromName(std::string_view name, bool* known = nullptr);

}  // namespace ss
