// What the renderer reads: the UI draw list, back to front; and UI templates that clone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/runtime.h"
#include "ui_fixture.h"

namespace ss {
namespace {

using test::UiFixture;

// Reduces a draw list to object names in drawing order, so expected lists read from back to front.
// It follows the graphic pointers, so call it before any listed object is destroyed.
std::vector<std::string> Names(const std::vector<UiDrawItem>& items) {
    std::vector<std::string> names;
    for (const UiDrawItem& item : items) names.push_back(item.graphic->gameObject().name());
    return names;
}

class UiDrawListTest : public UiFixture {
protected:
    // Asks the UI service anew on each call. Tests that change the scene between two calls check
    // that the second list has caught up.
    std::vector<UiDrawItem> DrawList() {
        std::vector<UiDrawItem> items;
        world.Service<UiSystem>().CollectDrawList(items);
        return items;
    }
};

TEST_F(UiDrawListTest, BackToFrontByGroupSortingOrderAndHierarchy) {
    Canvas* hud = MakeCanvas("Hud", 3);
    Canvas* popup = MakeCanvas("Popup", 1);
    GameObject* eye = world.CreateObject("camera");
    Canvas* inWorld = MakeCanvas("World", 9);
    // A canvas drawn through a camera goes behind the other two whatever its order, so marker
    // comes first despite the 9. Between the others the lower order is further back: Popup with 1,
    // then Hud with 3.
    inWorld->renderMode(CanvasRenderMode::ScreenSpaceCamera);
    inWorld->worldCamera(eye->AddComponent<Camera>());
    Image* money = MakeElement("money", hud->transform(), {100, 100}, {10, 10});
    // Within a canvas a parent is drawn before its children, and those before the parent's next
    // sibling: money, coin, label.
    MakeElement("coin", money->transform(), {5, 5}, {4, 4});
    MakeElement<Text>("label", hud->transform(), {200, 100}, {10, 10});
    MakeElement("window", popup->transform(), {500, 500}, {10, 10});
    MakeElement("marker", inWorld->transform(), {500, 500}, {10, 10});
    EXPECT_EQ(Names(DrawList()),
              (std::vector<std::string>{"marker", "window", "money", "coin", "label"}));

    popup->gameObject().SetActive(false);
    // Disabling the image hides only that graphic, so its child coin stays in the list;
    // deactivating the popup object takes its window along.
    money->enabled(false);
    EXPECT_EQ(Names(DrawList()), (std::vector<std::string>{"marker", "coin", "label"}));

    auto* nested = world.CreateObject("Nested", &hud->transform())->AddComponent<Canvas>();
    MakeElement("hidden", nested->transform(), {0, 0}, {10, 10});
    nested->enabled(false);
    EXPECT_EQ(Names(DrawList()), (std::vector<std::string>{"marker", "coin", "label"}))
        << "a disabled canvas hides what it holds";
}

// Each case builds the same scene, takes a first list, makes one change and compares the next
// list, so a change that fails to reach the list shows up under the case's name.
TEST_F(UiDrawListTest, EveryChangeSinceTheLastListIsInTheNext) {
    // Hud: a, b (with b1), h (hidden), inner (a nested canvas, with n).
    struct Scene {
        Canvas* hud;
        Image *a, *b, *b1, *h, *n;
        Canvas* inner;
    };
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing", [](Scene&) {}, {"a", "b", "b1", "n"}},
        {"a moved under b",
         [](Scene& s) { s.a->transform().SetParent(&s.b->transform()); },
         {"b", "b1", "a", "n"}},
        {"b moved last",
         [](Scene& s) { s.b->transform().SetSiblingIndex(3); },
         {"a", "n", "b", "b1"}},
        {"an image added where there was none",
         [](Scene& s) { s.inner->gameObject().AddComponent<Image>(); },
         {"a", "b", "b1", "Inner", "n"}},
        {"an object with an image destroyed",
         [this](Scene& s) { world.DestroyImmediate(&s.b1->gameObject()); },
         {"a", "b", "n"}},
        {"an image destroyed, its object kept",
         [this](Scene& s) {
             // Destroy takes effect only as the frame runs, hence the Step before the next list;
             // the DestroyImmediate cases need none. Only the image goes, so b moves to the front
             // of the expected list.
             world.Destroy(s.a);
             Step();
         },
         {"b", "b1", "n"}},
        {"a node replaced in its place",
         [this](Scene& s) {
             Transform& b = s.b->transform();
             // b has one child before and after, so the list has to notice which child it is and
             // not just how many there are.
             world.DestroyImmediate(&s.b1->gameObject());
             MakeElement("fresh", b, {0, 0}, {10, 10});
         },
         {"a", "b", "fresh", "n"}},
        {"a child made with an image",
         [this](Scene& s) {
             MakeElement("made", s.a->transform(), {0, 0}, {4, 4});
         },
         {"a", "made", "b", "b1", "n"}},
        {"a hidden part shown",
         [](Scene& s) { s.h->gameObject().SetActive(true); },
         {"a", "b", "b1", "h", "n"}},
        {"a shown part hidden", [](Scene& s) { s.b->gameObject().SetActive(false); }, {"a", "n"}},
        {"an image disabled", [](Scene& s) { s.a->enabled(false); }, {"b", "b1", "n"}},
        {"the nested canvas disabled", [](Scene& s) { s.inner->enabled(false); }, {"a", "b", "b1"}},
        {"the nested canvas sorts by itself, behind",
         [](Scene& s) {
             s.inner->overrideSorting(true);
             // -1 sorts below the 0 of Hud, so n moves behind everything else.
             s.inner->sortingOrder(-1);
         },
         {"n", "a", "b", "b1"}},
        {"the nested canvas sorts with its root again",
         [this](Scene& s) {
             s.inner->overrideSorting(true);
             s.inner->sortingOrder(-1);
             // Takes a list while the override is on; without it the two switches would cancel out
             // before any list saw them. The order stays at -1 afterwards but no longer counts,
             // and n returns to its place in the hierarchy.
             DrawList();
             s.inner->overrideSorting(false);
         },
         {"a", "b", "b1", "n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s{};
        s.hud = MakeCanvas("Hud", 0);
        s.a = MakeElement("a", s.hud->transform(), {100, 100}, {10, 10});
        s.b = MakeElement("b", s.hud->transform(), {200, 100}, {10, 10});
        s.b1 = MakeElement("b1", s.b->transform(), {5, 5}, {4, 4});
        s.h = MakeElement("h", s.hud->transform(), {0, 0}, {10, 10});
        // Hidden before the first list is taken, so the case that shows it adds a graphic that has
        // not been listed before.
        s.h->gameObject().SetActive(false);
        // Inner is the fourth child of Hud, at index 3 after a, b and h. The case that moves b to
        // index 3 therefore puts it after Inner, and n is drawn before b.
        s.inner = world.CreateObject("Inner", &s.hud->transform())->AddComponent<Canvas>();
        s.n = MakeElement("n", s.inner->transform(), {0, 0}, {10, 10});
        // Besides checking the start, this call takes the list that the change has to make out of
        // date.
        ASSERT_EQ(Names(DrawList()), (std::vector<std::string>{"a", "b", "b1", "n"}));

        c.change(s);
        const auto items = DrawList();
        EXPECT_EQ(Names(items), c.expected);
        for (const UiDrawItem& item : items) {
            // The canvas of an item is the root even for n, which sits in the nested canvas. The
            // sorting canvas differs: it is Inner while that overrides sorting, and Hud otherwise.
            EXPECT_EQ(item.canvas, s.hud);
            const bool own = item.graphic->gameObject().name() == "n" && s.inner->overrideSorting();
            EXPECT_EQ(item.sorting, own ? s.inner : s.hud);
        }
        // Removes the whole scene with its root, so the next case starts from an empty list.
        world.DestroyImmediate(&s.hud->gameObject());
        EXPECT_TRUE(DrawList().empty());
    }
}

TEST_F(UiDrawListTest, ItemsCarryScreenCornersKindAndTintedColour) {
    Canvas* hud = MakeCanvas("Hud", 0);
    Image* image = MakeElement("buy", hud->transform(), {540, 960}, {200, 100});
    image->color({1, 0.5f, 0, 1});
    auto* button = image->gameObject().AddComponent<Button>();
    button->interactable(false);
    const auto items = DrawList();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].graphic->kind(), GraphicKind::Image);
    EXPECT_EQ(items[0].canvas, hud);
    // A 200 by 100 element around (540, 960) runs from (440, 910) to (640, 1010).
    EXPECT_EQ(items[0].corners[0], glm::vec3(440, 910, 0));
    EXPECT_EQ(items[0].corners[2], glm::vec3(640, 1010, 0));
    // The image's colour times the tint of a disabled button: 1 * 0.784, 0.5 * 0.784 = 0.392, and
    // alpha 1 * 0.502.
    EXPECT_NEAR(items[0].color.x, 0.784f, 1e-5f);
    EXPECT_NEAR(items[0].color.y, 0.392f, 1e-5f);
    EXPECT_NEAR(items[0].color.w, 0.502f, 1e-5f);
}

TEST_F(UiDrawListTest, AGraphicWithoutARectangleGetsOne) {
    Canvas* hud = MakeCanvas("Hud", 0);
    // The object is made without a RectTransform; adding the text has to supply one, or there
    // would be no area to draw.
    auto* label = world.CreateObject("label", &hud->transform())->AddComponent<Text>();
    ASSERT_NE(label->rectTransform(), nullptr);
    EXPECT_EQ(Names(DrawList()), (std::vector<std::string>{"label"}));
}

TEST(UiTypes, EveryComponentIsRegisteredByNameInTheRuntime) {
    RuntimeOptions options;
    options.inMemorySettings = true;
    auto runtime = CreateRuntime(options);
    for (const char* name :
         {"Camera", "MeshRenderer", "SkinnedMeshRenderer", "TrailRenderer", "WorldText", "Animator",
          "Canvas", "RectTransform", "Image", "Text", "Button", "Slider"}) {
        // Looks each type up by its exact name; a missing one gives null, and the message says
        // which.
        EXPECT_NE(runtime->componentTypes().Find(name), nullptr) << name;
    }
}

TEST_F(UiDrawListTest, AClonedScreenKeepsItsLayoutAndItsBindingsPointInsideIt) {
    // Recorded calls from the button's binding, by object.
    struct Counter final : Component {
        int calls = 0;
        void Count() { ++calls; }
    };
    // Counter exists only inside this test, so it has to be registered here.
    world.componentTypes().Register<Counter>("Counter");
    world.Service<UiSystem>().RegisterAction("Counter.Count", &Counter::Count);

    GameObject* screen = world.CreateTemplate("Screen");
    screen->AddComponent<Canvas>()->sortingOrder(4);
    GameObject* buttonObject = world.CreateObject("button", &screen->transform());
    auto* rect = buttonObject->AddComponent<RectTransform>();
    // Anchors and pivot all sit at the lower right corner of the 1080 wide screen. The offset of
    // (-20, 30) puts the pivot at (1060, 30), and the size makes the button cover x 960 to 1060
    // and y 30 to 80.
    rect->anchorMin({1, 0});
    rect->anchorMax({1, 0});
    rect->pivot({1, 0});
    rect->anchoredPosition({-20, 30});
    rect->sizeDelta({100, 50});
    buttonObject->AddComponent<Image>()->color({0, 1, 0, 1});
    auto* counter = screen->AddComponent<Counter>();
    // The binding points from the button up to the template's root. In a clone it must point to
    // the clone's root instead, or the tap would count on the template.
    buttonObject->AddComponent<Button>()->onClickCalls().push_back(
        UiCall{Ref<GameObject>(screen), "Counter.Count"});

    GameObject* clone = world.Instantiate(world.FindTemplate("Screen"));
    ASSERT_NE(clone, nullptr);
    Transform* cloneButton = clone->transform().Find("button");
    ASSERT_NE(cloneButton, nullptr);
    EXPECT_NEAR(cloneButton->position().x, 1060, 1e-3f);
    EXPECT_NEAR(cloneButton->position().y, 30, 1e-3f);
    EXPECT_EQ(clone->GetComponent<Canvas>()->sortingOrder(), 4);
    EXPECT_EQ(cloneButton->gameObject().GetComponent<Image>()->color(), glm::vec4(0, 1, 0, 1));

    // Inside the clone's button; a layout lost in cloning would make this tap miss.
    Tap({1000, 50});
    EXPECT_EQ(clone->GetComponent<Counter>()->calls, 1);
    EXPECT_EQ(counter->calls, 0) << "the template's own component is not called";
}

}  // namespace
}  // namespace ss
