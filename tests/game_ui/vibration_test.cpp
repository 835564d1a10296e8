// The vibration switch: its stored state, the buttons that show it, the haptic that
// confirms it, the rate-limited trigger and the model-string rules.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "failing_haptics.h"
#include "platform/ui.h"
#include "settings_world.h"
#include "ui/shake.h"
#include "ui/vibrator_btn_ui.h"
#include "ui/vibrator_manager.h"

namespace ss {
namespace {

using test::GameWorld;

// A vibration button with its off marker, as the settings menu holds it.
struct ShakeButton {
    // The object is created inactive and switched on last, so the marker is already assigned when
    // the component first wakes.
    explicit ShakeButton(GameWorld& game) {
        GameObject* object = game.world.CreateObject("shake", nullptr, false);
        marker = game.world.CreateObject("off", &object->transform());
        object->AddComponent<Button>();
        shake = object->AddComponent<Shake>();
        shake->vibratorOffSprite.Reset(marker);
        object->SetActive(true);
    }
    // Both pointers are borrowed: the world owns the objects, so a ShakeButton is only usable
    // while its GameWorld lives and its object has not been destroyed.
    Shake* shake;
    GameObject* marker;
};

// One row of the table below: the device and stored key before launch, the clicks made, then the
// state expected after the last click's frame.
struct VibrationCase {
    const char* name;
    const char* model;
    std::optional<int> stored;  // "VibratorEnable" before launch; none: no key
    int presses;
    bool on;
    std::optional<int> storedAfter;  // none: still no key
    bool markerShown;
    int selectionHaptics;
    bool buttonKept;
};

// Only a stored 1 or a missing key counts as on. A stored 2 therefore reads as off, and one press
// from there turns the switch on and writes 1, not 3 or 0.
TEST(VibrationTest, StoredStatePressesAndDevicesAsTheButtonShowsThem) {
    const VibrationCase cases[] = {
        {"no key: on", "iPhone10,3", std::nullopt, 0, true, std::nullopt, false, 0, true},
        {"press: off, 0 stored, silent", "iPhone10,3", std::nullopt, 1, false, 0, true, 0, true},
        {"press again: on, 1 stored, selection haptic", "iPhone10,3", std::nullopt, 2, true, 1,
         false, 1, true},
        {"stored 0: off", "iPhone10,3", 0, 0, false, 0, true, 0, true},
        {"stored 2: off", "iPhone10,3", 2, 0, false, 2, true, 0, true},
        {"stored 2, press: on", "iPhone10,3", 2, 1, true, 1, false, 1, true},
        {"Pad: no button", "iPad8,1", std::nullopt, 0, true, std::nullopt, false, 0, false},
        {"Pod: no button", "iPod9,1", 0, 0, false, 0, false, 0, false},
    };
    for (const VibrationCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld game(c.model);
        // The key goes in before the button exists and before the first frame, so it stands for a
        // value left by an earlier run. Rows without a value leave the key absent, which is a
        // different case from 0.
        if (c.stored) game.settings().SetInt("VibratorEnable", *c.stored);
        ShakeButton button(game);
        game.Step();
        for (int i = 0; i < c.presses; ++i) {
            // The reference is fetched again for each press, and a null one makes the press do
            // nothing.
            if (Button* b = button.shake->btn.Get()) b->Click();
            game.Step();
        }
        VibratorManager& vibrator = VibratorManager::Of(game.world);
        EXPECT_EQ(vibrator.VibratorEnable(), c.on);
        // Presence is checked apart from the value: showing the default must not write the key, so
        // with no presses it has to stay absent.
        EXPECT_EQ(game.settings().HasKey("VibratorEnable"), c.storedAfter.has_value());
        if (c.storedAfter) {
            // The fallback of -1 appears in no row, so a missing key cannot pass for a stored 0, 1
            // or 2.
            EXPECT_EQ(game.settings().GetInt("VibratorEnable", -1), *c.storedAfter);
        }
        EXPECT_EQ(button.shake->gameObject().activeSelf(), c.buttonKept);
        // On the tablet and iPod rows the button is expected to be inactive, so the marker's state
        // means nothing there and is not compared.
        if (c.buttonKept) {
            EXPECT_EQ(button.marker->activeSelf(), c.markerShown);
        }
        EXPECT_EQ(vibrator.boundCount(), c.buttonKept ? 1u : 0u) << "a removed button never binds";
        EXPECT_EQ(game.transientHaptics(HapticType::Selection), c.selectionHaptics);
        // The total must equal the selection count, which rules out haptics of another type. Two
        // presses give off then on, and only the second adds a record.
        EXPECT_EQ(game.haptics().records().size(), static_cast<size_t>(c.selectionHaptics));
    }
}

// No frame is stepped between a click and its checks, so both buttons must be refreshed within the
// click itself, whichever of them was pressed.
TEST(VibrationTest, PictureButtonFollowsEverySwitchAndTheMarkerButtonToo) {
    GameWorld game;
    ShakeButton marker(game);
    GameObject* object = game.world.CreateObject("vibrator", nullptr, false);
    object->AddComponent<Image>();
    object->AddComponent<Button>();
    auto* pictures = object->AddComponent<VibratorBtnUI>();
    pictures->vibratorOnSprite = Sprite{"vibrate_on"};
    pictures->vibratorOffSprite = Sprite{"vibrate_off"};
    object->SetActive(true);
    game.Step();
    // The test never assigns btnImg or btn. The component has to find both on its own object by
    // the end of the first frame.
    Image* image = pictures->btnImg.Get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->sprite().name, "vibrate_on");

