// The built-in shapes: documented sizes, closed index ranges, and every face turned
// outward (the renderer culls by winding, so an inward face would vanish on screen).
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "app/primitive_meshes.h"

namespace ss {
namespace {

// Runs one table of shapes through two tests. The first builds each mesh and measures it: bounds
// from the vertices, then the facing of each triangle from its winding. The second uses the same
// names and shapes to check the lookup by name.
struct ShapeCase {
    PrimitiveShape shape;
    const char* name;
    // Reach from the origin along each axis: the capsule's 1.0 in y makes it 2 high, and a 0 marks
    // a flat shape.
    glm::vec3 halfExtent;
};

const ShapeCase kShapes[] = {
    {PrimitiveShape::Cube, "Cube", {0.5f, 0.5f, 0.5f}},
    {PrimitiveShape::Sphere, "Sphere", {0.5f, 0.5f, 0.5f}},
    {PrimitiveShape::Capsule, "Capsule", {0.5f, 1.0f, 0.5f}},
    {PrimitiveShape::Cylinder, "Cylinder", {0.5f, 1.0f, 0.5f}},
    {PrimitiveShape::Plane, "Plane", {5.0f, 0.0f, 5.0f}},
    {PrimitiveShape::Quad, "Quad", {0.5f, 0.5f, 0.0f}},
};

TEST(PrimitiveMeshes, SizesIndicesAndOutwardFaces) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        const MeshData mesh = BuildPrimitive(c.shape);
        ASSERT_FALSE(mesh.indices.empty());
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        // Start inside out, so the first vertex sets both bounds.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : mesh.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(hi[axis], c.halfExtent[axis], 1e-4f) << "axis " << axis;
            // The same extent negated, so the shape must also be centred on the origin.
            EXPECT_NEAR(lo[axis], -c.halfExtent[axis], 1e-4f) << "axis " << axis;
        }
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
            const glm::vec3 a = mesh.vertices[mesh.indices[i]].position;
            const glm::vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
            const glm::vec3 d = mesh.vertices[mesh.indices[i + 2]].position;
            // Points to the side from which a, b, d run counter-clockwise: (0,0,0), (1,0,0),
            // (0,1,0) gives +z.
            const glm::vec3 face = glm::cross(b - a, d - a);
            if (glm::length(face) < 1e-9f) continue;  // degenerate sliver at a pole
            // Closed shapes: away from the centre; flat ones: along their one normal.
            const glm::vec3 outward =
                (c.shape == PrimitiveShape::Plane || c.shape == PrimitiveShape::Quad)
                    ? mesh.vertices[mesh.indices[i]].normal
                    : (a + b + d) / 3.0f;
            EXPECT_GT(glm::dot(face, outward), 0.0f) << "triangle " << i / 3;
        }
    }
}

TEST(PrimitiveMeshes, NamesRoundTripAndUnknownNamesFallBackToCube) {
    for (const ShapeCase& c : kShapes) {
        bool known = false;
        EXPECT_EQ(PrimitiveFromName(c.name, &known), c.shape);
        EXPECT_TRUE(known);
    }
    // Starts as the opposite of the expected answer, to prove the call writes it. Lower-case
    // "cube" is unknown yet still returns Cube, so only the flag tells a fallback from a match.
    bool known = true;
    EXPECT_EQ(PrimitiveFromName("cube", &known), PrimitiveShape::Cube);
    EXPECT_FALSE(known);
}

}  // namespace
}  // namespace ss
