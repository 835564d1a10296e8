/*
 * Fills the two name tables through which content reaches the game's code. Component types go into
 * a ComponentTypes registry, and the methods that buttons and sliders may call go into the world's
 * UiSystem. The two steps are separate because the first needs only the registry, while the second
 * needs a world that provides the UI service. In both tables the string is the contract with the
 * content files, and the C++ type or method beside it can be renamed without touching them.
 */
#include "level/register_game_components.h"

#include "combat/buff.h"
#include "combat/bullet.h"
#include "combat/enemy.h"
#include "combat/gun_controller.h"
#include "combat/hostage.h"
#include "combat/item.h"
#include "combat/living_entity.h"
#include "combat/money.h"
#include "combat/obs.h"
#include "combat/obs_manager.h"
#include "level/destination.h"
#include "level/ga_initializer.h"
#include "level/level_manager.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "pool/object_pool.h"
#include "pool/object_pool_manager.h"
#include "pool/pool_label.h"
#include "squad/solider.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"
#include "ui/burst_effect.h"
#include "ui/coin_tween.h"
#include "ui/coin_tween_panel.h"
#include "ui/game_settings.h"
#include "ui/kio_tween_drivers.h"
#include "ui/main_button_keys.h"
#include "ui/music_btn_ui.h"
#include "ui/pause_menu.h"
#include "ui/screen_shot.h"
#include "ui/shake.h"
#include "ui/sound_player.h"
#include "ui/ui_manager.h"
#include "ui/vibrator_btn_ui.h"

namespace ss {

// The template argument picks the class and the string is the name that files use for it. A new
// component needs its header included above as well as a line here, because Register is
// instantiated with the class itself.
void RegisterGameComponents(ComponentTypes& types) {
    types.Register<LevelManager>("LevelManager");
    types.Register<Destination>("Destination");
    types.Register<GAInitializer>("GAInitializer");

    types.Register<GunController>("GunController");
    // The spelling "Solider" is part of the name that files use, here and in the two lines below.
    // Another spelling in the string would not match files written with this one.
    types.Register<Solider>("Solider");
    types.Register<SolidersManager>("SolidersManager");
    types.Register<SolidersParent>("SolidersParent");

    types.Register<ObjectPoolManager>("ObjectPoolManager");
    types.Register<ObjectPool>("ObjectPool");
    types.Register<PoolLabel>("PoolLabel");

    types.Register<Bullet>("Bullet");
    types.Register<Obs>("Obs");
    types.Register<ObsManager>("ObsManager");
    types.Register<LivingEntity>("LivingEntity");
    types.Register<Enemy>("Enemy");
    types.Register<Hostage>("Hostage");
    types.Register<Buff>("Buff");
    types.Register<Item>("Item");
    types.Register<Money>("Money");

    types.Register<UIManager>("UIManager");
    types.Register<GameSettings>("GameSettings");
    types.Register<Shake>("Shake");
    types.Register<VibratorBtnUI>("VibratorBtnUI");
    types.Register<MusicBtnUI>("MusicBtnUI");
    types.Register<ScreenShot>("ScreenShot");
    types.Register<BurstEffect>("BurstEffect");
    types.Register<SoundPlayer>("SoundPlayer");
    types.Register<PauseMenu>("PauseMenu");
    types.Register<MainButtonKeys>("MainButtonKeys");
    types.Register<CoinTweenPanel>("CoinTweenPanel");
    types.Register<CoinTween>("CoinTween");
    // Each tween driver is a type of its own with its own name, so a file picks what is animated
    // by naming the driver.
    types.Register<KioTweenAnchorPosDriver>("KioTweenAnchorPosDriver");
    types.Register<KioTweenColorDriver>("KioTweenColorDriver");
    types.Register<KioTweenScaleDriver>("KioTweenScaleDriver");
    types.Register<KioTweenPositionDriver>("KioTweenPositionDriver");
    types.Register<KioTweenRotationDriver>("KioTweenRotationDriver");
}

// The service is taken by reference without a test, so the world must already provide a UiSystem
// when this is called. The actions are stored as pointers to members, so no component has to exist
// yet.
void RegisterGameActions(World& world) {
    UiSystem& ui = world.Service<UiSystem>();
    // The squad slider's value changes reshape the squad.
    ui.RegisterAction("SolidersManager.SlideSoliders", &SolidersManager::SlideSoliders);
    // The settings button pops the menu out and folds it.
    ui.RegisterAction("GameSettings.MenuController", &GameSettings::MenuController);
    // The screens' buttons.
    ui.RegisterAction("UIManager.UpgradeSolidersCount", &UIManager::UpgradeSolidersCount);
    ui.RegisterAction("UIManager.UpgradeKillMoney", &UIManager::UpgradeKillMoney);
    // The method's name alone would not tell two classes apart, so the class name is part of each
    // string. It is plain text that the compiler does not compare with the method pointer beside
    // it, so a typing error here still builds.
    ui.RegisterAction("UIManager.NextLevel", &UIManager::NextLevel);
    ui.RegisterAction("LevelManager.Restart", &LevelManager::Restart);
    // The pause overlay's buttons.
    ui.RegisterAction("PauseMenu.Resume", &PauseMenu::Resume);
    // This is a separate action from "LevelManager.Restart": a button bound to this name calls the
    // pause menu's method, not the level manager's.
    ui.RegisterAction("PauseMenu.RestartLevel", &PauseMenu::RestartLevel);
    ui.RegisterAction("PauseMenu.Quit", &PauseMenu::Quit);
}

}  // namespace ss
