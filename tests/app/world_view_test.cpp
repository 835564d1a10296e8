// A world drawn through the whole front-end path: scene components gathered into a draw
// list, rendered offscreen, and the game's screen-capture request written as a PNG at
// the end of the frame. Pixels are read back from the file.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "app/png_file.h"
#include "app/world_view.h"
#include "engine/frame_driver.h"
#include "engine/runtime.h"
#include "gl_test_context.h"
#include "platform/animation.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world_text.h"
#include "world_fixture.h"

namespace ss {
namespace {

// Builds small scenes from components, draws them through a WorldView and judges the result by
// pixels, log lines or the number of allocations. A capture is asked for on Graphics, the next
// tick renders the frame and writes the PNG, and the test reads that file back. The places to look
// at come from the same camera that took the picture, so object checks follow its projection and
// not fixed coordinates. SetUp attaches the view to the world before any test asks for a capture.
constexpr glm::ivec2 kSize = test::kGlTestSize;

class WorldViewTest : public ::testing::Test {
protected:
    // The log recorder takes the world's own log, so world has to stay declared before logs.
    WorldViewTest() : world(MakeWorld()), logs(world->log()) {}

    static std::unique_ptr<World> MakeWorld() {
        RuntimeOptions options;
        options.inMemorySettings = true;
        options.screenSize = kSize;
        return CreateRuntime(options);
    }
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::EnsureGlContext(error)) << error;
        ASSERT_TRUE(view.Init(error)) << error;
        view.AttachCaptures(*world);
        GameObject* eye = world->CreateObject("Main Camera");
        eye->tag(Camera::kMainCameraTag);
        eye->transform().position({0, 3, -6});
        eye->transform().LookAt(glm::vec3(0, 0, 0));
        camera = eye->AddComponent<Camera>();
        // Pure blue with no red or green, so a drawn object is told from the sky by its other
        // channels.
        camera->backgroundColor({0, 0, 1, 1});
    }
    // The name serves both the object and its material. The renderer is returned so that a test
    // can go on to change the material, as the glass cube does.
    Renderer* AddMesh(const char* name, PrimitiveType type, glm::vec3 at, glm::vec4 color) {
        GameObject* object = world->CreateObject(name);
        object->transform().position(at);
        auto* r = object->AddComponent<MeshRenderer>();
        r->primitive(type);
        r->sharedMaterial(world->Service<Graphics>().materials().Create(name, color));
        return r;
    }
    // Captures through the game's request and reads the file back.
    RgbaImage CaptureFrame(const std::string& name) {
        // The tests pass different file names, so one test's picture is not taken for another's.
        const std::string path = std::string(SS_BINARY_DIR) + "/" + name;
        world->Service<Graphics>().CaptureScreenshot(path);
        // The request is carried out within this tick; reading the file any earlier would find
        // none, or one left by a previous run.
        FrameDriver::Tick(*world, 1.0f / 60.0f);
        RgbaImage image;
        std::string error;
        EXPECT_TRUE(ReadPng(path, image, error)) << error;
        return image;
    }
    // Pixel from the file at (x, y) counted from the bottom-left, as the game counts.
    static glm::ivec3 At(const RgbaImage& image, glm::vec2 p) {
        // Image rows count from the top, so y is flipped: in a picture 180 wide and 320 high, the
        // point (2, 319) is row 0 and starts at byte 2 * 4 = 8. The point has to lie inside the
        // picture, as nothing clamps it.
        const int x = static_cast<int>(p.x), y = image.height - 1 - static_cast<int>(p.y);
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) *
            4;
        return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
    }
    // Counts from min up to but not including max. A pixel differs when its channel differences
    // add up to more than 40, which forgives small deviations: (5, 10, 250) against (0, 0, 255)
    // adds up to 20 and is not counted.
    static int CountNot(const RgbaImage& image, glm::ivec2 min, glm::ivec2 max, glm::ivec3 color) {
        int n = 0;
        for (int y = min.y; y < max.y; ++y) {
            for (int x = min.x; x < max.x; ++x) {
                const glm::ivec3 d = glm::abs(At(image, {x, y}) - color);
                if (d.x + d.y + d.z > 40) ++n;
            }
        }
        return n;
    }
    // Gives pixels from the bottom-left, the way At expects them; the depth is dropped.
    glm::vec2 Screen(glm::vec3 world_point) const {
        return glm::vec2(camera->WorldToScreenPoint(world_point));
    }

    std::unique_ptr<World> world;
    test::LogRecorder logs;
    WorldView view;
    Camera* camera = nullptr;
};

