// Builds the primitive shapes. Every generator only lays out points and normals; one pass
// at the end turns each triangle to face along its normals, so winding is never hand-tuned.
#include "app/primitive_meshes.h"

#include <array>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace ss {

namespace {

constexpr int kSlices = 24;
constexpr int kStacks = 16;  // even, so a capsule can split at the equator ring

// Indices are 16-bit, so a mesh can hold at most 65536 vertices. The capsule, the largest shape
// here, has 18 rings of 25, or 450.
uint16_t Add(MeshData& mesh, glm::vec3 position, glm::vec3 normal) {
    mesh.vertices.push_back({position, normal});
    return static_cast<uint16_t>(mesh.vertices.size() - 1);
}

// The corners must go round the edge in order, in either direction, since the two triangles share
// the diagonal from a to c. OrientOutward settles the winding later.
void Quad(MeshData& mesh, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

// The outward (geometric) normal of each face points the way its vertex normals do.
void OrientOutward(MeshData& mesh) {
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        // A negative dot product means the face points against its vertex normals, and swapping
        // two indices reverses it. Zero-area triangles, as at a sphere's top pole, give 0 and stay
        // as they are.
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f) {
            std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
        }
    }
}

// Each face gets its own four vertices, 24 in all, because a corner shared between faces could
// carry only one normal and the edges would shade as if rounded.
void BuildCube(MeshData& mesh) {
    const std::array<glm::vec3, 6> normals{
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
    for (const glm::vec3 n : normals) {
        // Two axes spanning the face.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // For n = (1, 0, 0), u is (0, 1, 0) and v becomes (0, 0, 1), so corner a lies at (0.5,
        // -0.5, -0.5).
        const glm::vec3 v = glm::cross(n, u);
        const glm::vec3 c = n * 0.5f;
        const uint16_t a = Add(mesh, c - u * 0.5f - v * 0.5f, n);
        const uint16_t b = Add(mesh, c + u * 0.5f - v * 0.5f, n);
        const uint16_t d = Add(mesh, c + u * 0.5f + v * 0.5f, n);
        const uint16_t e = Add(mesh, c - u * 0.5f + v * 0.5f, n);
        Quad(mesh, a, b, d, e);
    }
}

// A UV sphere of radius 0.5 whose upper and lower halves sit halfHeight above and below
// the centre: halfHeight 0 is the sphere, 0.5 the capsule.
void BuildRoundBody(MeshData& mesh, float halfHeight) {
    const float pi = std::numbers::pi_v<float>;
    std::vector<int> rings;  // stack index per ring; the equator appears twice when split
    for (int s = 0; s <= kStacks; ++s) {
        rings.push_back(s);
        // The capsule gets 18 rings against the sphere's 17. The two equator rings end up at
        // different heights, and the quads between them form the straight wall.
        if (halfHeight > 0.0f && s == kStacks / 2) rings.push_back(s);
    }
    // The extra column repeats the first one's place at the full turn, so quads can use column c +
    // 1 without wrapping round.
    const int columns = kSlices + 1;
    for (size_t r = 0; r < rings.size(); ++r) {
        const float theta = pi * static_cast<float>(rings[r]) / kStacks;
        // In a capsule, rings 0 to 8 move up by halfHeight and rings 9 to 17 down. With 0.5 the
        // poles land at y = 1 and y = -1.
        const bool upper = halfHeight > 0.0f ? r <= static_cast<size_t>(kStacks / 2) : true;
        const float offset = upper ? halfHeight : -halfHeight;
        for (int c = 0; c < columns; ++c) {
            const float phi = 2.0f * pi * static_cast<float>(c) / kSlices;
            const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                              std::sin(theta) * std::sin(phi));
            Add(mesh, n * 0.5f + glm::vec3(0, offset, 0), n);
        }
    }
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        for (int c = 0; c < kSlices; ++c) {
            const auto at = [&](size_t ring, int col) {
                // Ring 1, column 0 is vertex 25. This holds only because the mesh is empty when
                // the builder starts.
                return static_cast<uint16_t>(ring * columns + static_cast<size_t>(col));
            };
            Quad(mesh, at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c));
        }
    }
}

