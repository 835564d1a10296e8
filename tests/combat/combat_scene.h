// A small combat scene built in code, for the combat tests and benchmarks: a world with
// every service, a pool manager, bullet and hit-effect templates, guns with a fire point,
// and targets (enemies, hostages, obstacles, plain walls) placed on given layers.
//
// Bullets fired by a gun fly along world -Z (the gun's turn of 180 about X); targets are
// boxes across that line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "combat/bullet.h"
#include "combat/enemy.h"
#include "combat/gun_controller.h"
#include "combat/hostage.h"
#include "combat/obs.h"
#include "platform/physics.h"
#include "platform/world.h"
#include "pool/object_pool_manager.h"

namespace ss::test {

// Sets a designer field by its name (private ones included), as a loaded file would.
void SetFloatField(Component& component, std::string_view name, float value);

struct BulletDesign {
    std::string name = "Bullet";
    Bullet::BulletType type = Bullet::BulletType::rifle;
    float shootSpeed = 100.0f;
    float damage = 1.0f;
    bool withEffect = true;
};

class CombatScene {
public:
    static constexpr int kEnemyLayer = 10;

    explicit CombatScene(World& world);

    World& world;
    ObjectPoolManager* pools = nullptr;
    ObjectTemplate hitEffect;

    ObjectTemplate MakeBulletTemplate(const BulletDesign& design);
    // A gun on its own object at `position`, its fire point there too, with four bullet
    // templates (the same one unless given). Its first frame has not run yet.
    GunController* MakeGun(glm::vec3 position, const std::vector<ObjectTemplate>& templates);
    // A bullet handed out by its pool at `position`, flying along world -Z, as a gun leaves it.
    Bullet* Fire(const ObjectTemplate& bulletTemplate, glm::vec3 position, GunController* gun);

    // A box of the given size at `position` on `layer`, with a component of kind T on it.
    template <class T>
    T* MakeTarget(const std::string& name, glm::vec3 position, int layer, glm::vec3 size,
                  float health = 10.0f);
    GameObject* MakeWall(const std::string& name, glm::vec3 position, int layer, glm::vec3 size);

    // Clones of the hit effect that are handed out now.
    size_t effectsShown() const;
    size_t bulletsFlying() const;
};

template <class T>
T* CombatScene::MakeTarget(const std::string& name, glm::vec3 position, int layer, glm::vec3 size,
                           float health) {
    GameObject* object = world.CreateObject(name, nullptr, false);
    object->transform().position(position);
    object->layer(layer);
    object->AddComponent<BoxCollider>()->size(size);
    T* target = object->AddComponent<T>();
    if constexpr (std::is_base_of_v<LivingEntity, T>) target->maxHealth = health;
    object->SetActive(true);
    return target;
}

}  // namespace ss::test
