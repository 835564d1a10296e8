#include "level_scene.h"

#include "combat/buff.h"
#include "engine/runtime.h"
#include "platform/scene.h"

namespace ss::test {

namespace {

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

LevelFixture::LevelFixture() : settings(InstallTestServices(world)) {}

void LevelFixture::Build(const LevelSceneOptions& options) {
    squadScene = std::make_unique<SquadScene>(world, SquadSceneOptions{.createSoliderCount = options.soliderCount});
    squad = squadScene->manager;
    carrier = squadScene->carrier;

    GameObject* uiObject = world.CreateObject("UI", nullptr, /*active=*/false);
    ui = uiObject->AddComponent<UIManager>();
    ui->StartCanvas = Child(world, *uiObject, "StartCanvas");
    ui->UpgradeCanvas = Child(world, *uiObject, "UpgradeCanvas");
    ui->SliderCanvas = Child(world, *uiObject, "SliderCanvas");
    ui->WinCanvas = Child(world, *uiObject, "WinCanvas");
    ui->FailCanvas = Child(world, *uiObject, "FailCanvas");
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
        cam->transform().localPosition({static_cast<float>(k), 10.0f, -20.0f});
        Child(world, *map, "EndPoint", "EndPoint")->transform().localPosition({0, 0, 100.0f + static_cast<float>(k)});
        Child(world, *map, "Gate")->AddComponent<Buff>();
        maps.push_back(map);
        winCams.push_back(cam);
        level->maps.emplace_back(map);
    }
    levelObject->SetActive(true);
}

int LevelFixture::ActiveMap() const {
    int active = -1;
    for (size_t k = 0; k < maps.size(); ++k) {
        if (!maps[k]->activeSelf()) continue;
        if (active != -1) return -2;
        active = static_cast<int>(k);
    }
    return active;
}

void LevelFixture::Win() {
    level->gameSuccess = true;
    level->GameSuccess();
}

}  // namespace ss::test
