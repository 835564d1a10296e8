// Cameras: world-to-screen of known points, its inverse, picking rays and the main camera.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render_install.h"
#include "platform/render.h"
#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

// Places cameras at known spots and checks the mapping between world points and pixels in both
// directions, then holds picking rays and the matrices to that same mapping. A screen point has x
// and y in pixels from the bottom left and, in z, the depth ahead of the camera. This constant is
// the tangent of half the 60 degree vertical view: times the depth, it gives half the visible
// height. The remaining tests cover the choice of main camera, the draw order and a change of
// screen size.
constexpr float kTan30 = 0.57735027f;

class CameraTest : public WorldFixture {
protected:
    void SetUp() override { InstallRenderAndUi(world, {1080, 1920}); }

    // The component is added last, so the tag and placement are already set when the camera
    // starts.
    Camera* MakeCamera(glm::vec3 position, glm::vec3 euler, std::string tag = "Untagged") {
        GameObject* object = world.CreateObject("camera");
        object->tag(std::move(tag));
        object->transform().position(position);
        object->transform().eulerAngles(euler);
        return object->AddComponent<Camera>();
    }
};

// The tolerance is in the caller's units: pixels for screen points, world units for the way back.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraTest, KnownPointsLandOnKnownPixels) {
    // 60 degrees vertical on a 1080 x 1920 portrait screen, at the origin looking along +Z.
    Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    // At depth 10 the half height is 10 x 0.577 = 5.77 and the half width 5.77 x 1080 / 1920 =
    // 3.25, so these points land exactly on the screen's borders.
    const float halfHeight = 10.0f * kTan30;
    const float halfWidth = halfHeight * 1080.0f / 1920.0f;
    struct Case {
        glm::vec3 world;
        glm::vec3 screen;
    };
    const Case cases[] = {
        {{0, 0, 10}, {540, 960, 10}},
        {{0, halfHeight, 10}, {540, 1920, 10}},
        {{0, -halfHeight, 10}, {540, 0, 10}},
        {{halfWidth, 0, 10}, {1080, 960, 10}},
        {{-halfWidth * 0.5f, halfHeight * 0.5f, 10}, {270, 1440, 10}},
        {{0, halfHeight, 20}, {540, 1440, 20}},  // twice as far: half as high
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "world (" << c.world.x << ", " << c.world.y << ", " << c.world.z << ")");
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, 0.05f);
    }
}

TEST_F(CameraTest, PlacementAndTurnOfTheCameraCount) {
    // Looking along +X from (5, 2, 0): a point 10 m ahead is at the centre, one to the
    // camera's left (world +Z) is left of centre, and one behind reports a negative depth.
    Camera* camera = MakeCamera({5, 2, 0}, {0, 90, 0});
    ExpectNear(camera->WorldToScreenPoint({15, 2, 0}), {540, 960, 10}, 0.05f);
    EXPECT_LT(camera->WorldToScreenPoint({15, 2, 1}).x, 540.0f);
    EXPECT_LT(camera->WorldToScreenPoint({0, 2, 0}).z, 0.0f);
}

TEST_F(CameraTest, ScreenToWorldUndoesWorldToScreen) {
    // Position, tilt, turn and a view angle other than 60 are all set, so the round trip fails if
    // just one direction leaves one of them out.
    Camera* camera = MakeCamera({1, 12, -8}, {35, 10, 0});
    camera->fieldOfView(45.0f);
    const glm::vec3 points[] = {{0, 0, 0}, {3, 1, 9}, {-4, 0.5f, 20}, {1, 12, 30}};
    for (glm::vec3 p : points) {
        const glm::vec3 screen = camera->WorldToScreenPoint(p);
        ExpectNear(camera->ScreenToWorldPoint(screen), p, 1e-3f);
    }
}

