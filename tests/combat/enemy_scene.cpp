/*
 * Builds enemies, money pickup templates and ground slabs in code, and gives tests access to an
 * enemy's parts. An enemy is put together while its root is inactive and is switched on only once
 * its references and health are set. The parts are later looked up by the names given to them
 * here, so a name must change in both places. Materials are shared by name within a world, which
 * lets a test compare an enemy's body with the alive or dead material.
 */
#include "enemy_scene.h"

#include <gtest/gtest.h>

#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/world_text.h"

namespace ss::test {

namespace {

constexpr int kEnemyLayer = 10;

// Finds before it creates, so repeated calls hand back the same material. Comparisons such as body
// material against AliveMaterial depend on that.
Material NamedMaterial(World& world, const char* name) {
    MaterialLibrary& library = world.Service<Graphics>().materials();
    Material found = library.Find(name);
    return found ? found : library.Create(name);
}

// The path must name a part still under the enemy: a missing one fails the test here and yields
// null, which the callers dereference.
Transform* Part(const Enemy& enemy, const char* path) {
    Transform* part = enemy.transform().Find(path);
    EXPECT_NE(part, nullptr) << path;
    return part;
}

}  // namespace

Material AliveMaterial(World& world) {
    return NamedMaterial(world, "EnemyAlive");
}

Material DeadMaterial(World& world) {
    return NamedMaterial(world, "EnemyDead");
}

Enemy* MakeFullEnemy(World& world, const EnemyDesign& design) {
    // Created inactive, so that the enemy wakes at SetActive below with its type, health, shield
    // and foot point already in place.
    GameObject* root = world.CreateObject(design.name, nullptr, false);
    root->transform().position(design.position);
    root->layer(kEnemyLayer);
    BoxCollider* box = root->AddComponent<BoxCollider>();
    // Two units high and centred at y = 1, the box runs from the enemy's origin up to y = 2, and
    // its front and back faces lie 0.4 from the middle.
    box->size({1.6f, 2.0f, 0.8f});
    box->center({0.0f, 1.0f, 0.0f});
    Animator* animator = root->AddComponent<Animator>();
    animator->states().push_back({"idle", AnimPose::Idle, 1.0f});
    animator->states().push_back({"die", AnimPose::Die, 1.0f});

    GameObject* body = world.CreateObject("Body", &root->transform());
    body->transform().localPosition({0.0f, 1.0f, 0.0f});
    body->AddComponent<SkinnedMeshRenderer>()->sharedMaterial(AliveMaterial(world));
    GameObject* text = world.CreateObject("HealthText", &root->transform());
    text->transform().localPosition({0.0f, 2.5f, 0.0f});
    text->AddComponent<WorldText>();
    GameObject* foot = world.CreateObject("FootCheck", &root->transform());
    foot->transform().localPosition({0.0f, design.footHeight, 0.0f});
    GameObject* fake = world.CreateObject("FakeShield", &root->transform());

    GameObject* shield = world.CreateObject("Shield", &root->transform());
    shield->transform().localPosition({0.0f, 1.0f, 0.6f});
    shield->transform().localScale({1.0f, 1.5f, 1.0f});
    for (int i = 0; i < design.shieldPieces; ++i) {
        GameObject* piece = world.CreateObject("Piece" + std::to_string(i), &shield->transform());
        // Each piece gets its own pose, so a mixed-up reset shows. Pieces 0, 1 and 2 sit at x =
        // -0.4, 0 and 0.4, at y = 0, 0.2 and 0.4, turned by 0, 10 and 20 degrees.
        piece->transform().localPosition({0.4f * static_cast<float>(i - 1), 0.2f * i, 0.0f});
        piece->transform().localEulerAngles({0.0f, 10.0f * i, 0.0f});
        Rigidbody* rb = piece->AddComponent<Rigidbody>();
        rb->isKinematic(true);
    }

    Enemy* enemy = root->AddComponent<Enemy>();
    enemy->LivingType = design.type;
    enemy->maxHealth = design.health;
    enemy->moneyTemplate = design.moneyTemplate;
    enemy->footCheck = &foot->transform();
    enemy->deadMaterial = DeadMaterial(world);
    enemy->layerMask = static_cast<int>(LayerBit(kGroundLayer));
    enemy->fakeShield = fake;
    enemy->shield = &shield->transform();
    root->SetActive(true);
    return enemy;
}

ObjectTemplate MakeMoneyTemplate(World& world, int money) {
    GameObject* root = world.CreateTemplate("Money");
    Rigidbody* body = root->AddComponent<Rigidbody>();
    body->useGravity(false);
    SphereCollider* trigger = root->AddComponent<SphereCollider>();
    trigger->isTrigger(true);
    trigger->radius(0.4f);
    root->AddComponent<Money>()->money = money;
    return world.FindTemplate("Money");
}

GameObject* MakeGround(World& world, float top) {
    GameObject* ground = world.CreateObject("Ground");
    ground->layer(kGroundLayer);
    // The slab is 1 unit thick and placed by its centre, so top = 0 puts the centre at -0.5.
    ground->transform().position({0.0f, top - 0.5f, 0.0f});
    ground->AddComponent<BoxCollider>()->size({40.0f, 1.0f, 40.0f});
    return ground;
}

GameObject& HealthTextObject(const Enemy& enemy) {
    return Part(enemy, "HealthText")->gameObject();
}

GameObject& FakeShield(const Enemy& enemy) {
    return Part(enemy, "FakeShield")->gameObject();
}

// Goes through the enemy's own reference and not a lookup by name, because a burst shield is no
// longer a child of the enemy.
Transform& Shield(const Enemy& enemy) {
    return *enemy.shield.Get();
}

}  // namespace ss::test
