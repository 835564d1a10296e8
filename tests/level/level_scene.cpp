/*
 * Builds a small playable level in code and gives tests shortcuts into its flow. The constructor
 * installs the services, then Build creates the squad, the screens, the camera and the maps,
 * wiring each manager while its object is inactive and activating it last. The maps, win cameras
 * and destinations are stored in step, so one index names the same map in all three lists.
 * EnterEndPoint and Win then drive the level flow directly, and ActiveMap reads back which map it
 * shows.
 */
#include "level_scene.h"

#include "combat/buff.h"
#include "engine/runtime.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace ss::test {

namespace {

// Settings are kept in memory, so one test's progress cannot reach the next.
Settings& InstallTestServices(World& world) {
    RuntimeOptions options;
    options.inMemorySettings = true;
    InstallServices(world, options);
    return world.Service<Settings>();
}

GameObject* Child(World& world, GameObject& parent, const char* name, const char* tag = nullptr) {
    GameObject* child = world.CreateObject(name, &parent.transform());
    if (tag != nullptr) child->tag(tag);
    return child;
}

}  // namespace

// The settings member is a reference, so the services must be installed before it can bind. The
// world belongs to the base class and therefore exists by then.
LevelFixture::LevelFixture() : settings(InstallTestServices(world)) {}

void LevelFixture::Build(const LevelSceneOptions& options) {
    squadScene = std::make_unique<SquadScene>(world, SquadSceneOptions{.createSoliderCount = options.soliderCount});
    squad = squadScene->manager;
    carrier = squadScene->carrier;

    // Inactive until its canvases and labels are set, so the manager does not go live half wired.
    GameObject* uiObject = world.CreateObject("UI", nullptr, /*active=*/false);
    ui = uiObject->AddComponent<UIManager>();
    ui->StartCanvas = Child(world, *uiObject, "StartCanvas");
    ui->UpgradeCanvas = Child(world, *uiObject, "UpgradeCanvas");
    ui->SliderCanvas = Child(world, *uiObject, "SliderCanvas");
    ui->WinCanvas = Child(world, *uiObject, "WinCanvas");
    ui->FailCanvas = Child(world, *uiObject, "FailCanvas");
    for (const char* name : {"StartLevel", "HudLevel"}) {
        levelLabels.push_back(Child(world, *ui->StartCanvas.Get(), name)->AddComponent<Text>());
        ui->LevelText.emplace_back(levelLabels.back());
    }
    winMoney = Child(world, *ui->WinCanvas.Get(), "Reward")->AddComponent<Text>();
    ui->winCanvasMoney = winMoney;
    ui->WinCanvas->SetActive(false);
    ui->FailCanvas->SetActive(false);
    uiObject->SetActive(true);

    mainCam = world.CreateObject("MainCamera");
    GameObject* levelObject = world.CreateObject("Level", nullptr, /*active=*/false);
    level = levelObject->AddComponent<LevelManager>();
    level->mainCam = mainCam;
    for (int k = 0; k < options.mapCount; ++k) {
        GameObject* map = world.CreateObject("Map" + std::to_string(k));
        GameObject* cam = Child(world, *map, "WinCam", "WinCam");
        // The index is part of both positions so that a test can tell maps apart: map 2 has its
        // camera at x = 2 and its end point at z = 102.
        cam->transform().localPosition({static_cast<float>(k), 10.0f, -20.0f});
        GameObject* end = Child(world, *map, "EndPoint", "EndPoint");
        end->transform().localPosition({0, 0, 100.0f + static_cast<float>(k)});
        end->AddComponent<BoxCollider>()->isTrigger(true);
        destinations.push_back(end->AddComponent<Destination>());
        Child(world, *map, "Gate")->AddComponent<Buff>();
        // Maps are left active here; showing a single one is the level manager's work.
        maps.push_back(map);
        winCams.push_back(cam);
        level->maps.emplace_back(map);
    }
    levelObject->SetActive(true);
}

// No physics step is involved, so the runner's position does not matter. The map index is not
// checked and must be below the map count.
void LevelFixture::EnterEndPoint(int map, const char* tag) {
    GameObject* runner = world.CreateObject(std::string("Runner ") + tag);
    runner->tag(tag);
    Collider* collider = runner->AddComponent<BoxCollider>();
    // The contact as physics delivers it to the end point's components.
    ComponentHooks::TriggerEnter(*destinations[static_cast<size_t>(map)], *collider);
}

int LevelFixture::ActiveMap() const {
    int active = -1;
    for (size_t k = 0; k < maps.size(); ++k) {
        // This reads the map's own flag, not that of its parents.
        if (!maps[k]->activeSelf()) continue;
        if (active != -1) return -2;
        active = static_cast<int>(k);
    }
    return active;
}

void LevelFixture::Win() {
    // The flag is set before the call, so GameSuccess runs with the win already recorded.
    level->gameSuccess = true;
    level->GameSuccess();
}

}  // namespace ss::test
