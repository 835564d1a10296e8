// A level scene built in code for the level-flow tests: the services, the squad scene
// (pool manager, soldier template, carrier and squad manager), the screens, a main camera
// and N maps, each with a win camera, an end point and a buff gate, and the level manager
// over them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "level/destination.h"
#include "level/level_manager.h"
#include "platform/ui.h"
#include "platform/settings.h"
#include "platform/world.h"
#include "squad/soliders_manager.h"
#include "squad/soliders_parent.h"
#include "ui/ui_manager.h"
#include "squad_scene.h"
#include "world_fixture.h"

namespace ss::test {

struct LevelSceneOptions {
    int mapCount = 5;
    // Soldiers the squad builds (stored as "SoliderCount" and set on the manager).
    int soliderCount = 2;
};

class LevelFixture : public WorldFixture {
protected:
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

    Settings& settings;
    std::unique_ptr<SquadScene> squadScene;
    LevelManager* level = nullptr;
    SolidersManager* squad = nullptr;
    SolidersParent* carrier = nullptr;
    UIManager* ui = nullptr;
    GameObject* mainCam = nullptr;
    std::vector<Text*> levelLabels;  // two labels that show the level
    Text* winMoney = nullptr;        // the reward on the win screen
    std::vector<Destination*> destinations;  // one per map, on its end point
    std::vector<GameObject*> maps;
    std::vector<GameObject*> winCams;
};

}  // namespace ss::test
