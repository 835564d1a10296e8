/*
 * Assembles combat situations by hand in a world the caller owns. The constructor comes first: it
 * makes sure of the services, registers the components and creates the pool manager and the hit
 * effect that the other calls rely on. Bullet templates are linked to that effect, and firing
 * takes a clone of one from the pool and gives it a gun and a direction. The effect count reads
 * the same pools back, so tests can observe hits without touching the bullets.
 */
#include "combat_scene.h"

#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "level/register_game_components.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "pool/object_pool.h"

namespace ss::test {

namespace {

// Passed over a component's fields to overwrite one float, which reaches fields that have no
// public access.
class FloatSetter final : public FieldVisitor {
public:
    FloatSetter(std::string_view name, float value) : name_(name), value_(value) {}
    void Visit(const FieldInfo& field, void* value) override {
        // The kind is checked along with the name, because the cast below is valid only for a
        // float. A field of another kind is left alone and counts as not found.
        if (field.name != name_ || field.type.kind != FieldKind::Float) return;
        *static_cast<float*>(value) = value_;
        found = true;
    }
    bool found = false;

private:
    std::string_view name_;
    float value_;
};

}  // namespace

void SetFloatField(Component& component, std::string_view name, float value) {
    FloatSetter setter(name, value);
    component.VisitFields(setter);
    // Fails the test when the name matches nothing; otherwise a renamed field would quietly keep
    // its default.
    EXPECT_TRUE(setter.found) << "no float field " << name;
}

CombatScene::CombatScene(World& w) : world(w) {
    // A world without Tweens is taken to have no services yet. One that a fixture has already
    // equipped keeps those it has.
    if (world.TryService<Tweens>() == nullptr) {
        RuntimeOptions runtime;
        runtime.inMemorySettings = true;
        InstallServices(world, runtime);
    }
    RegisterGameComponents(world.componentTypes());
    pools = world.CreateObject("ObjectPoolManager")->AddComponent<ObjectPoolManager>();
    GameObject* effect = world.CreateTemplate("HitFVX");
    // A turn that is not zero, so tests can tell whether a spawned effect keeps its template's
    // rotation.
    effect->transform().eulerAngles({0.0f, 90.0f, 0.0f});
    hitEffect = world.FindTemplate("HitFVX");
}

ObjectTemplate CombatScene::MakeBulletTemplate(const BulletDesign& design) {
    GameObject* root = world.CreateTemplate(design.name);
    root->AddComponent<TrailRenderer>();
    Bullet* bullet = root->AddComponent<Bullet>();
    bullet->type = design.type;
    bullet->damage = design.damage;
    if (design.withEffect) bullet->hitFVXTemplate = hitEffect;
    SetFloatField(*bullet, "shootSpeed", design.shootSpeed);
    // Looked up by name, so each design used in one world needs its own name.
    return world.FindTemplate(design.name);
}

GunController* CombatScene::MakeGun(glm::vec3 position,
                                    const std::vector<ObjectTemplate>& templates) {
    // Inactive until the fire point and the templates are set, so the gun is never switched on
    // half filled.
    GameObject* object = world.CreateObject("Gun", nullptr, false);
    object->transform().position(position);
    GameObject* muzzle = world.CreateObject("FirePoint", &object->transform());
    GunController* gun = object->AddComponent<GunController>();
    gun->firePoint = &muzzle->transform();
    gun->bulletTemplate = templates;
    // Repeats the last template up to four: one rifle becomes four. An empty list stays empty,
    // since back() on it would be undefined.
    while (!gun->bulletTemplate.empty() && gun->bulletTemplate.size() < 4) {
        gun->bulletTemplate.push_back(gun->bulletTemplate.back());
    }
    object->SetActive(true);
    return gun;
}

Bullet* CombatScene::Fire(const ObjectTemplate& bulletTemplate, glm::vec3 position,
                          GunController* gun) {
    Transform* node =
        pools->Spawn(bulletTemplate, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), -1.0f);
    // The pool can refuse, for instance at its cap, and the caller then gets null.
    if (node == nullptr) return nullptr;
    Bullet* bullet = node->gameObject().GetComponent<Bullet>();
    bullet->shotGun = gun;
    // Half a turn about X points the local +Z axis along world -Z, toward the targets.
    node->localEulerAngles({180.0f, 0.0f, 0.0f});
    return bullet;
}

GameObject* CombatScene::MakeWall(const std::string& name, glm::vec3 position, int layer,
                                  glm::vec3 size) {
    GameObject* object = world.CreateObject(name);
    object->transform().position(position);
    object->layer(layer);
    object->AddComponent<BoxCollider>()->size(size);
    return object;
}

size_t CombatScene::effectsShown() const {
    size_t shown = 0;
    for (ObjectPool* pool : pools->pools()) {
        if (pool->objectTemplate == hitEffect) shown += pool->spawnedCount();
    }
    return shown;
}

size_t CombatScene::bulletsFlying() const {
    return world.FindAll<Bullet>().size();
}

}  // namespace ss::test