    pictures->btn.Get()->Click();
    EXPECT_EQ(image->sprite().name, "vibrate_off");
    EXPECT_TRUE(marker.marker->activeSelf()) << "the other button shows the same switch";
    EXPECT_EQ(game.settings().GetInt("VibratorEnable", -1), 0);

    marker.shake->btn.Get()->Click();
    EXPECT_EQ(image->sprite().name, "vibrate_on");
    // Two clicks were made, one off and one on, and only the one that switches on is confirmed.
    EXPECT_EQ(game.transientHaptics(HapticType::Selection), 1);
}

TEST(VibrationTest, AButtonDestroyedBeforeTheSwitchLeavesIt) {
    GameWorld game;
    ShakeButton first(game);
    ShakeButton second(game);
    game.Step();
    VibratorManager& vibrator = VibratorManager::Of(game.world);
    ASSERT_EQ(vibrator.boundCount(), 2u);
    // The frame after this call lets the destruction take effect before the count is read. From
    // here on first.shake must not be used.
    game.world.Destroy(&first.shake->gameObject());
    game.Step();
    EXPECT_EQ(vibrator.boundCount(), 1u);
    vibrator.Switch();  // would call into the destroyed button if it had stayed bound
    EXPECT_TRUE(second.marker->activeSelf());
}

// The trigger is called on each of 180 frames with a 0.5 s interval, so the limit comes from the
// manager's clock and not from the caller.
TEST(VibrationTest, UpdateTriggerPlaysAtMostTwiceASecond) {
    GameWorld game;
    VibratorManager& vibrator = VibratorManager::Of(game.world);
    std::vector<double> played;
    for (int frame = 0; frame < 3 * 60; ++frame) {
        game.Step();
        // A play is recognised by the record count growing across the call, and world time is
        // noted at that moment.
        const size_t before = game.haptics().records().size();
        vibrator.UpdateTrigger(HapticType::LightImpact, 0.5f);
        if (game.haptics().records().size() > before) played.push_back(game.world.time().time());
    }
    // Three seconds hold six plays if each falls exactly on a half second. Rounding can push each
    // play one frame later, to about 0.517 s apart, which leaves five.
    ASSERT_GE(played.size(), 5u);
    EXPECT_LE(played.size(), 6u);
    EXPECT_GE(played.front(), 0.5 - 1e-6) << "the last trigger time starts at 0";
    for (size_t i = 1; i < played.size(); ++i) EXPECT_GE(played[i] - played[i - 1], 0.5 - 1e-6);
}

// The call at 0.6 s is silent but restarts the interval. At 0.9 s only 0.3 s have passed, so
// nothing plays; at 1.15 s it is 0.55 s and one haptic plays. Had the silent call not counted, the
// one at 0.9 s would have played.
TEST(VibrationTest, UpdateTriggerTakesTheTimeEvenWhileOff) {
    GameWorld game;
    VibratorManager& vibrator = VibratorManager::Of(game.world);
    vibrator.VibratorEnable(false);
    game.StepSeconds(0.6);
    vibrator.UpdateTrigger(HapticType::Selection, 0.5f);  // nothing plays, the time is taken
    vibrator.VibratorEnable(true);
    game.StepSeconds(0.3);
    vibrator.UpdateTrigger(HapticType::Selection, 0.5f);
    EXPECT_TRUE(game.haptics().records().empty());
    game.StepSeconds(0.25);
    vibrator.UpdateTrigger(HapticType::Selection, 0.5f);
    EXPECT_EQ(game.haptics().records().size(), 1u);
}

TEST(VibrationTest, ARefusedHapticIsLoggedAndTheGameGoesOn) {
    GameWorld game;
    // The failing service is in place before either haptic is requested. The single trigger and
    // the continuous start must each log one error and return normally.
    game.world.AddService<Haptics>(std::make_unique<test::FailingHaptics>("no motor"));
    VibratorManager& vibrator = VibratorManager::Of(game.world);
    vibrator.Trigger(HapticType::Selection);
    vibrator.StartContinuousVibration(1.0f, 0.5f, 0.2f, HapticType::HeavyImpact, nullptr);
    EXPECT_EQ(game.logs.Lines(LogLevel::Error),
              (std::vector<std::string>{"Error:no motor", "Error:no motor"}));
}

TEST(VibrationTest, ContinuousVibrationPlaysWhateverTheSwitchSays) {
    GameWorld game;
    VibratorManager& vibrator = VibratorManager::Of(game.world);
    vibrator.VibratorEnable(false);
    vibrator.StartContinuousVibration(1.0f, 0.5f, 2.0f, HapticType::HeavyImpact, nullptr);
    // No frame runs between start and stop, so the two-second duration cannot run out and only the
    // stop call can end the vibration.
    EXPECT_TRUE(game.haptics().continuousPlaying());
    vibrator.StopContinuousVibration();
    EXPECT_FALSE(game.haptics().continuousPlaying());
}

TEST(VibrationTest, TapticEngineFromTheModelString) {
    const std::pair<const char*, bool> models[] = {
        {"iPhone10,3", true},  // 1 and 0 at indexes 6 and 7
        {"iPhone8,1", false},  // 8 and a comma
        {"iPhone9,1", true},   // 9 and a comma
        {"iPhone12,1", true}, {"iPhone7,2", false},
        {"iPad8,1", false},                       // tablets never
        {"iPod9,1", false},   {"iPhone", false},  // shorter than eight characters
        {"iPhoneX,1", false},                     // not a digit
        {"iPhone1X", false},  {"Desktop Linux x86_64", false},
    };
    for (const auto& [model, taptic] : models) {
        // The rule is checked twice, as a plain function of the string and through a manager in a
        // world built for that model, so the two cannot drift apart.
        EXPECT_EQ(VibratorManager::IsTapticEngineModel(model), taptic) << model;
        GameWorld game(model);
        EXPECT_EQ(VibratorManager::Of(game.world).IsTapticEngine(), taptic) << model;
    }
}

}  // namespace
}  // namespace ss
