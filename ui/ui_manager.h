// The HUD, the upgrade shop and the five screens (start, upgrade, slider, win, fail).
//
// The balance of the whole game is Money, changed only through UpdateMoney, which stores
// it at once ("Money", a float) and counts the counter to it over 0.5 s. Every coin that
// lands (the reward, money pickups) becomes an UpdateMoney call. The shop sells one more
// soldier per run (upgrade 1) and more money per killed enemy (upgrade 2); a buy button
// can be pressed exactly when the balance covers its price, and a buy that is asked for
// without enough money does nothing. The price of an upgrade's next level follows one of
// three formulas by when it was computed (L the level it belongs to):
//   at load, both upgrades       (L^2 - L + 1) x 100
//   after buying upgrade 1       (L^2 + L - 1) x 100
//   after buying upgrade 2        L^2 x 100
// so a relaunch can change the price shown for the same level.
//
// The run starts on the first tap while the start screen is shown, unless the tap lands on
// the UI: the back-most element under it decides, and only one on a canvas of sorting
// order 5 lets the run start. The win screen's button pays the reward through the coin fly
// effect and, when coin 0 has landed, moves on to the next level; a second press during
// the fly does nothing. Developer key C adds 5000. While the game is paused the first tap
// lands on the pause overlay and starts nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/instance.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/ui.h"

namespace ss {

class CoinTweenPanel;

class UIManager final : public Component {
public:
    // The one reachable UI manager of a world.
    static UIManager* instance(const World& world) { return RegisteredInstance<UIManager>(world); }

    // Stored-settings keys of the balance and the two upgrade levels.
    static constexpr const char* MoneyString = "Money";
    static constexpr const char* UpgradeString1 = "UpgradeLevel1";
    static constexpr const char* UpgradeString2 = "UpgradeLevel2";
    static constexpr float kMoneyCountDuration = 0.5f;
    static constexpr float kFailScreenDelay = 1.0f;
    static constexpr float kRewardFlyDuration = 1.0f;
    static constexpr int kRewardFlyType = 2;
    static constexpr int kDeveloperMoney = 5000;
    // Stored values read as they are within these bounds (see level/stored_progress.h):
    // an upgrade level's price saturates long before the highest, and the balance stays
    // a whole number in a float.
    static constexpr int kMaxStoredUpgradeLevel = 10'000;
    static constexpr float kMaxStoredMoney = 1.0e9f;
    // A tap whose back-most UI element lies on a canvas of this sorting order starts the run.
    static constexpr int kTapThroughSortingOrder = 5;

    Ref<CoinTweenPanel> coinTweenPanel;
    Ref<Transform> bezierStart;  // where the reward coins start
    Ref<Transform> bezierEnd;    // where every coin ends: the money counter
    Ref<Text> MoneyText;
    std::vector<Ref<Text>> LevelText;  // every label that shows the current level
    float Money = 0.0f;
    // The squad slider: reset at the start of each run, moved by the squad's drag.
    Ref<Slider> slider;
    Ref<GameObject> WinCanvas;
    Ref<Text> winCanvasMoney;  // the reward on the win screen
    Ref<GameObject> FailCanvas;
    Ref<GameObject> StartCanvas;
    Ref<GameObject> UpgradeCanvas;
    Ref<GameObject> SliderCanvas;
    Ref<Text> needMoenyText1;  // the prices of upgrades 1 and 2
    Ref<Text> needMoenyText2;
    Ref<Button> button1;  // the buy buttons
    Ref<Button> button2;
    Ref<Text> levelText1;  // the levels of upgrades 1 and 2
    Ref<Text> levelText2;
    int upgradeNeedMoneyCount1 = 0;
    int upgradeNeedMoneyCount2 = 0;
    Event<> OnUpgradeKillMoney;
    Event<> OnUpgradeSolidersCount;
    bool isReceiveAward = false;  // a reward fly is under way

    // Upgrade levels, 1 and up. Each assignment keeps the value and then raises the
    // upgrade's event (OnUpgradeSolidersCount for 1, OnUpgradeKillMoney for 2).
    int upgradeLevel1() const { return _upgradeLevel1; }
    void upgradeLevel1(int value);
    int upgradeLevel2() const { return _upgradeLevel2; }
    void upgradeLevel2(int value);

    // Adds count (negative to spend), stores the balance and counts the counter to it.
    void UpdateMoney(int count);
    // Loads the balance and shows it.
    void SetData();
    // Loads both upgrade levels and derives their texts and prices.
    void SetUpgradeData();
    // Buy one level of upgrade 1 or 2; nothing happens when the balance is below the price.
    void UpgradeSolidersCount();
    void UpgradeKillMoney();
    // Pays the win reward; when the coins have landed, moves on to the next level.
    void NextLevel();
    // Every level label reads "Level " followed by the level manager's level + 1.
    void UpdateLevelText();
    void OpenStartUI(float timer);
    // Waits `timer` seconds (zero: the next frame), then shows the start and upgrade
    // screens that are not already shown. Run by this manager.
    Routine DelayToOpenStartUI(float timer);
    // Shows the fail screen one second later; subscribed to the squad's onAllSoliderDead.
    void OpenFailUI();
    Routine DelayToOpenFailUI();
    // Resets the slider to 0 and shows its screen.
    void OpenSliderCanvas();
    // The first tap's work: hides the start and upgrade screens, shows the slider and sets
    // the squad running. Space and Enter on the start screen call it too.
    void StartRun();
    // There is no way to unsubscribe.
    void RegistUpgradeKillMoneyChanged(std::function<void()> callback);
    void RegistUpgradeSolidersCountChanged(std::function<void()> callback);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool IsPointerOverUI(glm::vec2 screenPoint);
    void RefreshShopButtons();
    void ReceiveCoin(int coin);
    void ShowMoney(float value);
    // The next-level step, once the reward has landed.
    void GoToNextLevel();

    int _upgradeLevel1 = 1;
    int _upgradeLevel2 = 1;
    std::vector<UiHit> hits_;  // the hit test's buffer, kept so taps allocate nothing
};

}  // namespace ss