void BuildCylinder(MeshData& mesh) {
    const float pi = std::numbers::pi_v<float>;
    for (int c = 0; c <= kSlices; ++c) {
        const float phi = 2.0f * pi * static_cast<float>(c) / kSlices;
        const glm::vec3 n(std::cos(phi), 0, std::sin(phi));
        Add(mesh, n * 0.5f + glm::vec3(0, 1, 0), n);
        Add(mesh, n * 0.5f - glm::vec3(0, 1, 0), n);
    }
    for (int c = 0; c < kSlices; ++c) {
        // Side vertices were added in top and bottom pairs, so column 3 has its top at 6 and
        // bottom at 7, and its quad runs 6, 8, 9, 7. The side must therefore be built first, into
        // an empty mesh.
        const auto top = static_cast<uint16_t>(c * 2);
        Quad(mesh, top, static_cast<uint16_t>(top + 2), static_cast<uint16_t>(top + 3),
             static_cast<uint16_t>(top + 1));
    }
    // The caps add rim points of their own because their normals point along Y, while the side's
    // point outward.
    for (const float y : {1.0f, -1.0f}) {
        const glm::vec3 n(0, y, 0);
        const uint16_t centre = Add(mesh, glm::vec3(0, y, 0), n);
        for (int c = 0; c < kSlices; ++c) {
            const float a0 = 2.0f * pi * static_cast<float>(c) / kSlices;
            const float a1 = 2.0f * pi * static_cast<float>(c + 1) / kSlices;
            const uint16_t p0 = Add(mesh, {0.5f * std::cos(a0), y, 0.5f * std::sin(a0)}, n);
            const uint16_t p1 = Add(mesh, {0.5f * std::cos(a1), y, 0.5f * std::sin(a1)}, n);
            mesh.indices.insert(mesh.indices.end(), {centre, p0, p1});
        }
    }
}

// One axis is fixed to X, so the normal must be along Y or Z; with an X normal it would lie in the
// surface. Size 10 puts the corners at -5 and 5.
void BuildPlane(MeshData& mesh, float size, glm::vec3 normal) {
    const glm::vec3 u(1, 0, 0);
    const glm::vec3 v = std::abs(normal.y) > 0.5f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const float h = size * 0.5f;
    const uint16_t a = Add(mesh, -u * h - v * h, normal);
    const uint16_t b = Add(mesh, u * h - v * h, normal);
    const uint16_t c = Add(mesh, u * h + v * h, normal);
    const uint16_t d = Add(mesh, -u * h + v * h, normal);
    Quad(mesh, a, b, c, d);
}

// The order must match PrimitiveShape, because PrimitiveFromName casts the position found here
// straight to the enum.
constexpr std::array<std::string_view, static_cast<size_t>(PrimitiveShape::Count)> kNames{
    "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"};

}  // namespace

// Count, or a value outside the enum, gives an empty mesh. The builders leave winding unsettled,
// so every shape has to pass through OrientOutward before it is returned.
MeshData BuildPrimitive(PrimitiveShape shape) {
    MeshData mesh;
    switch (shape) {
        case PrimitiveShape::Cube:
            BuildCube(mesh);
            break;
        case PrimitiveShape::Sphere:
            BuildRoundBody(mesh, 0.0f);
            break;
        case PrimitiveShape::Capsule:
            BuildRoundBody(mesh, 0.5f);
            break;
        case PrimitiveShape::Cylinder:
            BuildCylinder(mesh);
            break;
        case PrimitiveShape::Plane:
            BuildPlane(mesh, 10.0f, {0, 1, 0});
            break;
        case PrimitiveShape::Quad:
            BuildPlane(mesh, 1.0f, {0, 0, -1});
            break;
        case PrimitiveShape::Count:
            break;
    }
    OrientOutward(mesh);
    return mesh;
}

// The flag is the only way to tell a real "Cube" from the fallback; callers that don't care may
// pass null.
PrimitiveShape PrimitiveFromName(std::string_view name, bool* known) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) {
            if (known != nullptr) *known = true;
            return static_cast<PrimitiveShape>(i);
        }
    }
    if (known != nullptr) *known = false;
    return PrimitiveShape::Cube;
}

}  // namespace ss
