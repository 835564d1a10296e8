// The hit test: every element under a point, front-most first, with its canvas's order.
#include <gtest/gtest.h>

#include <string>

#include "alloc_counter.h"
#include "ui_fixture.h"

namespace ss {
namespace {

using test::UiFixture;

// Each test puts canvases and elements into a small scene, asks for the hits at a screen point and
// compares names and sorting orders, usually as whole lists, so a wrong order fails just as a
// missing element does. SetUp gives every test the same start: a backdrop and a button on a canvas
// of order 0, and a panel on a canvas of order 5. The tests then add to that scene or switch parts
// of it off and on, and query again.
std::vector<std::string> Names(const std::vector<UiHit>& hits) {
    std::vector<std::string> names;
    for (const UiHit& hit : hits) names.push_back(hit.gameObject->name());
    return names;
}

// Runs over the hits in the same order as Names, so index i in both lists is the same hit.
std::vector<int> Orders(const std::vector<UiHit>& hits) {
    std::vector<int> orders;
    for (const UiHit& hit : hits) orders.push_back(hit.sortingOrder);
    return orders;
}

class UiHitTest : public UiFixture {
protected:
    void SetUp() override {
        // Made in the "wrong" order: the canvas made first draws on top.
        front = MakeCanvas("Front", 5);
        back = MakeCanvas("Back", 0);
        MakeBackdrop("backdrop", back->transform());
        MakeElement("button", back->transform(), {540, 960}, {300, 100});
        // Elements are given by centre and size, so the panel spans x 340..740, y 760..1160 and
        // covers the whole button. Any point on the button therefore gives three hits.
        MakeElement("panel", front->transform(), {540, 960}, {400, 400});
    }
    Canvas* front = nullptr;
    Canvas* back = nullptr;
};

TEST_F(UiHitTest, FrontMostFirstAcrossCanvasesOfDifferentSortingOrders) {
    const auto hits = HitsAt({540, 960});
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"panel", "button", "backdrop"}));
    EXPECT_EQ(Orders(hits), (std::vector<int>{5, 0, 0}));
    EXPECT_EQ(hits[0].canvas, front);
    EXPECT_EQ(hits[2].canvas, back);

    EXPECT_EQ(Names(HitsAt({10, 10})), (std::vector<std::string>{"backdrop"}));
    // Going from 0 to 9 lifts the whole canvas over Front's 5. Its elements move as a block and
    // keep their own order, button before backdrop.
    back->sortingOrder(9);
    EXPECT_EQ(Names(HitsAt({540, 960})), (std::vector<std::string>{"button", "backdrop", "panel"}));
}

TEST_F(UiHitTest, WithinACanvasLaterSiblingsAndChildrenAreInFront) {
    Image* first = MakeElement("first", back->transform(), {100, 100}, {100, 100});
    MakeElement("second", back->transform(), {120, 120}, {100, 100});
    // The position counts from the parent's bottom-left corner: first starts at (50, 50), so the
    // child is centred at (100, 100) and spans 90..110. The point (110, 110) lies on its edge,
    // inside first (50..150) and inside second (70..170).
    MakeElement("child", first->transform(), {50, 50}, {20, 20});  // first's centre
    EXPECT_EQ(Names(HitsAt({110, 110})),
              (std::vector<std::string>{"second", "child", "first", "backdrop"}));
}

TEST_F(UiHitTest, OnlyVisiblePointerCatchingElementsAreHit) {
    Image* panel = front->transform().Find("panel")->gameObject().GetComponent<Image>();
    // Three ways to leave the hit list are tried: the raycast flag, the component and the canvas's
    // object. Each is undone before the next, so every check has a single cause.
    panel->raycastTarget(false);
    EXPECT_EQ(Names(HitsAt({540, 960})), (std::vector<std::string>{"button", "backdrop"}));
    panel->raycastTarget(true);
    panel->enabled(false);
    EXPECT_EQ(Names(HitsAt({540, 960})), (std::vector<std::string>{"button", "backdrop"}));
    panel->enabled(true);
    front->gameObject().SetActive(false);
    EXPECT_EQ(Names(HitsAt({540, 960})), (std::vector<std::string>{"button", "backdrop"}));
    front->gameObject().SetActive(true);
    panel->color({1, 1, 1, 0});
    EXPECT_EQ(Names(HitsAt({540, 960})).front(), "panel")
        << "a see-through element still catches the pointer";
}

TEST_F(UiHitTest, EdgesCountAndOutsideDoesNot) {
    // The button spans x 390..690, y 910..1010.
    EXPECT_EQ(Names(HitsAt({390, 910})).size(), 3u);
    EXPECT_EQ(Names(HitsAt({690, 1010})).size(), 3u);
    // Half a pixel left of the button's edge at 390 drops the button, while the panel, which
    // starts at 340, is still hit.
    EXPECT_EQ(Names(HitsAt({389.5f, 960})), (std::vector<std::string>{"panel", "backdrop"}));
    EXPECT_TRUE(HitsAt({-1, 960}).empty());
}