TEST_F(WorldViewTest, CaptureRequestWritesTheRenderedFrameOfTheScene) {
    AddMesh("Red", PrimitiveType::Cube, {-1.5f, 0.5f, 0}, {1, 0, 0, 1});
    AddMesh("Green", PrimitiveType::Sphere, {1.5f, 0.5f, 0}, {0, 1, 0, 1});
    GameObject* canvasObject = world->CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<RectTransform>();
    GameObject* label = world->CreateObject("Label", &canvasObject->transform());
    auto* rect = label->AddComponent<RectTransform>();
    // Both anchors lie on the top edge and the pivot is at the label's top, so it spans the
    // canvas's width and hangs down 60 from the edge. The pixel bands checked below rest on this.
    rect->anchorMin({0, 1});
    rect->anchorMax({1, 1});
    rect->pivot({0.5f, 1});
    rect->sizeDelta({0, 60});
    rect->anchoredPosition({0, 0});
    auto* text = label->AddComponent<Text>();
    text->text("Level 3");
    text->fontSize(30);

    const RgbaImage image = CaptureFrame("world_view_capture.png");
    ASSERT_EQ(image.width, kSize.x);
    ASSERT_EQ(image.height, kSize.y);
    const glm::ivec3 red = At(image, Screen({-1.5f, 0.5f, 0}));
    // Asks for one clearly leading channel and not for the exact material colour, which leaves
    // room for shading.
    EXPECT_TRUE(red.x > 90 && red.y < 40 && red.z < 40) << red.x << " " << red.y << " " << red.z;
    const glm::ivec3 green = At(image, Screen({1.5f, 0.5f, 0}));
    EXPECT_TRUE(green.y > 90 && green.x < 40) << green.x << " " << green.y << " " << green.z;
    // The label band at the top has text pixels over the sky; below it, sky only.
    EXPECT_GT(CountNot(image, {0, kSize.y - 60}, {kSize.x, kSize.y}, {0, 0, 255}), 40);
    // Covers the rows from 80 to 64 below the top. The label ends at 60, so four rows are left as
    // a margin between them.
    EXPECT_EQ(CountNot(image, {0, kSize.y - 80}, {kSize.x, kSize.y - 64}, {0, 0, 255}), 0);
    EXPECT_TRUE(logs.Lines(LogLevel::Error).empty());
}

TEST_F(WorldViewTest, TransparentMaterialsCharactersAndWorldTextShow) {
    Renderer* glass = AddMesh("Glass", PrimitiveType::Cube, {0, 0.5f, -2}, {1, 1, 1, 1});
    glass->sharedMaterial().transparent(true);
    glass->sharedMaterial().alpha(0.5f);
    GameObject* soldier = world->CreateObject("Solider");
    soldier->transform().position({1.5f, 1, 0});
    soldier->AddComponent<Animator>();
    auto* body = soldier->AddComponent<SkinnedMeshRenderer>();
    body->sharedMaterial(world->Service<Graphics>().materials().Create("Yellow", {1, 1, 0, 1}));
    GameObject* health = world->CreateObject("Health");
    health->transform().position({-1.5f, 1.5f, 0});
    auto* label = health->AddComponent<WorldText>();
    label->text("25");
    label->size(0.6f);

    const RgbaImage image = CaptureFrame("world_view_parts.png");
    const glm::ivec3 tinted = At(image, Screen({0, 0.5f, -2}));
    // Half-transparent white over blue (0, 0, 255) gives about (128, 128, 255) before any shading,
    // so red climbs well above the sky's 0 while blue stays ahead of it.
    EXPECT_GT(tinted.x, 60);  // white glass over the blue sky
    EXPECT_GT(tinted.z, tinted.x);
    // Looks a quarter unit above the soldier's origin at y 1. Yellow means red and green both high
    // with little blue, which neither the sky nor the white glass gives.
    const glm::ivec3 torso = At(image, Screen({1.5f, 1.25f, 0}));
    EXPECT_TRUE(torso.x > 90 && torso.y > 90 && torso.z < 60)
        << torso.x << " " << torso.y << " " << torso.z;
    // Searches a window of 24 by 16 pixels around the label's place, since a single pixel could
    // fall between the strokes of the digits.
    const glm::ivec2 at = glm::ivec2(Screen({-1.5f, 1.5f, 0}));
    EXPECT_GT(CountNot(image, at - glm::ivec2(12, 8), at + glm::ivec2(12, 8), {0, 0, 255}), 10);
}

TEST_F(WorldViewTest, AFailedCaptureIsLoggedWithItsPath) {
    const std::string path = std::string(SS_BINARY_DIR) + "/no/such/folder/shot.png";
    // The folder does not exist, so the file cannot be written. The caller gets no result from the
    // request, and the failure shows only in the log after the tick.
    world->Service<Graphics>().CaptureScreenshot(path);
    FrameDriver::Tick(*world, 1.0f / 60.0f);
    const auto errors = logs.Lines(LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    // Looks in the latest error, since others may have been logged before it.
    EXPECT_NE(errors.back().find(path), std::string::npos);
}

TEST_F(WorldViewTest, ASteadyFrameAllocatesNothing) {
    // Sets twenty boxes in a grid with x from -2 to 2 and z from 0 to 3: box 7 stands at x 7 % 5 -
    // 2 = 0 and z 7 / 5 = 1.
    for (int i = 0; i < 20; ++i)
        AddMesh(("Box" + std::to_string(i)).c_str(), PrimitiveType::Cube, {i % 5 - 2, 0.5f, i / 5},
                {1, 0, 0, 1});
    // A world label, a character and a canvas label join the boxes, so that gathering and drawing
    // them is part of the count too.
    GameObject* health = world->CreateObject("Health");
    health->AddComponent<WorldText>()->text("25");
    GameObject* soldier = world->CreateObject("Solider");
    soldier->AddComponent<Animator>();
    soldier->AddComponent<SkinnedMeshRenderer>();
    GameObject* canvasObject = world->CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<RectTransform>();
    GameObject* label = world->CreateObject("Label", &canvasObject->transform());
    label->AddComponent<RectTransform>();
    label->AddComponent<Text>()->text("Money 300");
    // The first frames fill the caches (glyphs, buffers, the driver's shader variants).
    for (int i = 0; i < 5; ++i) view.Draw(*world, kSize);
    // Only Draw runs between the two readings, with no tick, so allocations made by the game's own
    // logic stay out of the number.
    const uint64_t before = test::AllocationCount();
    for (int i = 0; i < 10; ++i) view.Draw(*world, kSize);
    // The sum over ten frames has to be zero, so a single allocation in any one of them fails the
    // test.
    EXPECT_EQ(test::AllocationCount() - before, 0u);
}

}  // namespace
}  // namespace ss
