// Buttons and sliders under the pointer, and the scene's bindings to named actions.
#include <gtest/gtest.h>

#include <string_view>

#include "ui_fixture.h"

namespace ss {
namespace {

using test::UiFixture;

// Stands in for a game component that a button is bound to.
class Shop final : public Component {
public:
    int bought = 0;
    // Starts below the 0 to 10 range of the slider bound to Slide, so a value in that range can
    // only come from a call.
    float lastValue = -1.0f;
    void Buy() { ++bought; }
    void Slide(float value) { lastValue = value; }
};

class UiControlsTest : public UiFixture {
protected:
    // The button is 300 by 100 around (540, 960), so it covers x 390 to 690 and y 910 to 1010; the
    // tap points in the tests rely on these edges. The clicks counter hears onClick directly,
    // apart from the named bindings in onClickCalls.
    void SetUp() override {
        canvas = MakeCanvas("Canvas", 0);
        Image* image = MakeElement("buy", canvas->transform(), {540, 960}, {300, 100});
        button = image->gameObject().AddComponent<Button>();
        button->onClick.Subscribe([this] { ++clicks; });
    }
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(UiControlsTest, DownAndUpOnTheSameButtonClicksOnce) {
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    Press({450, 930});
    EXPECT_EQ(clicks, 1) << "a click needs the pointer to come up";
    // Ten pixels of travel stay inside the button, so the release still counts as a click.
    world.input().QueuePointerMove({460, 940});
    Step();
    Release({460, 940});
    EXPECT_EQ(clicks, 2);

    // Down and up inside one frame still clicks.
    world.input().QueuePointerDown({540, 960});
    // Both events are queued before the single Step, so one frame has to handle the press and the
    // release.
    world.input().QueuePointerUp({540, 960});
    Step();
    EXPECT_EQ(clicks, 3);
}

// Tries both halves: pressed on the button and released on empty screen, then the reverse. A click
// needs both ends on the button.
TEST_F(UiControlsTest, APressThatLeavesOrArrivesDoesNotClick) {
    Press({540, 960});
    Release({100, 100});
    Press({100, 100});
    Release({540, 960});
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiControlsTest, ANonInteractableButtonDoesNotClick) {
    button->interactable(false);
    Tap({540, 960});
    // A click made from code is refused too, not just one from the pointer.
    button->Click();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->tint(), glm::vec4(0.784f, 0.784f, 0.784f, 0.502f)) << "and it looks disabled";

    button->interactable(true);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);

    // Disabling the component is a separate switch from interactable, which is on again by now.
    button->enabled(false);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1) << "a disabled button does not click";
}

