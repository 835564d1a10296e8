/*
 * Builds a whole level in code and offers the few actions that tests take on it. Build makes the
 * squad first, then the HUD tree, then the living-entity registry, the camera and the maps, and
 * wires the objects into the UIManager and LevelManager fields. Afterwards a test steps the world,
 * drives it through Tap, EnterEndPoint or Win, and reads results through the fixture's pointers.
 * Build appends to the fixture's lists, so it should run once per fixture.
 */
#include "level_scene.h"

#include "combat/buff.h"
#include "combat/living_entity.h"
#include "engine/runtime.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "ui/coin_tween.h"

namespace ss::test {

namespace {

// Called from the constructor's initialiser list because the settings member is a reference and
// needs the service to exist. A test can therefore store values before it calls Build.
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

GameObject* CanvasChild(World& world, GameObject& parent, const char* name, int sortingOrder) {
    GameObject* object = Child(world, parent, name);
    object->AddComponent<Canvas>()->sortingOrder(sortingOrder);
    return object;
}

// An element centred on a screen point (anchors at the bottom-left corner).
template <class T>
T* Element(World& world, GameObject& parent, const char* name, glm::vec2 centre, glm::vec2 size) {
    GameObject* object = Child(world, parent, name);
    auto* rect = object->AddComponent<RectTransform>();
    rect->anchorMin({0, 0});
    rect->anchorMax({0, 0});
    rect->sizeDelta(size);
    rect->anchoredPosition(centre);
    return object->AddComponent<T>();
}

// Labels ignore the pointer, so a press on a price or level text reaches the button or tap area
// behind it.
Text* Label(World& world, GameObject& parent, const char* name, glm::vec2 centre) {
    Text* text = Element<Text>(world, parent, name, centre, {300, 80});
    text->raycastTarget(false);
    return text;
}

// The image ignores the pointer: coins live on the canvas of order 20, above the shop, and would
// otherwise take presses meant for the buttons.
ObjectTemplate MakeCoinTemplate(World& world) {
    GameObject* root = world.CreateTemplate("Coin");
    root->AddComponent<RectTransform>()->sizeDelta({60, 60});
    root->AddComponent<Image>()->raycastTarget(false);
    root->AddComponent<CoinTween>();
    root->SetActive(false);
    return world.FindTemplate("Coin");
}

}  // namespace

LevelFixture::LevelFixture() : settings(InstallTestServices(world)) {}

void LevelFixture::Build(const LevelSceneOptions& options) {
    // With freshInstall no count is written to the settings, and soliderCount then plays no part
    // in the scene.
    squadScene = std::make_unique<SquadScene>(
        world, SquadSceneOptions{.createSoliderCount = options.soliderCount,
                                 .storeSoliderCount = !options.freshInstall});
    squad = squadScene->manager;
    carrier = squadScene->carrier;

    // The root stays inactive until the tree is complete and the UIManager fields are set, so the
    // manager does not wake with null references.
    GameObject* uiObject = world.CreateObject("UI", nullptr, /*active=*/false);
    ui = uiObject->AddComponent<UIManager>();

    GameObject* hud = CanvasChild(world, *uiObject, "Hud", 0);
    moneyText = Label(world, *hud, "Money", {540, 1850});
    counter = &moneyText->transform();
    ui->MoneyText = moneyText;
    ui->bezierEnd = counter;

    GameObject* start = CanvasChild(world, *uiObject, "StartCanvas", 5);
    // Centre 1280 and height 1280 cover y from 640 to 1920, which leaves the bottom 640 units to
    // the shop panel. Alpha 0 keeps the area invisible.
    Element<Image>(world, *start, "TapArea", {540, 1280}, {1080, 1280})->color({1, 1, 1, 0});
    for (const char* name : {"StartLevel", "HudLevel"}) {
        levelLabels.push_back(Label(world, *start, name, {540, 1700}));
        ui->LevelText.emplace_back(levelLabels.back());
    }
    ui->StartCanvas = start;

    GameObject* shop = CanvasChild(world, *uiObject, "UpgradeCanvas", 10);
    Element<Image>(world, *shop, "Panel", {540, 320}, {1080, 640});
    // The buttons cover y from 300 to 500, the first x from 70 to 470 and the second x from 610 to
    // 1010. kShopPanel at (540, 100) lies below both, so it hits the panel alone; moving a button
    // means checking that point again.
    buy1 = Element<Button>(world, *shop, "Button1", kButton1, {400, 200});
    buy2 = Element<Button>(world, *shop, "Button2", kButton2, {400, 200});
    for (Button* button : {buy1, buy2}) button->gameObject().AddComponent<Image>();
    // These positions count from the button's own bottom-left corner: in a button 400 wide, x =
    // 200 is the middle, with the price at height 60 and the level at 140.
    price1 = Label(world, buy1->gameObject(), "Price", {200, 60});
    price2 = Label(world, buy2->gameObject(), "Price", {200, 60});
    upgradeLabel1 = Label(world, buy1->gameObject(), "Level", {200, 140});
    upgradeLabel2 = Label(world, buy2->gameObject(), "Level", {200, 140});
    ui->UpgradeCanvas = shop;
    ui->button1 = buy1;
    ui->button2 = buy2;
    ui->needMoenyText1 = price1;
    ui->needMoenyText2 = price2;
    ui->levelText1 = upgradeLabel1;
    ui->levelText2 = upgradeLabel2;

    GameObject* sliderScreen = CanvasChild(world, *uiObject, "SliderCanvas", 0);
    Slider* squadSlider = Element<Slider>(world, *sliderScreen, "Slider", {540, 300}, {800, 60});
    squadSlider->minValue(-100.0f);
    squadSlider->maxValue(100.0f);
    ui->SliderCanvas = sliderScreen;
    ui->slider = squadSlider;

    GameObject* win = CanvasChild(world, *uiObject, "WinCanvas", 10);
    winMoney = Label(world, *win, "Reward", {540, 960});
    rewardStart = &winMoney->transform();
    ui->WinCanvas = win;
    ui->winCanvasMoney = winMoney;
    ui->bezierStart = rewardStart;
    ui->FailCanvas = CanvasChild(world, *uiObject, "FailCanvas", 10);

    GameObject* coins = CanvasChild(world, *uiObject, "Coins", 20);
    GameObject* panelObject = Child(world, *coins, "CoinPanel");
    panelObject->AddComponent<RectTransform>()->sizeDelta({1080, 1920});
    coinPanel = panelObject->AddComponent<CoinTweenPanel>();
    coinPanel->coinTweenTemplate = MakeCoinTemplate(world);
    Child(world, *panelObject, "Coins");
    Element<RectTransform>(world, *panelObject, "BezierControlPoint", {540, 1200}, {10, 10});
    Element<RectTransform>(world, *panelObject, "TempRect", {0, 0}, {10, 10});
    ui->coinTweenPanel = coinPanel;

    // Both end screens are switched off before the root is switched on, so they are never shown at
    // the start.
    ui->WinCanvas->SetActive(false);
    ui->FailCanvas->SetActive(false);
    uiObject->SetActive(true);

    living = world.CreateObject("Enemy")->AddComponent<LivingEntity>();
    living->maxHealth = 10.0f;
    mainCam = world.CreateObject("MainCamera");
    // Held inactive like the UI root, until the camera and the full list of maps are in place.
    GameObject* levelObject = world.CreateObject("Level", nullptr, /*active=*/false);
    level = levelObject->AddComponent<LevelManager>();
    level->mainCam = mainCam;
    for (int k = 0; k < options.mapCount; ++k) {
        GameObject* map = world.CreateObject("Map" + std::to_string(k));
        GameObject* cam = Child(world, *map, "WinCam", "WinCam");
        // The index is worked into the positions so that a test can tell the maps apart: map 3 has
        // its camera at x = 3 and its end point at z = 103.
        cam->transform().localPosition({static_cast<float>(k), 10.0f, -20.0f});
        GameObject* end = Child(world, *map, "EndPoint", "EndPoint");
        end->transform().localPosition({0, 0, 100.0f + static_cast<float>(k)});
        end->AddComponent<BoxCollider>()->isTrigger(true);
        destinations.push_back(end->AddComponent<Destination>());
        Child(world, *map, "Gate")->AddComponent<Buff>();
        maps.push_back(map);
        winCams.push_back(cam);
        level->maps.emplace_back(map);
    }
    levelObject->SetActive(true);
}

// The runner is a bare tagged object with a collider, not a soldier from the pool. The hook is
// called directly, so no physics step is needed. The map index must be within the maps that Build
// made.
void LevelFixture::EnterEndPoint(int map, const char* tag) {
    GameObject* runner = world.CreateObject(std::string("Runner ") + tag);
    runner->tag(tag);
    Collider* collider = runner->AddComponent<BoxCollider>();
    // The contact as physics delivers it to the end point's components.
    ComponentHooks::TriggerEnter(*destinations[static_cast<size_t>(map)], *collider);
}

// The Step between press and release puts them in different frames; both frames have run when this
// returns.
void LevelFixture::Tap(glm::vec2 point) {
    world.input().QueuePointerDown(point);
    Step();
    world.input().QueuePointerUp(point);
    Step();
}

int LevelFixture::ActiveMap() const {
    int active = -1;
    for (size_t k = 0; k < maps.size(); ++k) {
        if (!maps[k]->activeSelf()) continue;
        // A second active map ends the search at once: with maps 1 and 3 active, active is already
        // 1 when k reaches 3, and the result is -2.
        if (active != -1) return -2;
        active = static_cast<int>(k);
    }
    return active;
}

void LevelFixture::Win() {
    // The flag is raised before the call, and neither a collider nor a frame is involved, unlike
    // EnterEndPoint.
    level->gameSuccess = true;
    level->GameSuccess();
}

}  // namespace ss::test
