// The HUD: start-up, the first tap, the money counter, the shop, the screens and the
// reward that leads to the next level.
#include "ui/ui_manager.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "combat/living_entity.h"
#include "level/level_manager.h"
#include "level/stored_progress.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"
#include "ui/coin_tween_panel.h"
#include "ui/sound_player.h"

namespace ss {

namespace {

// Runs the HUD from the start screen through a run to the reward and the next level. Start loads
// the balance, the upgrade levels and their prices; Update turns a tap into the start of the run
// and keeps the shop buttons current. Changes of the balance in play go through UpdateMoney, which
// stores the new amount at once and animates only the label, so decisions rest on Money, not on
// what is displayed. A reward passes from NextLevel through the coin flight to GoToNextLevel, with
// isReceiveAward set all the way.
void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

void ShowIfHidden(const Ref<GameObject>& screen) {
    if (GameObject* object = screen.Get(); object != nullptr && !object->activeInHierarchy()) {
        object->SetActive(true);
    }
}

bool IsShown(const Ref<GameObject>& screen) {
    const GameObject* object = screen.Get();
    return object != nullptr && object->activeInHierarchy();
}

void SetText(const Ref<Text>& label, std::string_view text) {
    if (Text* t = label.Get()) t->text(text);
}

// A whole number as text without a heap allocation: the counter writes one every frame.
void SetWholeNumber(const Ref<Text>& label, int64_t value) {
    // A 64-bit number takes at most 20 characters with its sign, so the conversion cannot run out
    // of room.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminator; the view's length marks the end.
    SetText(label, std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// The balance is whole in play; shown rounded down, so a count and a set show alike.
int64_t WholeMoney(float value) {
    // Rounds down below zero too, where a plain cast would round towards it: 99.7 gives 99 and
    // -0.5 gives -1.
    return static_cast<int64_t>(std::floor(static_cast<double>(value)));
}

// A price for any stored level: stored values come unchecked, so a level far beyond play
// saturates instead of overflowing.
int PriceOf(int64_t hundreds) {
    // Multiplied in 64 bits, so the real price can be compared before it is narrowed. The argument
    // has to stay within about 9.2e16 either way for the product to fit.
    const int64_t price = hundreds * 100;
    if (price > INT_MAX) return INT_MAX;
    if (price < INT_MIN) return INT_MIN;
    return static_cast<int>(price);
}

// Level 1 gives 1 + 0 = 1 hundred, so 100; level 2 gives 2 + 1, so 300; level 3 gives 3 + 4, so
// 700.
int PriceAtLoad(int level) {
    const int64_t l = level;
    return PriceOf(l + (l - 1) * (l - 1));
}
// Level 2 gives 2 + 3 * 1 = 5 hundreds, so 500; level 3 gives 3 + 4 * 2, so 1100.
int PriceAfterSoliderUpgrade(int level) {
    const int64_t l = level;
    return PriceOf(l + (l + 1) * (l - 1));
}
// Level 2 gives 400, level 3 gives 900.
int PriceAfterKillMoneyUpgrade(int level) {
    const int64_t l = level;
    return PriceOf(l * l);
}

std::string LevelLabel(int64_t level) {
    return "Level " + std::to_string(level);
}

}  // namespace

void UIManager::VisitFields(FieldVisitor& v) {
    v("coinTweenPanel", coinTweenPanel);
    v("bezierStart", bezierStart);
    v("bezierEnd", bezierEnd);
    v("MoneyText", MoneyText);
    v("LevelText", LevelText);
    v("slider", slider);
    v("WinCanvas", WinCanvas);
    v("winCanvasMoney", winCanvasMoney);
    v("FailCanvas", FailCanvas);
    v("StartCanvas", StartCanvas);
    v("UpgradeCanvas", UpgradeCanvas);
    v("SliderCanvas", SliderCanvas);
    v("needMoenyText1", needMoenyText1);
    v("needMoenyText2", needMoenyText2);
    v("button1", button1);
    v("button2", button2);
    v("levelText1", levelText1);
    v("levelText2", levelText2);
    v.State("Money", Money);
    v.State("upgradeLevel1", _upgradeLevel1);
    v.State("upgradeLevel2", _upgradeLevel2);
    v.State("upgradeNeedMoneyCount1", upgradeNeedMoneyCount1);
    v.State("upgradeNeedMoneyCount2", upgradeNeedMoneyCount2);
    v.State("isReceiveAward", isReceiveAward);
}

// ---- start-up --------------------------------------------------------------------------

void UIManager::Awake() {
    RegisterInstance(*this);
    if (CoinTweenPanel* panel = coinTweenPanel.Get()) {
        panel->onReceivedCoin.Subscribe(this, &UIManager::ReceiveCoin);
    } else {
        log().Error("UIManager on \"" + gameObject().name() +
                    "\": no coinTweenPanel; rewards are paid without coins");
    }
}

void UIManager::OnDestroy() {
    if (CoinTweenPanel* panel = coinTweenPanel.Get())
        panel->onReceivedCoin.Unsubscribe(this, &UIManager::ReceiveCoin);
    if (SolidersManager* squad = SolidersManager::instance(world())) {
        squad->onAllSoliderDead.Unsubscribe(this, &UIManager::OpenFailUI);
    }
}

void UIManager::Start() {
    if (SolidersManager* squad = SolidersManager::instance(world())) {
        squad->onAllSoliderDead.Subscribe(this, &UIManager::OpenFailUI);
    } else {
        log().Error(
            "UIManager: the scene has no SolidersManager; a lost level shows no fail screen");
    }
    SetData();
    SetUpgradeData();
    // Both are shown together: StartCanvas lets Update wait for the first tap, UpgradeCanvas lets
    // it refresh the shop.
    SetActive(StartCanvas, true);
    SetActive(UpgradeCanvas, true);
    SetActive(SliderCanvas, false);
}

void UIManager::SetData() {
    Money = ReadOrSeedFloatInRange(world().Service<Settings>(), log(), MoneyString, 0.0f, 0.0f,
                                   kMaxStoredMoney);
    SetWholeNumber(MoneyText, WholeMoney(Money));
}

void UIManager::SetUpgradeData() {
    Settings& settings = world().Service<Settings>();
    // Goes through the setter, so callbacks registered by now hear of the loaded level as they
    // would of a purchase.
    upgradeLevel1(
        ReadOrSeedIntInRange(settings, log(), UpgradeString1, 1, 1, kMaxStoredUpgradeLevel));
    SetText(levelText1, LevelLabel(_upgradeLevel1));
    // Needs the level set just above.
    upgradeNeedMoneyCount1 = PriceAtLoad(_upgradeLevel1);
    SetWholeNumber(needMoenyText1, upgradeNeedMoneyCount1);

    upgradeLevel2(
        ReadOrSeedIntInRange(settings, log(), UpgradeString2, 1, 1, kMaxStoredUpgradeLevel));
    SetText(levelText2, LevelLabel(_upgradeLevel2));
    upgradeNeedMoneyCount2 = PriceAtLoad(_upgradeLevel2);
    SetWholeNumber(needMoenyText2, upgradeNeedMoneyCount2);
}

// Caches the level and raises the event; storing it is left to the caller, as the purchase does
// inside its transaction.
void UIManager::upgradeLevel1(int value) {
    _upgradeLevel1 = value;
    OnUpgradeSolidersCount.Raise();
}

void UIManager::upgradeLevel2(int value) {
    _upgradeLevel2 = value;
    // Raised after the level is set, so a callback that reads it sees the new one.
    OnUpgradeKillMoney.Raise();
}

// No removal is offered here, so whatever the callback captures must stay valid as long as the
// event can be raised.
void UIManager::RegistUpgradeKillMoneyChanged(std::function<void()> callback) {
    OnUpgradeKillMoney.Subscribe(std::move(callback));
}

void UIManager::RegistUpgradeSolidersCountChanged(std::function<void()> callback) {
    OnUpgradeSolidersCount.Subscribe(std::move(callback));
}

// ---- every frame -----------------------------------------------------------------------

void UIManager::Update() {
    // The first tap counts only while the start screen is visible and the game is not paused.
    if (IsShown(StartCanvas) && input().GetPointerDown() && !time().paused()) {
        // Leaves the whole frame, so the key check and the shop refresh below are skipped too.
        if (IsPointerOverUI(input().pointerPosition())) return;
        StartRun();
    }
    if (input().GetKeyDown(Key::C)) UpdateMoney(kDeveloperMoney);
    if (IsShown(UpgradeCanvas)) RefreshShopButtons();
}

// Judges by the last hit in the list alone: if it lies on the tap-through sorting order, the tap
// counts as one on the open screen. No hit at all counts the same.
bool UIManager::IsPointerOverUI(glm::vec2 screenPoint) {
    world().Service<UiSystem>().RaycastAll(screenPoint, hits_);
    if (hits_.empty()) return false;
    return hits_.back().sortingOrder != kTapThroughSortingOrder;
}

// Hiding StartCanvas also closes the tap check in Update, so further taps do not start the run
// again until that screen is back.
void UIManager::StartRun() {
    SetActive(StartCanvas, false);
    SetActive(UpgradeCanvas, false);
    OpenSliderCanvas();
    SolidersManager* squad = SolidersManager::instance(world());
    // A missing squad and a squad without a carrier both end up as null here. The level is still
    // marked as started below.
    if (SolidersParent* carrier = squad != nullptr ? squad->solidersParent.Get() : nullptr) {
        carrier->startMoving(true);
    } else {
        log().Error("UIManager: the scene has no squad carrier; the run starts standing still");
    }
    if (LevelManager* level = LevelManager::instance(world())) level->startGame = true;
}

// A balance equal to the price is enough. Runs each frame the shop is visible, because coins and
// purchases both move the balance.
void UIManager::RefreshShopButtons() {
    if (Button* b = button1.Get())
        b->interactable(Money >= static_cast<float>(upgradeNeedMoneyCount1));
    if (Button* b = button2.Get())
        b->interactable(Money >= static_cast<float>(upgradeNeedMoneyCount2));
}

// ---- money -----------------------------------------------------------------------------

void UIManager::ReceiveCoin(int coin) {
    // The balance changes first and does not depend on the sound, which may have no player.
    UpdateMoney(coin);
    SoundPlayer::Play(world(), SoundEffect::CoinLanding);
}

void UIManager::ShowMoney(float value) {
    SetWholeNumber(MoneyText, WholeMoney(value));
}

// Purchases pass a negative count. Spending 300 out of 1000 sets and stores 700 at once, while the
// label counts down from 1000 to 700.
void UIManager::UpdateMoney(int count) {
    const float from = Money;
    Money = from + static_cast<float>(count);
    world().Service<Settings>().SetFloat(MoneyString, Money);
    // A later change starts its own count from its own balance; the last one to end shows
    // the final balance.
    world().Service<Tweens>().Value(
        this, from, Money, kMoneyCountDuration, [this](float value) { ShowMoney(value); },
        Ease::Linear);
}

// ---- the shop --------------------------------------------------------------------------

void UIManager::UpgradeSolidersCount() {
    // The buttons are refreshed once a frame, and not at all in a frame whose tap starts
    // over the UI: two presses in between must not charge twice.
    if (Money < static_cast<float>(upgradeNeedMoneyCount1)) return;
    Settings& settings = world().Service<Settings>();
    SolidersManager* squad = SolidersManager::instance(world());
    {
        // The money, the upgrade level and the soldier count are one purchase on disk.
        SettingsTransaction purchase(settings);
        // Charges the price fixed for the old level, so this has to come before the new price is
        // worked out.
        UpdateMoney(-upgradeNeedMoneyCount1);
        upgradeLevel1(_upgradeLevel1 + 1);
        settings.SetInt(UpgradeString1, _upgradeLevel1);
        // Without a squad the money and the level are still stored; only the soldier count is left
        // out.
        if (squad != nullptr) {
            squad->createSoliderCount += 1;
            settings.SetInt(SolidersManager::SoliderCountKey, squad->createSoliderCount);
        }
    }
    // The transaction has closed by now; the labels, the next price and the squad are not part of
    // it.
    SetText(levelText1, LevelLabel(_upgradeLevel1));
    // Uses the level just reached: the first purchase leads to level 2, and the next one costs
    // 500.
    upgradeNeedMoneyCount1 = PriceAfterSoliderUpgrade(_upgradeLevel1);
    SetWholeNumber(needMoenyText1, upgradeNeedMoneyCount1);
    if (squad == nullptr) {
        log().Error(
            "UIManager: the scene has no SolidersManager; the bought soldier joins no squad");
        return;
    }
    // Called last, when createSoliderCount already includes the bought soldier.
    squad->UpgradeSolidersCount();
}

void UIManager::UpgradeKillMoney() {
    // The same guard as for the soldier upgrade: a button may still look pressable after the
    // balance has dropped.
    if (Money < static_cast<float>(upgradeNeedMoneyCount2)) return;
    {
        Settings& settings = world().Service<Settings>();
        SettingsTransaction purchase(settings);
        // The old price again, taken inside the transaction so that money and level are stored as
        // one purchase.
        UpdateMoney(-upgradeNeedMoneyCount2);
        upgradeLevel2(_upgradeLevel2 + 1);
        settings.SetInt(UpgradeString2, _upgradeLevel2);
    }
    SetText(levelText2, LevelLabel(_upgradeLevel2));
    // Reaching level 2 sets the next price to 2 * 2 * 100 = 400.
    upgradeNeedMoneyCount2 = PriceAfterKillMoneyUpgrade(_upgradeLevel2);
    SetWholeNumber(needMoenyText2, upgradeNeedMoneyCount2);
}

// ---- the reward and the next level -----------------------------------------------------

void UIManager::NextLevel() {
    // Set from the first press until GoToNextLevel is through, so a second press during the coin
    // flight neither pays again nor skips a level.
    if (isReceiveAward) return;
    isReceiveAward = true;
    const SolidersManager* squad = SolidersManager::instance(world());
    const int n = squad != nullptr ? static_cast<int>(squad->allSoliders.size()) : 0;
    // Integer division pays 100 for each full pair: 7 soldiers give 300, a single one gives 0.
    const int reward = (n / 2) * 100;
    CoinTweenPanel* panel = coinTweenPanel.Get();
    Transform* from = bezierStart.Get();
    Transform* to = bezierEnd.Get();
    if (panel == nullptr || from == nullptr || to == nullptr) {
        log().Error(
            "UIManager: the coin fly needs coinTweenPanel, bezierStart and bezierEnd; the reward "
            "is paid at once");
        // Paid before the level changes, as in the coin flight, but in one sum.
        UpdateMoney(reward);
        GoToNextLevel();
        return;
    }
    // The coins pay through ReceiveCoin, subscribed in Awake; the level changes only in the
    // callback passed here.
    panel->ShowCoins(
        from->position(), *to, reward, kRewardFlyType, [this] { GoToNextLevel(); },
        kRewardFlyDuration);
}

void UIManager::GoToNextLevel() {
    LevelManager* levels = LevelManager::instance(world());
    if (levels == nullptr) {
        log().Error("UIManager: the scene has no LevelManager; there is no next level to go to");
        // Cleared on this path too, or the reward button would stay dead.
        isReceiveAward = false;
        return;
    }
    levels->level += 1;
    world().Service<Settings>().SetInt(LevelManager::LevelKey, levels->level);
    // One less than the number of maps. With no map or a single one it is not positive, and the
    // check below skips the health bonus and its division.
    const int cycle = static_cast<int>(levels->maps.size()) - 1;
    if (LivingEntity* living = LivingEntity::instance(world()); living != nullptr && cycle > 0) {
        // Divided as integers before the cast: level 7 with 6 maps adds 35 / 5 = 7, level 1 with
        // 11 maps adds 5 / 10 = 0.
        living->maxHealth += static_cast<float>((levels->level * 5) / cycle);
    }
    SetActive(WinCanvas, false);
    SetActive(FailCanvas, false);
    isReceiveAward = false;
    // The level is already raised and stored and the end screens are hidden; the map for the new
    // level is loaded after this.
    levels->Restart();
    const int mapIndex =
        LevelManager::MapIndexOf(levels->level, static_cast<int>(levels->maps.size()));
    // A negative index stands for no map, and then nothing is loaded.
    if (mapIndex >= 0) levels->LoadMap(mapIndex);
}

// ---- labels and screens ----------------------------------------------------------------

void UIManager::UpdateLevelText() {
    const LevelManager* levels = LevelManager::instance(world());
    if (levels == nullptr) return;
    // Widened: a stored level of the largest int still reads as the number after it.
    const std::string text = LevelLabel(static_cast<int64_t>(levels->level) + 1);
    // The stored level counts from zero, so level 0 reads "Level 1".
    for (const Ref<Text>& label : LevelText) SetText(label, text);
}

void UIManager::OpenStartUI(float timer) {
    // Returns at once; the screens appear when the routine wakes.
    StartRoutine(DelayToOpenStartUI(timer));
}

Routine UIManager::DelayToOpenStartUI(float timer) {
    co_await WaitForSeconds(timer);
    // Checked after the wait, since the screens may have been opened in the meantime.
    ShowIfHidden(StartCanvas);
    ShowIfHidden(UpgradeCanvas);
}

void UIManager::OpenFailUI() {
    StartRoutine(DelayToOpenFailUI());
}

Routine UIManager::DelayToOpenFailUI() {
    // Until this wait is over, StopAllRoutines can still call the screen off, as
    // PauseMenu::RestartLevel does.
    co_await WaitForSeconds(kFailScreenDelay);
    SetActive(FailCanvas, true);
}

void UIManager::OpenSliderCanvas() {
    // Reset before it is shown, so the value of the last run does not appear.
    if (Slider* s = slider.Get()) s->value(0.0f);
    SetActive(SliderCanvas, true);
}

}  // namespace ss
