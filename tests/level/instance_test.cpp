// The managers' `instance` registrations: one per world, the first one created wins, and a
// destroyed one makes room for the next. Two worlds live side by side in one process, as
// every test program makes them.
#include <gtest/gtest.h>

#include <memory>

#include "combat/living_entity.h"
#include "combat/obs_manager.h"
#include "engine/runtime.h"
#include "level/level_manager.h"
#include "platform/instance.h"
#include "platform/scene.h"
#include "pool/object_pool_manager.h"
#include "squad/soliders_manager.h"
#include "ui/ui_manager.h"

namespace ss {
namespace {

std::unique_ptr<World> NewWorld() {
    RuntimeOptions options;
    options.inMemorySettings = true;
    return CreateRuntime(options);
}

template <class T>
T* AddManager(World& world, const char* name) {
    return world.CreateObject(name)->AddComponent<T>();
}

// Every manager kind through its own designer-facing accessor.
template <class T>
T* Registered(const World& world) {
    if constexpr (std::is_same_v<T, ObjectPoolManager>) {
        return T::Instance(world);
    } else {
        return T::instance(world);
    }
}

template <class T>
class InstanceTest : public ::testing::Test {};

using Managers = ::testing::Types<LevelManager, SolidersManager, LivingEntity, ObsManager,
                                  UIManager, ObjectPoolManager>;
TYPED_TEST_SUITE(InstanceTest, Managers);

TYPED_TEST(InstanceTest, EachWorldKeepsItsOwnAndTheFirstOneWins) {
    std::unique_ptr<World> a = NewWorld();
    std::unique_ptr<World> b = NewWorld();
    EXPECT_EQ(Registered<TypeParam>(*a), nullptr);

    TypeParam* firstOfA = AddManager<TypeParam>(*a, "first");
    TypeParam* firstOfB = AddManager<TypeParam>(*b, "first");
    AddManager<TypeParam>(*a, "second");
    EXPECT_EQ(Registered<TypeParam>(*a), firstOfA);
    EXPECT_EQ(Registered<TypeParam>(*b), firstOfB);

    // A world that goes takes its registration with it; the other keeps its own.
    a.reset();
    EXPECT_EQ(Registered<TypeParam>(*b), firstOfB);
}

TYPED_TEST(InstanceTest, ADestroyedManagerMakesRoomForTheNextOne) {
    std::unique_ptr<World> world = NewWorld();
    TypeParam* first = AddManager<TypeParam>(*world, "first");
    world->DestroyImmediate(&first->gameObject());
    EXPECT_EQ(Registered<TypeParam>(*world), nullptr);

    TypeParam* next = AddManager<TypeParam>(*world, "next");
    EXPECT_EQ(Registered<TypeParam>(*world), next);
}

TYPED_TEST(InstanceTest, AManagerOnAnInactiveObjectRegistersWhenItFirstWakes) {
    std::unique_ptr<World> world = NewWorld();
    GameObject* sleeping = world->CreateObject("sleeping", nullptr, false);
    TypeParam* manager = sleeping->AddComponent<TypeParam>();
    EXPECT_EQ(Registered<TypeParam>(*world), nullptr);
    sleeping->SetActive(true);
    EXPECT_EQ(Registered<TypeParam>(*world), manager);
}

// The kind is the class named at registration: a derived entity registers as the base.
TEST(InstanceKindTest, ADerivedComponentRegistersUnderTheKindItNames) {
    struct Enemy final : LivingEntity {};
    std::unique_ptr<World> world = NewWorld();
    Enemy* enemy = AddManager<Enemy>(*world, "enemy");
    EXPECT_EQ(LivingEntity::instance(*world), enemy);
    EXPECT_EQ(RegisteredInstance<Enemy>(*world), nullptr);
}

}  // namespace
}  // namespace ss
