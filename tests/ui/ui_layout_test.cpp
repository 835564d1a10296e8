// Anchored layout on canvases: anchored position to world position and back.
#include <gtest/gtest.h>

#include "engine/render_install.h"
#include "platform/ui.h"
#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

// The tests anchor rectangles on one canvas over a 1080 x 1920 screen and compare the resulting
// world positions with values worked out by hand; some also move a node in the world and read the
// anchored position back. Changes to a RectTransform show at the next read, while positions that
// depend on a changed screen, camera or canvas scale are read after a Step.
class UiLayoutTest : public WorldFixture {
protected:
    void SetUp() override {
        InstallRenderAndUi(world, {1080, 1920});
        GameObject* root = world.CreateObject("Canvas");
        canvas = root->AddComponent<Canvas>();
    }
    // Without a parent the rectangle hangs directly from the canvas, so its anchors are shares of
    // the whole screen.
    RectTransform* MakeRect(const char* name, Transform* parent = nullptr) {
        GameObject* object =
            world.CreateObject(name, parent != nullptr ? parent : &canvas->transform());
        return object->AddComponent<RectTransform>();
    }
    Canvas* canvas = nullptr;
};

// The size is the anchors' span plus sizeDelta, and bottomLeft is world minus pivot times size.
// For "centre" that is 540 - 0.5 x 100 = 490 and 960 - 0.5 x 50 = 935.
struct AnchorCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    glm::vec2 world;       // the pivot, in screen pixels
    glm::vec2 bottomLeft;  // the rectangle's corner, in screen pixels
};

TEST_F(UiLayoutTest, AnchoredPositionToScreenPixelsAndBack) {
    // In "stretched" the size is 1080 - 40 = 1040 by 1920 - 40 = 1880, the pivot is the centre
    // moved by 5 to (545, 965), and the corner is 545 - 520 = 25 and 965 - 940 = 25. In "stretched
    // across" the pivot sits at a quarter of the width, 0.25 x 1080 = 270. In "bottom band" the
    // height comes from the anchors alone, 0.2 x 1920 = 384.
    const AnchorCase cases[] = {
        {"centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {540, 960},
         {490, 935}},
        {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {10, 20}},
        {"top-right", {1, 1}, {1, 1}, {1, 1}, {-30, -40}, {100, 50}, {1050, 1880}, {950, 1830}},
        {"top-left, centred pivot",
         {0, 1},
         {0, 1},
         {0.5f, 0.5f},
         {100, -100},
         {80, 80},
         {100, 1820},
         {60, 1780}},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 5}, {-40, -40}, {545, 965}, {25, 25}},
        {"stretched across, pivot at a quarter",
         {0, 0.5f},
         {1, 0.5f},
         {0.25f, 0.5f},
         {0, 0},
         {0, 60},
         {270, 960},
         {0, 930}},
        {"bottom band", {0, 0}, {1, 0.2f}, {0.5f, 0}, {0, 10}, {0, 0}, {540, 10}, {0, 10}},
    };
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rect = MakeRect(c.name);
        rect->anchorMin(c.anchorMin);
        rect->anchorMax(c.anchorMax);
        rect->pivot(c.pivot);
        rect->sizeDelta(c.sizeDelta);
        rect->anchoredPosition(c.anchoredPosition);

        // Read straight after the setters with no Step between, so the position has to be brought
        // up to date on demand.
        const glm::vec3 placed = rect->transform().position();
        EXPECT_NEAR(placed.x, c.world.x, 1e-3f);
        EXPECT_NEAR(placed.y, c.world.y, 1e-3f);
        EXPECT_FLOAT_EQ(placed.z, 0.0f);
        glm::vec3 corners[4];
        rect->GetWorldCorners(corners);
        EXPECT_NEAR(corners[0].x, c.bottomLeft.x, 1e-3f);
        EXPECT_NEAR(corners[0].y, c.bottomLeft.y, 1e-3f);

        // Back: moving the node in the world moves its anchored position by as much.
        rect->transform().position(placed + glm::vec3(7, -3, 0));
        // The canvas scale is 1 here, so 7 pixels in the world are 7 anchored units.
        const glm::vec2 back = rect->anchoredPosition();
        EXPECT_NEAR(back.x, c.anchoredPosition.x + 7, 1e-3f);
        EXPECT_NEAR(back.y, c.anchoredPosition.y - 3, 1e-3f);
    }
}

