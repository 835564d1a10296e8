// The settings menu: popping out, folding, the taps that fold it and those that do not,
// and a quick reopen that must not leave the menu out but invisible.
#include <gtest/gtest.h>

#include "level/register_game_components.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "settings_world.h"
#include "ui/game_settings.h"

namespace ss {
namespace {

// Shake and music are children of the settings button, so their local y is the distance from it.
// Folded means scale 0 at y 0; out means scale 1 at the offsets the menu recorded. The tests reach
// those states by direct calls or by taps and then let the animations run in stepped time.
class SettingsMenuTest : public ::testing::Test {
protected:
    static constexpr glm::vec2 kSettingAt{900, 1700};
    // Buttons are 120 high, so centres at 0, 160 and 300 leave gaps of 40 and 20 pixels, and a tap
    // on one centre cannot hit its neighbour.
    static constexpr float kShakeY = 160.0f;
    static constexpr float kMusicY = 300.0f;

    void SetUp() override {
        // The settings button refers to its action by the text "GameSettings.MenuController", so
        // the game's actions are registered before a tap has to find it.
        RegisterGameActions(game.world);
        GameObject* canvas = game.world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        // Created inactive so that the three references are filled in before the component starts;
        // activating it and stepping once then lets it record the open places and fold.
        GameObject* root = game.world.CreateObject("Menu", nullptr, false);
        settingButton = MakeButton("setting", canvas->transform(), kSettingAt);
        shake = MakeButton("shake", settingButton->transform(), {0, kShakeY});
        music = MakeButton("music", settingButton->transform(), {0, kMusicY});
        menu = root->AddComponent<GameSettings>();
        menu->setting.Reset(&settingButton->gameObject());
        menu->shake.Reset(&shake->gameObject());
        menu->music.Reset(&music->gameObject());
        settingButton->onClickCalls().push_back(
            UiCall{Ref<GameObject>(root), "GameSettings.MenuController"});
        root->SetActive(true);
        game.Step();
    }
    // A 120-pixel square button: on the canvas at a screen point, or centred on its parent
    // at an offset.
    Button* MakeButton(const char* name, Transform& parent, glm::vec2 at) {
        GameObject* object = game.world.CreateObject(name, &parent);
        auto* rect = object->AddComponent<RectTransform>();
        // Anchors at 0 measure from the canvas corner, which makes the anchored position a screen
        // point; anchors at 0.5 measure from the parent's centre.
        const bool onCanvas = parent.gameObject().GetComponent<Canvas>() != nullptr;
        rect->anchorMin(onCanvas ? glm::vec2(0) : glm::vec2(0.5f));
        rect->anchorMax(onCanvas ? glm::vec2(0) : glm::vec2(0.5f));
        rect->sizeDelta({120, 120});
        rect->anchoredPosition(at);
        object->AddComponent<Image>();
        return object->AddComponent<Button>();
    }
    // Press and release go into separate frames, so a tap takes two steps and can reach both the
    // code that reacts to the press and the button's click.
    void Tap(glm::vec2 point) {
        game.world.input().QueuePointerDown(point);
        game.Step();
        game.world.input().QueuePointerUp(point);
        game.Step();
    }
    static float ScaleOf(const Button* b) { return b->transform().localScale().x; }
    static float YOf(const Button* b) { return b->transform().localPosition().y; }
    void ExpectOut() {
        EXPECT_TRUE(menu->isShowing);
        EXPECT_FLOAT_EQ(ScaleOf(shake), 1.0f);
        EXPECT_FLOAT_EQ(ScaleOf(music), 1.0f);
        EXPECT_FLOAT_EQ(YOf(shake), kShakeY);
        EXPECT_FLOAT_EQ(YOf(music), kMusicY);
    }
    void ExpectFolded() {
        EXPECT_FALSE(menu->isShowing);
        EXPECT_FLOAT_EQ(ScaleOf(shake), 0.0f);
        EXPECT_FLOAT_EQ(ScaleOf(music), 0.0f);
        EXPECT_FLOAT_EQ(YOf(shake), 0.0f);
        EXPECT_FLOAT_EQ(YOf(music), 0.0f);
    }

