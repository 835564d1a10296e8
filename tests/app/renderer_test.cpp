// The GL renderer on SDL's offscreen driver (Mesa's software renderer, no display needed):
// hand-made frames go in, pixels come out and are checked where each thing should show.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/string_cast.hpp>

#include "app/draw_list.h"
#include "app/renderer.h"
#include "gl_test_context.h"

namespace ss {
namespace {

constexpr glm::ivec2 kSize = test::kGlTestSize;
constexpr glm::vec4 kSky{0, 0, 1, 1};

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::EnsureGlContext(error)) << error;
        ASSERT_TRUE(renderer.Init({std::string(SS_FONT_DIR) + "/DejaVuSans.ttf", ""}, error))
            << error;
        list.screenSize = kSize;
        LookFrom({0, 3, -6});
    }

    void LookFrom(glm::vec3 eye, glm::vec3 up = {0, 1, 0}) {
        list.hasCamera = true;
        list.camera.position = eye;
        list.camera.view = glm::lookAtLH(eye, glm::vec3(0, 0, 0), up);
        list.camera.projection = glm::perspectiveLH_NO(
            glm::radians(60.0f), float(kSize.x) / float(kSize.y), 0.1f, 100.0f);
        list.camera.clearColor = kSky;
    }
    DrawMesh& Add(PrimitiveShape shape, glm::vec3 at, glm::vec4 color,
                  glm::vec3 scale = glm::vec3(1)) {
        DrawMesh mesh;
        mesh.shape = shape;
        mesh.model = glm::scale(glm::translate(glm::mat4(1.0f), at), scale);
        mesh.color = color;
        list.meshes.push_back(mesh);
        return list.meshes.back();
    }
    void Draw() {
        renderer.Render(list, kSize);
        renderer.ReadPixels(kSize, pixels);
    }
    glm::ivec3 At(glm::ivec2 p) const {
        const size_t i = (static_cast<size_t>(p.y) * kSize.x + static_cast<size_t>(p.x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Where a world point lands, in pixels from the bottom-left.
    glm::ivec2 Project(glm::vec3 world) const {
        const glm::vec4 clip = list.camera.projection * list.camera.view * glm::vec4(world, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kSize.x),
                static_cast<int>((ndc.y * 0.5f + 0.5f) * kSize.y)};
    }
    // How many pixels in the box are far from the colour.
    int CountDifferent(glm::ivec2 min, glm::ivec2 max, glm::ivec3 color) const {
        int n = 0;
        for (int y = min.y; y < max.y; ++y) {
            for (int x = min.x; x < max.x; ++x) {
                const glm::ivec3 d = glm::abs(At({x, y}) - color);
                if (d.x + d.y + d.z > 30) ++n;
            }
        }
        return n;
    }

    GlRenderer renderer;
    DrawList list;
    std::vector<uint8_t> pixels;
};

bool Reddish(glm::ivec3 c) {
    return c.x > 90 && c.y < 40 && c.z < 40;
}

TEST_F(RendererTest, MeshesAppearWhereTheCameraSeesThemInTheirColours) {
    Add(PrimitiveShape::Plane, {0, 0, 0}, {0, 1, 0, 1});
    Add(PrimitiveShape::Cube, {-1.5f, 0.5f, 0}, {1, 0, 0, 1});
    Add(PrimitiveShape::Sphere, {1.5f, 0.5f, 0}, {1, 1, 0, 1});
    Draw();
    // +X is to the right of a camera looking along +Z.
    EXPECT_TRUE(Reddish(At(Project({-1.5f, 0.5f, 0}))))
        << glm::to_string(At(Project({-1.5f, 0.5f, 0})));
    const glm::ivec3 ball = At(Project({1.5f, 0.5f, 0}));
    EXPECT_TRUE(ball.x > 90 && ball.y > 90 && ball.z < 40) << glm::to_string(ball);
    const glm::ivec3 ground = At(Project({0, 0, -3}));
    EXPECT_TRUE(ground.y > 90 && ground.x < 40 && ground.z < 40) << glm::to_string(ground);
    EXPECT_EQ(At({kSize.x / 2, kSize.y - 2}), glm::ivec3(0, 0, 255));  // sky above the horizon
}

TEST_F(RendererTest, FacesShowFromOutsideOnly) {
    // The plane faces up: seen from above it covers the middle of the screen, from
    // below it is not drawn at all, so a wrong winding rule shows here.
    Add(PrimitiveShape::Plane, {0, 0, 0}, {0, 1, 0, 1});
    LookFrom({0, 5, -0.01f});
    Draw();
    EXPECT_GT(At(kSize / 2).y, 90);
    EXPECT_LT(At(kSize / 2).z, 40);
    LookFrom({0, -5, -0.01f});
    Draw();
    EXPECT_EQ(At(kSize / 2), glm::ivec3(0, 0, 255));
}

TEST_F(RendererTest, TransparentMeshesBlendOverOpaqueOnesWhateverTheListOrder) {
    // Listed first, drawn last: the see-through white cube in front tints the red one.
    Add(PrimitiveShape::Cube, {0, 0.5f, -2}, {1, 1, 1, 0.5f});
    Add(PrimitiveShape::Cube, {0, 0.5f, 0}, {1, 0, 0, 1}, glm::vec3(2));
    // Behind the red cube: hidden by it.
    Add(PrimitiveShape::Cube, {0, 0.5f, 3}, {0, 1, 0, 0.5f}, glm::vec3(0.5f));
    Draw();
    const glm::ivec3 tinted = At(Project({0, 0.5f, -2}));
    EXPECT_GT(tinted.x, 120);
    EXPECT_GT(tinted.y, 40) << "the white cube should lighten the red one behind it";
    EXPECT_LT(tinted.y, tinted.x);
    LookFrom({0, 3, -6});
    list.meshes.erase(list.meshes.begin());
    Draw();
    EXPECT_TRUE(Reddish(At(Project({0, 0.5f, 3}))))
        << "a transparent mesh behind an opaque one stays hidden";
}

TEST_F(RendererTest, ObjectsCastAGroundingShadowOnTheGroundUnderThem) {
    Add(PrimitiveShape::Plane, {0, 0, 0}, {0.6f, 0.6f, 0.6f, 1});
    Add(PrimitiveShape::Cube, {0, 1.0f, 0}, {1, 0, 0, 1}, glm::vec3(0.5f));
    LookFrom({0, 6, -3});
    Draw();
    // Next to the cube, on the ground: the shadow darkens it compared with far away.
    const glm::ivec3 near = At(Project({0, 0, -0.2f}));
    const glm::ivec3 far = At(Project({2.5f, 0, -0.2f}));
    EXPECT_LT(near.x + near.y + near.z + 30, far.x + far.y + far.z)
        << glm::to_string(near) << " vs " << glm::to_string(far);
}

TEST_F(RendererTest, TrailsDrawARibbonThroughTheirPoints) {
    list.camera.clearColor = {0, 0, 0, 1};
    DrawTrail trail;
    trail.firstPoint = 0;
    for (int i = 0; i <= 10; ++i)
        list.trailPoints.push_back({{-2.0f + 0.4f * float(i), 1, 0}, 0.4f, float(i) / 10});
    trail.pointCount = static_cast<uint32_t>(list.trailPoints.size());
    trail.color = {1, 1, 0, 1};
    list.trails.push_back(trail);
    Draw();
    // The newest end is drawn in full colour, the oldest fades out.
    const glm::ivec3 newest = At(Project({1.8f, 1, 0}));
    const glm::ivec3 oldest = At(Project({-1.9f, 1, 0}));
    EXPECT_GT(newest.x, 150);
    EXPECT_GT(newest.y, 150);
    EXPECT_LT(oldest.x, newest.x / 2);
}

TEST_F(RendererTest, WorldTextShowsAtItsNode) {
    list.camera.clearColor = {0, 0, 0, 1};
    DrawWorldText text;
    text.text = list.AddText("100");
    text.model = glm::translate(glm::mat4(1.0f), glm::vec3(1, 1, 0));
    text.metresPerPixel = 0.02f;
    text.pixelSize = 48;
    list.worldTexts.push_back(text);
    Draw();
    const glm::ivec2 at = Project({1, 1, 0});
    EXPECT_GT(CountDifferent(at - glm::ivec2(20, 10), at + glm::ivec2(20, 10), {0, 0, 0}), 20);
    const glm::ivec2 other = Project({-1, 1, 0});
    EXPECT_EQ(CountDifferent(other - glm::ivec2(20, 10), other + glm::ivec2(20, 10), {0, 0, 0}), 0);
}

TEST_F(RendererTest, UiDrawsOverTheSceneInListOrderWithText) {
    Add(PrimitiveShape::Cube, {0, 0, 0}, {1, 0, 0, 1}, glm::vec3(10));
    DrawUiItem back;
    back.SetBox({10, 10}, {100, 100});
    back.color = {0, 1, 0, 1};
    DrawUiItem front = back;
    front.SetBox({50, 50}, {150, 150});
    front.color = {1, 1, 1, 1};
    list.ui.push_back(back);
    list.ui.push_back(front);
    DrawUiItem label;
    label.kind = UiItemKind::Text;
    label.SetBox({0, 250}, {180, 310});
    label.color = {1, 1, 1, 1};
    label.text = list.AddText("Level 12");
    label.pixelSize = 30;
    list.ui.push_back(label);
    Draw();
    EXPECT_EQ(At({20, 20}), glm::ivec3(0, 255, 0));
    EXPECT_EQ(At({75, 75}), glm::ivec3(255, 255, 255));  // the later item covers
    EXPECT_EQ(At({140, 140}), glm::ivec3(255, 255, 255));
    // The label's box has text pixels, centred: both halves hold some.
    const glm::ivec3 red = At({5, 200});
    EXPECT_GT(CountDifferent({0, 250}, {90, 310}, red), 30);
    EXPECT_GT(CountDifferent({90, 250}, {180, 310}, red), 30);
    EXPECT_EQ(CountDifferent({0, 315}, {180, 320}, red), 0);
}

}  // namespace
}  // namespace ss