TEST_F(UiLayoutTest, AMoveBeforeTheFirstLayoutIsKeptWhenTheNodeWakes) {
    // An inactive template whose designer anchored position is (10, 20) from the centre.
    GameObject* coin = world.CreateTemplate("Coin");
    // No anchors are set, so the default ones at the parent's centre apply: 540 + 10 and 960 + 20
    // give the (550, 980) of the unmoved case.
    coin->AddComponent<RectTransform>()->anchoredPosition({10, 20});
    coin->SetActive(false);
    struct Case {
        const char* name;
        bool clone;          // from the template, else made by hand and left unmoved
        bool placed;         // given a world position while inactive
        glm::vec2 expected;  // world position once active
    };
    const Case cases[] = {
        {"made inactive, placed, activated", false, true, {321, 654}},
        {"cloned inactive, placed, activated", true, true, {321, 654}},
        {"cloned inactive, activated unmoved", true, false, {550, 980}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* object = nullptr;
        if (c.clone) {
            object = world.Instantiate(world.FindTemplate("Coin"), &canvas->transform());
        } else {
            // The last argument makes the object inactive from the start, so no layout has run on
            // it when it is placed.
            object = world.CreateObject(c.name, &canvas->transform(), false);
            object->AddComponent<RectTransform>();
        }
        ASSERT_NE(object, nullptr);
        ASSERT_FALSE(object->activeInHierarchy());
        // Written before the node's first layout. That layout has to turn the world position into
        // an anchored one; if it applied the stored anchored position instead, the move would be
        // lost.
        if (c.placed) object->transform().position({321, 654, 0});
        object->SetActive(true);
        Step();
        const glm::vec3 placed = object->transform().position();
        EXPECT_NEAR(placed.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(placed.y, c.expected.y, 1e-3f);
        const glm::vec2 anchored = object->GetComponent<RectTransform>()->anchoredPosition();
        // Measured from the screen's centre, the placed cases give 321 - 540 = -219 and 654 - 960
        // = -306, and the unmoved clone gives back its designed (10, 20).
        EXPECT_NEAR(anchored.x, c.expected.x - 540, 1e-3f);
        EXPECT_NEAR(anchored.y, c.expected.y - 960, 1e-3f);
    }
}

TEST_F(UiLayoutTest, NestedNodesUseTheirParentsRectangle) {
    RectTransform* panel = MakeRect("panel");
    panel->anchorMin({0, 0});
    panel->anchorMax({0, 0});
    panel->pivot({0, 0});
    panel->sizeDelta({400, 200});
    panel->anchoredPosition({100, 100});
    RectTransform* child = MakeRect("child", &panel->transform());
    child->anchorMin({1, 1});
    child->anchorMax({1, 1});
    child->anchoredPosition({-10, -10});
    // The panel spans (100, 100) to (500, 300). The child hangs from its top-right corner, so it
    // sits at 500 - 10 = 490 and 300 - 10 = 290.
    const glm::vec3 placed = child->transform().position();
    EXPECT_NEAR(placed.x, 490, 1e-3f);
    EXPECT_NEAR(placed.y, 290, 1e-3f);

    // Growing the parent carries the child anchored to its corner along at once.
    panel->sizeDelta({500, 300});
    // The panel's pivot is its bottom-left corner, so growth moves only the far corner, now at
    // (600, 400), and the child follows it.
    EXPECT_NEAR(child->transform().position().x, 590, 1e-3f);
    EXPECT_NEAR(child->transform().position().y, 390, 1e-3f);
}

TEST_F(UiLayoutTest, ReferenceResolutionScalesCanvasUnitsToPixels) {
    canvas->referenceResolution({540, 960});
    Step();  // the frame's layout picks the new scale up
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    RectTransform* rect = MakeRect("corner");
    rect->anchorMin({0, 0});
    rect->anchorMax({0, 0});
    rect->pivot({0, 0});
    rect->anchoredPosition({10, 20});
    // Anchored values are canvas units and world positions are pixels, so (10, 20) at scale 2
    // lands on (20, 40). The canvas's own rectangle stays 540 x 960 units.
    EXPECT_NEAR(rect->transform().position().x, 20, 1e-3f);
    EXPECT_NEAR(rect->transform().position().y, 40, 1e-3f);
    EXPECT_EQ(canvas->GetComponent<RectTransform>()->sizeDelta(), glm::vec2(540, 960));
}

TEST_F(UiLayoutTest, ScaleMatchesWidthOrHeightOnALogScale) {
    // A 1080 x 2400 phone against a 1080 x 1920 design: width match keeps 1, height 1.25.
    world.Service<Graphics>().screenSize({1080, 2400});
    canvas->referenceResolution({1080, 1920});
    // At 0 only the width ratio counts, 1080 / 1080 = 1; at 1 only the height ratio, 2400 / 1920 =
    // 1.25.
    canvas->matchWidthOrHeight(0.0f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    canvas->matchWidthOrHeight(1.0f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.25f);
    canvas->matchWidthOrHeight(0.5f);
    // Halfway on a log scale is the geometric mean, about 1.118. A plain average would give 1.125,
    // well outside the tolerance.
    EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(1.25f), 1e-5f);

    // Without its own reference the canvas takes the scene's.
    canvas->referenceResolution({0, 0});
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    // Both ratios are 2 (1080 / 540 and 2400 / 1200), so the match value, still 0.5 here, does not
    // affect the result.
    world.Service<UiSystem>().referenceResolution({540, 1200});
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
}

TEST_F(UiLayoutTest, AScreenResizeMovesAnchoredNodesAtTheNextFrame) {
    RectTransform* rect = MakeRect("top-right");
    rect->anchorMin({1, 1});
    rect->anchorMax({1, 1});
    rect->anchoredPosition({-50, -50});
    world.Service<Graphics>().screenSize({720, 1280});
    Step();
    // The corner moves to (720, 1280) and the node keeps its distance of 50 from it: 670 and 1230.
    // Only the world position is worked out again; the anchored one stays as set.
    EXPECT_NEAR(rect->transform().position().x, 670, 1e-3f);
    EXPECT_NEAR(rect->transform().position().y, 1230, 1e-3f);
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(-50, -50));
}

TEST_F(UiLayoutTest, ACameraCanvasFillsTheCamerasView) {
    GameObject* eye = world.CreateObject("camera");
    // The camera stands off the origin in y as well, so a canvas that did not follow its camera
    // would miss the screen's corner below.
    eye->transform().position({0, 5, -10});
    auto* camera = eye->AddComponent<Camera>();
    canvas->renderMode(CanvasRenderMode::ScreenSpaceCamera);
    canvas->worldCamera(camera);
    canvas->planeDistance(10);
    Step();
    RectTransform* rect = MakeRect("top-right");
    rect->anchorMin({1, 1});
    rect->anchorMax({1, 1});
    rect->anchoredPosition({0, 0});
    // The canvas's top-right corner has to project onto the screen's, and the z of a screen point
    // is the distance from the camera, here the plane distance of 10.
    const glm::vec3 onScreen = camera->WorldToScreenPoint(rect->transform().position());
    EXPECT_NEAR(onScreen.x, 1080, 0.05f);
    EXPECT_NEAR(onScreen.y, 1920, 0.05f);
    EXPECT_NEAR(onScreen.z, 10, 1e-4f);
    // Pins the number behind the enum value, so reordering the enum fails here.
    EXPECT_EQ(static_cast<int>(canvas->renderMode()), 1);
}

}  // namespace
}  // namespace ss