    test::GameWorld game;
    Button* settingButton = nullptr;
    Button* shake = nullptr;
    Button* music = nullptr;
    GameSettings* menu = nullptr;
};

TEST_F(SettingsMenuTest, StartsFoldedWithTheOpenPlacesRecorded) {
    EXPECT_FALSE(menu->isShowing);
    EXPECT_FLOAT_EQ(ScaleOf(shake), 0.0f);
    EXPECT_FLOAT_EQ(ScaleOf(music), 0.0f);
    // The buttons are already at scale 0 here, yet the recorded values are the open offsets, so
    // they were taken before the fold moved the buttons to 0.
    EXPECT_FLOAT_EQ(menu->shakeOriginalPos.y, kShakeY);
    EXPECT_FLOAT_EQ(menu->musicOriginalPos.y, kMusicY);
}

TEST_F(SettingsMenuTest, PopsOutWithAnOvershootAndFoldsBack) {
    menu->ShowMenu();
    EXPECT_FLOAT_EQ(YOf(shake), 0.0f) << "it rises from the folded place";
    float largest = 0.0f;
    // Six frames cover 0.1 s of the pop-out. The largest scale is kept because an overshoot
    // settles back to 1 and would not show in the final value.
    for (int frame = 0; frame < 6; ++frame) {
        game.Step();
        largest = std::max(largest, ScaleOf(shake));
    }
    EXPECT_GT(largest, 1.0f) << "out-back overshoots";
    game.StepSeconds(0.25);
    ExpectOut();

    menu->HideMenu();
    game.StepSeconds(0.25);
    ExpectFolded();
}

TEST_F(SettingsMenuTest, TheLastPressDecidesHoweverQuicklyTheyFollow) {
    struct Case {
        const char* name;
        bool reopen;  // show, hide, then (0.05 s later) show again; else show then hide
    };
    for (const Case c :
         {Case{"reopen within the fold", true}, Case{"fold within the pop-out", false}}) {
        SCOPED_TRACE(c.name);
        menu->ShowMenu();
        game.StepSeconds(0.05);
        menu->HideMenu();
        if (c.reopen) {
            // The reopen comes 0.05 s into the fold, while it is still running. A fold left alive
            // would go on shrinking the buttons and leave isShowing true with scale 0.
            game.StepSeconds(0.05);
            menu->ShowMenu();
        }
        // Long enough for either animation to finish, so a leftover one would have done its damage
        // before the check.
        game.StepSeconds(0.4);
        if (c.reopen) {
            ExpectOut();
        } else {
            ExpectFolded();
        }
        // Folds the menu again so that the next case starts from the same state.
        menu->HideMenu();
        game.StepSeconds(0.4);
    }
}

// A toggle that ran twice in one tap would cancel itself out, so both the opening tap and the
// folding tap are checked for their end state.
TEST_F(SettingsMenuTest, TheSettingsButtonTogglesOncePerTap) {
    Tap(kSettingAt);
    game.StepSeconds(0.3);
    ExpectOut();
    Tap(kSettingAt);  // over the UI: only the button's own action folds it
    game.StepSeconds(0.3);
    ExpectFolded();
}

TEST_F(SettingsMenuTest, ATapOnEmptyScreenFoldsAndATapOnAMenuButtonDoesNot) {
    menu->ShowMenu();
    game.StepSeconds(0.3);
    // Read once the pop-out has ended; earlier the button is still travelling and the point would
    // miss it. No click action is attached to it here, so a fold could come only from the menu's
    // own handling of taps.
    const glm::vec3 musicAt = music->transform().position();
    Tap({musicAt.x, musicAt.y});
    game.StepSeconds(0.3);
    ExpectOut();

    // The buttons stand in a column from x 840 to 960, so x 200 hits none of them.
    Tap({200, 400});
    game.StepSeconds(0.3);
    ExpectFolded();
}

TEST_F(SettingsMenuTest, ATapWhileFoldedChangesNothing) {
    Tap({200, 400});
    // isShowing would also be false if a needless fold had been started, so the count of running
    // animations is what shows that the tap did nothing.
    EXPECT_EQ(game.world.Service<Tweens>().runningCount(), 0);
    EXPECT_FALSE(menu->isShowing);
}

}  // namespace
}  // namespace ss