TEST_F(UiHitTest, ATurnedElementIsHitWhereItIsDrawn) {
    Image* bar = MakeElement("bar", front->transform(), {200, 1500}, {400, 20});
    bar->transform().localEulerAngles({0, 0, 90});  // now 20 wide and 400 tall
    // Turned about its centre, the bar spans x 190..210, y 1300..1700. This point is outside the
    // unturned shape (y 1490..1510), and (380, 1500) below is inside the unturned one only, so a
    // test that ignored the rotation would fail both checks.
    EXPECT_EQ(Names(HitsAt({200, 1680})).front(), "bar");
    EXPECT_EQ(Names(HitsAt({380, 1500})).front(), "backdrop");
}

TEST_F(UiHitTest, CanvasesThroughACameraAreHitThroughItsProjection) {
    GameObject* eye = world.CreateObject("camera");
    eye->transform().position({0, 0, -20});
    auto* camera = eye->AddComponent<Camera>();
    Canvas* world3d = MakeCanvas("CameraCanvas", 20);
    world3d->renderMode(CanvasRenderMode::ScreenSpaceCamera);
    world3d->worldCamera(camera);
    world3d->planeDistance(10);
    Step();
    // Covers 0..200 both ways from the canvas's bottom-left corner, so (100, 100) is its centre
    // and (300, 300) is outside it.
    MakeElement("corner", world3d->transform(), {100, 100}, {200, 200});
    const auto hits = HitsAt({100, 100});
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"backdrop", "corner"}))
        << "over-the-screen canvases are in front of camera canvases whatever their order";
    // The hit reports 20 although it comes after a hit of order 0, so orders from the two render
    // modes cannot be compared to tell which is in front.
    EXPECT_EQ(hits[1].sortingOrder, 20);
    // With the backdrop gone, the camera canvas alone answers, which lets the miss at (300, 300)
    // show up as an empty list.
    back->gameObject().SetActive(false);
    EXPECT_EQ(Names(HitsAt({100, 100})), (std::vector<std::string>{"corner"}));
    EXPECT_TRUE(HitsAt({300, 300}).empty());
}

TEST_F(UiHitTest, ANestedCanvasReportsItsRootsSortingOrder) {
    auto* nested = world.CreateObject("Nested", &front->transform())->AddComponent<Canvas>();
    // Set without overrideSorting, so the 50 has no effect: the hit carries Front's 5 and names
    // Front as its canvas.
    nested->sortingOrder(50);
    auto* rect = nested->GetComponent<RectTransform>();
    // Anchors from 0 to 1 with no size delta stretch the nested rectangle over its parent, so
    // positions inside it match those on the root canvas.
    rect->anchorMin({0, 0});
    rect->anchorMax({1, 1});
    rect->sizeDelta({0, 0});
    MakeElement("inner", nested->transform(), {540, 1500}, {100, 100});
    const auto hits = HitsAt({540, 1500});
    ASSERT_EQ(Names(hits).front(), "inner");
    EXPECT_EQ(hits.front().sortingOrder, 5);
    EXPECT_EQ(hits.front().canvas, front);
}

