#include "level_scene.h"

#include "combat/buff.h"
#include "engine/services.h"
#include "level/register_game_components.h"
#include "platform/scene.h"
#include "pool/object_pool_manager.h"
#include "squad/solider.h"

namespace ss::test {

namespace {

Settings& InstallTestServices(World& world) {
    InstallTweens(world);
    return InstallSettings(world, "", /*inMemory=*/true);
}

GameObject* Child(World& world, GameObject& parent, const char* name, const char* tag = nullptr) {
    GameObject* child = world.CreateObject(name, &parent.transform());
    if (tag != nullptr) child->tag(tag);
    return child;
}

}  // namespace

LevelFixture::LevelFixture() : settings(InstallTestServices(world)) {
    RegisterGameComponents(world.componentTypes());
}

void LevelFixture::Build(const LevelSceneOptions& options) {
    world.CreateObject("Pools")->AddComponent<ObjectPoolManager>();

    GameObject* soldier = world.CreateTemplate("Solider");
    soldier->tag("Solider");
    soldier->AddComponent<Solider>();

    GameObject* carrierObject = world.CreateObject("Carrier");
    carrier = carrierObject->AddComponent<SolidersParent>();
    GameObject* left = Child(world, *carrierObject, "Left");
    GameObject* right = Child(world, *carrierObject, "Right");
    for (int k = 0; k < 5; ++k) {
        Child(world, *left, "point")->transform().localPosition({-0.6f * static_cast<float>(k + 1), 0, 0});
        Child(world, *right, "point")->transform().localPosition({0.6f * static_cast<float>(k + 1), 0, 0});
    }
    settings.SetInt("SoliderCount", options.soliderCount);
    GameObject* squadObject = world.CreateObject("Squad", nullptr, /*active=*/false);
    squad = squadObject->AddComponent<SolidersManager>();
    squad->solidersParent = carrier;
    squad->soliderTemplate = ObjectTemplate(soldier);
    squad->leftTrans = &left->transform();
    squad->rightTrans = &right->transform();
    squad->createSoliderCount = options.soliderCount;
    squadObject->SetActive(true);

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
