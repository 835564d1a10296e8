/*
 * Builds in code a scene in which the squad manager can run, and lets tests file soldiers by hand
 * and inspect the result. The constructor makes the pool, the soldier template, the optional level
 * and HUD, the carrier with its points, and last the manager. Ground and Stack take clones from
 * the pool through NewSolider, file them in the manager's dictionaries and raise its alive count.
 * CheckFormation compares those dictionaries with the carrier's children and reports in words
 * where they disagree.
 */
#include "squad_scene.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "combat/gun_controller.h"
#include "combat/item.h"
#include "engine/runtime.h"
#include "level/level_manager.h"
#include "level/register_game_components.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/settings.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "pool/object_pool_manager.h"

namespace ss::test {

namespace {

constexpr int kGunLevels = 4;
constexpr int kLevelItems = 6;
constexpr int kSoliderLayer = 9;

const char* SideName(SquadSide side) {
    return side == SquadSide::Left ? "left" : "right";
}

const char* BucketName(Bucket bucket) {
    switch (bucket) {
        case Bucket::Ground:
            return "ground";
        case Bucket::Mid:
            return "middle stack";
        case Bucket::Outer:
            return "outer stack";
    }
    return "?";
}

}  // namespace

SquadScene::SquadScene(World& w, const SquadSceneOptions& options) : world(w) {
    // The Tweens service stands for the whole set: a world whose fixture has already installed its
    // services keeps them, along with the settings stored there.
    if (world.TryService<Tweens>() == nullptr) {
        RuntimeOptions runtime;
        runtime.inMemorySettings = true;
        InstallServices(world, runtime);
    }
    RegisterGameComponents(world.componentTypes());
    world.CreateObject("ObjectPoolManager")->AddComponent<ObjectPoolManager>();
    // The count has to be stored by now, because the manager is switched on at the end of this
    // constructor.
    if (options.storeSoliderCount) {
        world.Service<Settings>().SetInt(SolidersManager::SoliderCountKey,
                                         options.createSoliderCount);
    }

    // Soldiers stand close and in stacks: their layer does not touch itself, as in the game.
    PhysicsSettings physics = world.Service<Physics>().settings();
    // This changes a local copy; the rule takes effect when the copy is handed back on the next
    // line.
    physics.IgnoreLayerCollision(kSoliderLayer, kSoliderLayer);
    world.Service<Physics>().settings(physics);
    // Everything down to FindTemplate hangs below this root, so each clone from the pool has its
    // own gun, figure and items.
    GameObject* root = world.CreateTemplate("Solider");
    root->tag("Solider");
    root->layer(kSoliderLayer);
    GameObject* gunObject = world.CreateObject("Gun", &root->transform());
    gunObject->AddComponent<GunController>();
    for (int i = 0; i < kGunLevels; ++i)
        world.CreateObject("GunLevel" + std::to_string(i), &gunObject->transform());
    Rigidbody* body = root->AddComponent<Rigidbody>();
    body->useGravity(false);
    body->freezeRotation(true);
    auto* capsule = root->AddComponent<CapsuleCollider>();
    capsule->radius(0.2f);
    capsule->height(1.0f);
    capsule->center({0.0f, 0.5f, 0.0f});
    MaterialLibrary& materials = world.Service<Graphics>().materials();
    aliveMaterial = materials.Create("SoliderAlive", {0.2f, 0.5f, 1.0f, 1.0f});
    deadMaterial = materials.Create("SoliderDead", {0.3f, 0.3f, 0.3f, 1.0f});
    itemMaterial = materials.Create("Item", {0.8f, 0.7f, 0.1f, 1.0f});
    GameObject* figure = world.CreateObject("Body", &root->transform());
    figure->AddComponent<SkinnedMeshRenderer>()->sharedMaterial(aliveMaterial);
    auto* animator = root->AddComponent<Animator>();
    animator->parameters().push_back({Solider::kStartMovingParameter, false});
    animator->states().push_back({"idle", AnimPose::Idle, 1.0f});
    animator->states().push_back({"run", AnimPose::Run, 1.0f});
    animator->states().push_back({Solider::kDieState, AnimPose::Die, 1.0f});
    // One bool drives both transitions: true takes idle to run and false takes run back to idle.
    // No transition leads to the die state, so the parameter alone cannot reach it.
    animator->transitions().push_back({"idle", "run", Solider::kStartMovingParameter, true});
    animator->transitions().push_back({"run", "idle", Solider::kStartMovingParameter, false});
    auto* solider = root->AddComponent<Solider>();
    solider->deadMaterial = deadMaterial;
    // The two lists run in parallel: levelItems[2] is the object "Item2" and allItems[2] is the
    // Item component on the piece below it. Keep both appends in the same pass so the indexes
    // continue to match.
    for (int i = 0; i < kLevelItems; ++i) {
        GameObject* item = world.CreateObject("Item" + std::to_string(i), &root->transform());
        GameObject* piece = world.CreateObject("Piece", &item->transform());
        piece->AddComponent<MeshRenderer>()->sharedMaterial(itemMaterial);
        Item* equipment = piece->AddComponent<Item>();
        equipment->originalMaterial = itemMaterial;
        solider->levelItems.emplace_back(item);
        solider->allItems.emplace_back(equipment);
    }
    soliderTemplate = world.FindTemplate("Solider");

    // Made before the squad manager, so the level and the HUD already exist when that manager is
    // switched on.
    if (options.withLevelAndHud) {
        GameObject* levelObject = world.CreateObject("LevelManager");
        level = levelObject->AddComponent<LevelManager>();
        level->endPoint = &world.CreateObject("EndPoint")->transform();
        level->endPoint->position({0.0f, 0.0f, 100.0f});
        GameObject* uiObject = world.CreateObject("UIManager");
        ui = uiObject->AddComponent<UIManager>();
        Slider* squadSlider =
            world.CreateObject("Slider", &uiObject->transform())->AddComponent<Slider>();
        squadSlider->minValue(-100.0f);
        squadSlider->maxValue(100.0f);
        ui->slider = squadSlider;
    }

    GameObject* carrierObject = world.CreateObject("SolidersParent");
    carrier = carrierObject->AddComponent<SolidersParent>();
    leftTrans_ = &world.CreateObject("Left", &carrierObject->transform())->transform();
    rightTrans_ = &world.CreateObject("Right", &carrierObject->transform())->transform();
    for (int k = 0; k < options.pointsPerSide; ++k) {
        // The half step keeps the gap across the centre line equal to the gap within a side: with
        // a spacing of 0.5 the right points lie at 0.25, 0.75 and 1.25, and the left ones mirror
        // them. Point 0 is the one nearest the centre.
        const float x = options.pointSpacing * (static_cast<float>(k) + 0.5f);
        const std::string number = std::to_string(k);
        world.CreateObject(std::string("L").append(number), leftTrans_)
            ->transform()
            .localPosition({-x, 0.0f, 0.0f});
        world.CreateObject(std::string("R").append(number), rightTrans_)
            ->transform()
            .localPosition({x, 0.0f, 0.0f});
    }

    // Designer values are set before the manager wakes, as a loaded scene would set them.
    GameObject* managerObject = world.CreateObject("SolidersManager", nullptr, false);
    manager = managerObject->AddComponent<SolidersManager>();
    manager->solidersParent = carrier;
    // These counts must equal the number of points made above; CheckFormation also uses them as
    // the capacity of a ground row.
    manager->leftHorizontalCount = options.pointsPerSide;
    manager->rightHorizontalCount = options.pointsPerSide;
    manager->soliderTemplate = soliderTemplate;
    manager->soliderHeight = options.soliderHeight;
    manager->intervalZ = options.intervalZ;
    manager->leftTrans = leftTrans_;
    manager->rightTrans = rightTrans_;
    managerObject->SetActive(true);
}

// The clone goes under the carrier, where LivingSoliders looks for it, but into no bucket. The
// caller must file it, or CheckFormation reports a living soldier in no bucket.
Solider* SquadScene::NewSolider() {
    Transform* clone = ObjectPoolManager::Instance(world)->Spawn(
        soliderTemplate, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), -1.0f);
    clone->SetParent(&carrier->transform());
    return clone->gameObject().GetComponent<Solider>();
}