TEST_F(UiControlsTest, ABlockedButtonIsNotClicked) {
    Canvas* over = MakeCanvas("Over", 1);
    // The cover spans only x 515 to 565 on a canvas sorted above the button's. It has no button of
    // its own, yet it stops the tap at 540; the tap at 420 passes beside it and still lands on the
    // button.
    MakeElement("cover", over->transform(), {540, 960}, {50, 50});
    Tap({540, 960});
    EXPECT_EQ(clicks, 0);
    Tap({420, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiControlsTest, TheLabelOnAButtonPassesTheClickToIt) {
    // Positions count from the parent's lower left corner, so (150, 50) is the middle of the 300
    // by 100 button and the label lies under the tap point.
    auto* label = MakeElement<Text>("label", button->transform(), {150, 50}, {200, 60});
    label->text("Buy");
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiControlsTest, ABindingCallsTheNamedActionOnItsTarget) {
    UiSystem& ui = world.Service<UiSystem>();
    ui.RegisterAction("Shop.Buy", &Shop::Buy);
    GameObject* manager = world.CreateObject("UIManager");
    Shop* shop = manager->AddComponent<Shop>();
    // The binding names an object, not a component; the Shop to call is looked up on that object
    // when the button is clicked.
    button->onClickCalls().push_back(UiCall{Ref<GameObject>(manager), "Shop.Buy"});
    Tap({540, 960});
    EXPECT_EQ(shop->bought, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ui.HasAction("Shop.Buy"));

    // Two bindings that cannot run: a name that was never registered, and a target without a Shop.
    // Each logs its own error, so the first failure does not end the walk through the list, and
    // the good binding ahead of them raises bought from 1 to 2.
    button->onClickCalls().push_back(UiCall{Ref<GameObject>(manager), "Shop.Sell"});
    button->onClickCalls().push_back(UiCall{Ref<GameObject>(&button->gameObject()), "Shop.Buy"});
    Tap({540, 960});
    EXPECT_EQ(shop->bought, 2);
    EXPECT_TRUE(
        logs.Contains(LogLevel::Error, "UI binding on \"buy\": no action named \"Shop.Sell\""));
    EXPECT_TRUE(logs.Contains(LogLevel::Error,
                              "UI binding on \"buy\": \"buy\" has no component for \"Shop.Buy\""));
}

TEST_F(UiControlsTest, TheSliderKeepsItsValueInRangeAndReportsChanges) {
    GameObject* object = world.CreateObject("slider", &canvas->transform());
    auto* slider = object->AddComponent<Slider>();
    std::vector<float> reported;
    slider->onValueChanged.Subscribe([&](float v) { reported.push_back(v); });
    slider->minValue(-6);
    slider->maxValue(6);
    slider->value(2.5f);
    slider->value(2.5f);  // no change, no report
    slider->value(10);
    slider->SetValueWithoutNotify(-1);
    // The 10 is clamped to 6 before it is reported. Setting the range, repeating 2.5 and the
    // silent set to -1 add nothing to the list.
    EXPECT_EQ(reported, (std::vector<float>{2.5f, 6.0f}));
    EXPECT_FLOAT_EQ(slider->value(), -1.0f);
    slider->wholeNumbers(true);
    slider->value(1.4f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    // The value 1.4 was rounded to 1, which is 7 units above the minimum of -6 in a range of 12.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 7.0f / 12.0f);
}

TEST_F(UiControlsTest, TheSliderSizesItsFillAndFollowsTheDraggingPointer) {
    Image* track = MakeElement("track", canvas->transform(), {540, 300}, {800, 40});
    auto* slider = track->gameObject().AddComponent<Slider>();
    GameObject* fillObject = world.CreateObject("fill", &track->transform());
    auto* fill = fillObject->AddComponent<RectTransform>();
    // With no size of its own the fill is exactly the area between its anchors, which the slider
    // moves.
    fill->sizeDelta({0, 0});
    // Keeps the fill out of pointer hits, so a press lands on the track itself.
    fillObject->AddComponent<Image>()->raycastTarget(false);
    slider->fillRect(fill);
    std::vector<UiCall>& calls = slider->onValueChangedCalls();
    world.Service<UiSystem>().RegisterAction("Shop.Slide", &Shop::Slide);
    GameObject* manager = world.CreateObject("UIManager");
    Shop* shop = manager->AddComponent<Shop>();
    calls.push_back(UiCall{Ref<GameObject>(manager), "Shop.Slide"});

    slider->minValue(0);
    slider->maxValue(10);

    Press({340, 300});  // a quarter along the 800-pixel track from x 140
    EXPECT_NEAR(slider->value(), 2.5f, 1e-4f);
    EXPECT_NEAR(shop->lastValue, 2.5f, 1e-4f);
    EXPECT_NEAR(fill->anchorMax().x, 0.25f, 1e-5f);
    glm::vec3 corners[4];
    fill->GetWorldCorners(corners);
    // Corner 0 is the lower left and corner 2 the upper right: the fill runs from 140 to 140 +
    // 0.25 * 800 = 340.
    EXPECT_NEAR(corners[0].x, 140, 1e-3f);
    EXPECT_NEAR(corners[2].x, 340, 1e-3f) << "the fill covers the track up to the value";
    // 940 is the right end of the track, so the drag gives the maximum.
    world.input().QueuePointerMove({940, 310});
    Step();
    EXPECT_NEAR(slider->value(), 10.0f, 1e-4f);
    Release({940, 310});

    slider->interactable(false);
    // The left end would give 0 if the slider listened, so a value still at 10 shows that the
    // press had no effect.
    Press({140, 300});
    EXPECT_NEAR(slider->value(), 10.0f, 1e-4f) << "a non-interactable slider ignores the pointer";
    Release({140, 300});
}

TEST_F(UiControlsTest, ALoadedSliderValueOutsideItsRangeIsBroughtIntoIt) {
    // Created inactive, so the fields are written before the slider comes to life.
    GameObject* object = world.CreateObject("slider", &canvas->transform(), false);
    auto* slider = object->AddComponent<Slider>();
    struct Loader final : FieldVisitor {  // sets fields the way the content loader does
        // Writes straight into the fields and bypasses the setters that clamp. After the visit the
        // value is 9 with a maximum of 6, and it must read as 6 once the object is active.
        void Visit(const FieldInfo& field, void* value) override {
            if (std::string_view(field.name) == "value") *static_cast<float*>(value) = 9.0f;
            if (std::string_view(field.name) == "maxValue") *static_cast<float*>(value) = 6.0f;
        }
    } loader;
    slider->VisitFields(loader);
    object->SetActive(true);
    EXPECT_FLOAT_EQ(slider->value(), 6.0f);
}

TEST_F(UiControlsTest, SpritesAreCheckedAgainstTheScenesPicturesOnceItListsThem) {
    Sprite sprite;
    EXPECT_TRUE(Sprite::Resolve(world, "vibrator_on", sprite)) << "no list: any name is taken";
    world.Service<UiSystem>().AddSprite("vibrator_on");
    EXPECT_TRUE(Sprite::Resolve(world, "vibrator_on", sprite));
    EXPECT_EQ(sprite.name, "vibrator_on");
    // One letter short of the listed name: once a list exists, a misspelt picture is refused.
    EXPECT_FALSE(Sprite::Resolve(world, "vibrator_of", sprite));
    EXPECT_TRUE(Sprite::Resolve(world, "", sprite));
    EXPECT_FALSE(sprite) << "an empty name is no picture";
}

}  // namespace
}  // namespace ss