TEST_F(CameraTest, PickingRayPassesThroughThePointUnderThePixel) {
    Camera* camera = MakeCamera({0, 10, -10}, {45, 0, 0});
    const glm::vec3 target(2, 0, 3);
    const glm::vec3 screen = camera->WorldToScreenPoint(target);
    const Ray ray = camera->ScreenPointToRay(glm::vec2(screen));
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    // A pixel has no depth, so the target's distance along the ray is found by projection. The dot
    // product is that distance only because the direction has length 1, as checked above.
    const float along = glm::dot(target - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), target, 1e-3f);
}

TEST_F(CameraTest, MatricesAgreeWithTheProjection) {
    // The renderer draws with these matrices; a point must land where WorldToScreen says.
    Camera* camera = MakeCamera({2, 5, -7}, {20, -15, 0});
    const glm::vec3 p(1, 1, 4);
    const glm::vec4 clip = camera->projectionMatrix() * camera->viewMatrix() * glm::vec4(p, 1.0f);
    // Dividing by w gives a range of -1 to 1 across the screen, so adding 1, halving and
    // multiplying by the size yields pixels: 0 becomes 540 across and 960 up.
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::vec3 screen = camera->WorldToScreenPoint(p);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * 1080, screen.x, 0.05f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * 1920, screen.y, 0.05f);
    // With this projection w is the depth ahead of the camera, the same value the screen point
    // carries in z.
    EXPECT_NEAR(clip.w, screen.z, 1e-4f);
}

TEST_F(CameraTest, MainCameraIsTheEnabledOneTaggedMainCamera) {
    EXPECT_EQ(Camera::main(world), nullptr);
    Camera* other = MakeCamera({0, 0, 0}, {0, 0, 0});
    Camera* main = MakeCamera({0, 0, 0}, {0, 0, 0}, Camera::kMainCameraTag);
    EXPECT_EQ(Camera::main(world), main);
    // The other camera stays enabled throughout but lacks the tag, so it must not step in for the
    // main one.
    main->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(world), nullptr) << "a switched-off main camera is not found";
    main->gameObject().SetActive(true);
    // The object is active again here, so this covers the second way to switch off: disabling the
    // component alone.
    main->enabled(false);
    EXPECT_EQ(Camera::main(world), nullptr);
    (void)other;
}

TEST_F(CameraTest, CamerasAreListedInDrawOrder) {
    Camera* top = MakeCamera({0, 0, 0}, {0, 0, 0});
    top->depth(5);
    Camera* bottom = MakeCamera({0, 0, 0}, {0, 0, 0});
    bottom->depth(-1);
    // This camera keeps its default depth, which sorts between -1 and 5. The three are made out of
    // order, so listing them as created would fail.
    Camera* middle = MakeCamera({0, 0, 0}, {0, 0, 0});
    auto cameras = world.Service<Graphics>().cameras();
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(cameras[0], bottom);
    EXPECT_EQ(cameras[1], middle);
    EXPECT_EQ(cameras[2], top);
    // Since -3 is below -1, the former last camera must now come first: the order follows later
    // changes of depth.
    top->depth(-3);
    EXPECT_EQ(world.Service<Graphics>().cameras()[0], top);
}

TEST_F(CameraTest, ProjectionFollowsTheScreenSize) {
    Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    world.Service<Graphics>().screenSize({1920, 1080});
    // The view angle is vertical, so the half height stays 5.77 and a landscape screen widens the
    // view: 5.77 x 1920 / 1080 = 10.26 reaches the right border.
    const float halfWidth = 10.0f * kTan30 * 1920.0f / 1080.0f;
    ExpectNear(camera->WorldToScreenPoint({halfWidth, 0, 10}), {1920, 540, 10}, 0.05f);
    // The zero width refuses the pair as a whole: the height of 100 is not taken either, and one
    // error is logged.
    world.Service<Graphics>().screenSize({0, 100});
    EXPECT_EQ(world.Service<Graphics>().screenSize(), glm::ivec2(1920, 1080))
        << "a bad size is refused";
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace ss