// Although the method is const, it returns the manager's own dictionary, so writing through the
// result changes the live squad. Outer leaves the switch and reaches the last return.
SoliderDict& SquadScene::Dict(SquadSide side, Bucket bucket) const {
    const bool left = side == SquadSide::Left;
    switch (bucket) {
        case Bucket::Ground:
            return left ? manager->horizontalLeftSoliderDict : manager->horizontalRightSoliderDict;
        case Bucket::Mid:
            return left ? manager->midHorLeftDict : manager->midHorRightDict;
        case Bucket::Outer:
            break;
    }
    return left ? manager->leftmostDict : manager->rightmostDict;
}

std::vector<Solider*> SquadScene::Ground(SquadSide side, int row,
                                         std::initializer_list<int> points) {
    // Missing rows below the wanted one are added too, since CheckFormation reports a gap in the
    // ground rows: row 2 on an empty side creates 0, 1 and 2. The loop takes Count() as the next
    // free key, which holds only while the rows run from 0 without a gap.
    SoliderDict& ground = Dict(side, Bucket::Ground);
    while (ground.Count() <= row) ground.GetOrAdd(ground.Count());
    std::vector<Solider*> made;
    for (int point : points) {
        Solider* s = NewSolider();
        s->HorizontalNum = row;
        s->index = point;
        ground.Find(row)->emplace_back(s);
        made.push_back(s);
    }
    // Soldiers filed by hand bypass the manager, so its alive count is raised here by the number
    // made.
    manager->aliveSolidersCount(manager->aliveSolidersCount() + static_cast<int>(made.size()));
    return made;
}

// Adds on top of what the row already holds: three more on a stack of 2 get the indexes 2, 3 and
// 4. A count of 0 still creates the row, with an empty list.
std::vector<Solider*> SquadScene::Stack(SquadSide side, Bucket bucket, int row, int count) {
    SoliderList* stack = Dict(side, bucket).GetOrAdd(row);
    std::vector<Solider*> made;
    for (int i = 0; i < count; ++i) {
        Solider* s = NewSolider();
        s->HorizontalNum = row;
        s->index = static_cast<int>(stack->size());
        stack->emplace_back(s);
        made.push_back(s);
    }
    manager->aliveSolidersCount(manager->aliveSolidersCount() + count);
    return made;
}