TEST_F(UiHitTest, ANestedCanvasThatOverridesSortingTakesItsOwnOrder) {
    // A start screen as a stretched sub-canvas of the back canvas (order 0).
    auto* screen = world.CreateObject("StartScreen", &back->transform())->AddComponent<Canvas>();
    auto* rect = screen->GetComponent<RectTransform>();
    rect->anchorMin({0, 0});
    rect->anchorMax({1, 1});
    rect->sizeDelta({0, 0});
    MakeBackdrop("start", screen->transform());
    struct Case {
        int order;
        std::vector<std::string> names;  // at the centre, front-most first
        std::vector<int> orders;
    };
    // With Front at 5 and Back at 0, the three orders put the start screen above both, between
    // them, and below its own root canvas. The other hits keep their orders in each case.
    const Case cases[] = {
        {7, {"start", "panel", "button", "backdrop"}, {7, 5, 0, 0}},
        {2, {"panel", "start", "button", "backdrop"}, {5, 2, 0, 0}},
        {-1, {"panel", "button", "backdrop", "start"}, {5, 0, 0, -1}},
    };
    screen->overrideSorting(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        screen->sortingOrder(c.order);
        const auto hits = HitsAt({540, 960});
        EXPECT_EQ(Names(hits), c.names);
        EXPECT_EQ(Orders(hits), c.orders);
        for (const UiHit& hit : hits) {
            // A hit names the canvas it is sorted by: the overriding sub-canvas for its own
            // element, the root canvas for the others.
            EXPECT_EQ(hit.canvas,
                      hit.gameObject->name() == "start" ? screen : hit.canvas->rootCanvas());
        }
        EXPECT_EQ(screen->sortingOrder(), c.order);
    }

    // Without the flag the sub-canvas draws with its root again, and so does a canvas
    // nested in it.
    auto* inner = world.CreateObject("Inner", &screen->transform())->AddComponent<Canvas>();
    // Inner does not override sorting, so reading its order back gives the order it is drawn with,
    // not this 9: 0 from the root at first, then -1 once the start screen overrides again with the
    // order left by the last case.
    inner->sortingOrder(9);
    screen->overrideSorting(false);
    EXPECT_EQ(Names(HitsAt({540, 960})),
              (std::vector<std::string>{"panel", "start", "button", "backdrop"}))
        << "a later child of the back canvas is in front of its earlier ones";
    EXPECT_EQ(Orders(HitsAt({540, 960})), (std::vector<int>{5, 0, 0, 0}));
    EXPECT_EQ(inner->sortingOrder(), 0);
    screen->overrideSorting(true);
    EXPECT_EQ(inner->sortingOrder(), -1) << "a nested canvas sorts with the nearest overriding one";

    // A disabled canvas above hides a sorting canvas inside it.
    back->enabled(false);
    EXPECT_EQ(Names(HitsAt({540, 960})), (std::vector<std::string>{"panel"}));
}

TEST_F(UiHitTest, EqualOrdersAreInHierarchyOrderWhateverWasShownLast) {
    Canvas* first = MakeCanvas("First", 3);
    MakeBackdrop("first", first->transform());
    Canvas* second = MakeCanvas("Second", 3);
    MakeBackdrop("second", second->transform());
    // The point (100, 100) misses the panel, so the two front hits come from canvases of order 3.
    // The cut drops the hits behind them, such as Back's backdrop.
    auto frontTwo = [&] {
        auto names = Names(HitsAt({100, 100}));
        names.resize(2);
        return names;
    };
    const std::vector<std::string> secondInFront{"second", "first"};
    EXPECT_EQ(frontTwo(), secondInFront);
    // The round ends with First, so First is the one shown last. If showing a canvas moved it to
    // the front, the last check would find the two swapped.
    for (Canvas* canvas : {first, second, first}) {
        canvas->gameObject().SetActive(false);
        canvas->gameObject().SetActive(true);
        EXPECT_EQ(frontTwo(), secondInFront)
            << "after hiding and showing " << canvas->gameObject().name();
    }
    first->enabled(false);
    first->enabled(true);
    EXPECT_EQ(frontTwo(), secondInFront);

    // The hierarchy decides, not the order of making: moved last, the first is in front.
    first->transform().SetSiblingIndex(world.roots().size());
    EXPECT_EQ(frontTwo(), (std::vector<std::string>{"first", "second"}));

    // A nested canvas with the same order as its root is drawn after the root's own
    // part, and before the roots that follow.
    auto* nested = world.CreateObject("Nested", &second->transform())->AddComponent<Canvas>();
    nested->overrideSorting(true);
    nested->sortingOrder(3);
    auto* rect = nested->GetComponent<RectTransform>();
    rect->anchorMin({0, 0});
    rect->anchorMax({1, 1});
    rect->sizeDelta({0, 0});
    MakeBackdrop("nested", nested->transform());
    MakeBackdrop("later", second->transform());
    // From back to front the order-3 parts are second, later, nested, first. Nested is in front of
    // "later" although "later" comes after it among the children, because an overriding canvas is
    // drawn after all of its root's own part.
    EXPECT_EQ(frontTwo(), (std::vector<std::string>{"first", "nested"}));
    first->transform().SetSiblingIndex(0);
    EXPECT_EQ(frontTwo(), (std::vector<std::string>{"nested", "later"}));
}

TEST_F(UiHitTest, TheHitTestAllocatesNothingOnceWarm) {
    std::vector<UiHit> hits;
    UiSystem& ui = world.Service<UiSystem>();
    // The warm-up call lets the result vector and the system's own buffers grow before the count
    // is taken.
    ui.RaycastAll({540, 960}, hits);
    const uint64_t before = test::AllocationCount();
    // x runs from 540 to 549, which stays on the button, so each call finds the same three hits.
    // The final size of 3 also shows that RaycastAll replaces the old contents of the vector and
    // does not append to them.
    for (int i = 0; i < 10; ++i) ui.RaycastAll({540.0f + static_cast<float>(i), 960}, hits);
    EXPECT_EQ(test::AllocationCount(), before);
    EXPECT_EQ(hits.size(), 3u);
}

}  // namespace
}  // namespace ss
