// A level scene built in code for the level-flow and HUD tests: the services, the squad
// scene (pool manager, soldier template, carrier and squad manager), the HUD with its five
// screens, shop and coin panel, a main camera and N maps, each with a win camera, an end
// point and a buff gate, and the level manager over them.
//
// The HUD on a 1080 x 1920 screen, one canvas unit one pixel:
//   "Hud" canvas, order 0: the money counter (bezierEnd) at the top
//   StartCanvas, order 5: a tap area over the upper two thirds, the two level labels
//   UpgradeCanvas, order 10: a shop panel over the bottom third with the two buy buttons
//   SliderCanvas, WinCanvas (reward label, bezierStart), FailCanvas
//   "Coins" canvas, order 20: the coin panel with its three children, coins cloned from
//   the "Coin" template
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "level/destination.h"
#include "level/level_manager.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"
#include "squad_scene.h"
#include "ui/coin_tween_panel.h"
#include "ui/ui_manager.h"
#include "world_fixture.h"

namespace ss {
class LivingEntity;
}

namespace ss::test {

struct LevelSceneOptions {
    int mapCount = 5;
    // Soldiers the squad builds (stored as "SoliderCount" and set on the manager).
    int soliderCount = 2;
    // Nothing stored before the launch: the squad seeds its own count.
    bool freshInstall = false;
};

class LevelFixture : public WorldFixture {
protected:
    // Screen points: on the start screen's tap area (order 5), on the shop's panel between
    // the buttons, and on the buy buttons.
    static constexpr glm::vec2 kTapArea{540.0f, 1200.0f};
    static constexpr glm::vec2 kShopPanel{540.0f, 100.0f};
    static constexpr glm::vec2 kButton1{270.0f, 400.0f};
    static constexpr glm::vec2 kButton2{810.0f, 400.0f};
    static constexpr glm::vec2 kOffEveryElement{540.0f, 1900.0f};

    LevelFixture();

    // Builds the scene; nothing has had its first frame yet.
    void Build(const LevelSceneOptions& options = {});
    // Builds the scene and runs its first frame.
    void Launch(const LevelSceneOptions& options = {}) {
        Build(options);
        Step();
    }
    // The index of the one active map, -1 when none is, -2 when several are.
    int ActiveMap() const;
    // Wins as Destination does, when a soldier enters the end point.
    void Win();
    // A collider with the tag enters the map's end point.
    void EnterEndPoint(int map, const char* tag = "Solider");
    // A pointer press and release at a screen point, one frame each.
    void Tap(glm::vec2 point);

    Settings& settings;
    std::unique_ptr<SquadScene> squadScene;
    LevelManager* level = nullptr;
    SolidersManager* squad = nullptr;
    SolidersParent* carrier = nullptr;
    UIManager* ui = nullptr;
    GameObject* mainCam = nullptr;
    LivingEntity* living = nullptr;  // the living-entity registry, maxHealth 10
    std::vector<Text*> levelLabels;  // two labels that show the level
    Text* winMoney = nullptr;        // the reward on the win screen
    Text* moneyText = nullptr;
    Text* price1 = nullptr;
    Text* price2 = nullptr;
    Text* upgradeLabel1 = nullptr;
    Text* upgradeLabel2 = nullptr;
    Button* buy1 = nullptr;
    Button* buy2 = nullptr;
    CoinTweenPanel* coinPanel = nullptr;
    Transform* counter = nullptr;            // bezierEnd
    Transform* rewardStart = nullptr;        // bezierStart
    std::vector<Destination*> destinations;  // one per map, on its end point
    std::vector<GameObject*> maps;
    std::vector<GameObject*> winCams;
};

}  // namespace ss::test