// A missing row and an empty one both give an empty vector. A destroyed soldier shows as -999, so
// the other entries keep their positions.
std::vector<int> SquadScene::Indexes(SquadSide side, Bucket bucket, int row) const {
    std::vector<int> out;
    if (const SoliderList* list = Dict(side, bucket).Find(row)) {
        for (const Ref<Solider>& s : *list) out.push_back(s ? s->index : -999);
    }
    return out;
}

// The order is left before right, then ground, middle and outer. Entries are not filtered: a
// destroyed soldier comes out as null, and one filed twice appears twice.
std::vector<Solider*> SquadScene::FiledSoliders() const {
    std::vector<Solider*> out;
    for (SquadSide side : {SquadSide::Left, SquadSide::Right}) {
        for (Bucket bucket : {Bucket::Ground, Bucket::Mid, Bucket::Outer}) {
            Dict(side, bucket).ForEach([&](int, const SoliderList& list) {
                for (const Ref<Solider>& s : list) out.push_back(s.Get());
            });
        }
    }
    return out;
}

// Works from the carrier's children and not from the buckets, which makes it an independent list
// to check the buckets against. Clones that are switched off are left out, and so is everyone
// while the carrier itself is inactive.
std::vector<Solider*> SquadScene::LivingSoliders() const {
    std::vector<Solider*> out;
    for (Transform* child : carrier->transform().children()) {
        Solider* s = child->gameObject().GetComponent<Solider>();
        if (s != nullptr && !s->isDead && child->gameObject().activeInHierarchy()) out.push_back(s);
    }
    return out;
}

// Relies on the constructor having made point k as child k of its side; k must be from 0 to
// pointsPerSide - 1. The position is local to that side's transform.
glm::vec3 SquadScene::Point(SquadSide side, int k) const {
    return (side == SquadSide::Left ? leftTrans_ : rightTrans_)
        ->GetChild(static_cast<size_t>(k))
        .localPosition();
}

// Returns an empty string when the formation holds together, and otherwise all the problems found,
// so a test can compare with "" and see the details on failure. The walk over the buckets fills
// seen, which the two loops at the end depend on.
std::string CheckFormation(const SquadScene& scene) {
    std::ostringstream problems;
    std::map<const Solider*, int> seen;
    for (SquadSide side : {SquadSide::Left, SquadSide::Right}) {
        const int capacity = side == SquadSide::Left ? scene.manager->leftHorizontalCount
                                                     : scene.manager->rightHorizontalCount;
        for (Bucket bucket : {Bucket::Ground, Bucket::Mid, Bucket::Outer}) {
            const SoliderDict& dict = scene.Dict(side, bucket);
            dict.ForEach([&](int row, const SoliderList& list) {
                const std::string where = std::string(SideName(side)) + " " + BucketName(bucket) +
                                          " " + std::to_string(row);
                for (const Ref<Solider>& entry : list) {
                    const Solider* s = entry.Get();
                    // A destroyed soldier has to be skipped before the checks below read its
                    // fields, and it does not enter seen.
                    if (s == nullptr) {
                        problems << where << ": destroyed soldier; ";
                        continue;
                    }
                    ++seen[s];
                    if (s->isDead) problems << where << ": dead soldier; ";
                    if (s->transform().parent() != &scene.carrier->transform()) {
                        problems << where << ": a soldier not under the carrier; ";
                    }
                    if (s->HorizontalNum != row) {
                        problems << where << ": soldier with HorizontalNum " << s->HorizontalNum
                                 << "; ";
                    }
                }
                // Only a ground row is limited by the points on its side; a stack may be of any
                // height.
                if (bucket == Bucket::Ground && static_cast<int>(list.size()) > capacity) {
                    problems << where << ": " << list.size() << " soldiers over capacity "
                             << capacity << "; ";
                }
            });
            if (bucket == Bucket::Ground) {
                // Without a gap the keys are exactly 0 to Count() - 1. Rows 0, 1 and 3 give a
                // count of 3, and the loop reports row 2. Stacks may stand over some rows and not
                // others, so they are not checked.
                for (int row = 0; row < dict.Count(); ++row) {
                    if (!dict.Contains(row))
                        problems << SideName(side) << " ground rows have a gap at " << row << "; ";
                }
            }
        }
    }
    // The tally spans both sides and all buckets, so it catches a soldier filed in two places as
    // well as one listed twice in a row.
    for (const auto& [s, times] : seen) {
        if (times > 1) problems << "a soldier is filed " << times << " times; ";
    }
    // The opposite direction: a soldier still alive under the carrier that the manager has lost
    // track of.
    for (const Solider* s : scene.LivingSoliders()) {
        if (seen.find(s) == seen.end()) problems << "a living soldier in no bucket; ";
    }
    return problems.str();
}

}  // namespace ss::test
