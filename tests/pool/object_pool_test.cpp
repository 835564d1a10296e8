// One pool's clones: hook order, reuse, return order, the cap, placement, lazy removal of
// destroyed clones and self-destruction.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/ui.h"
#include "pool/object_pool.h"
#include "pool/pool_label.h"
#include "pool_fixture.h"

namespace ss {
namespace {

using test::PoolFixture;
using Hooks = std::vector<std::string>;

// Drives a single pool through spawns, returns, fills and destruction, then compares what it did
// with two counters, idleCount and spawnedCount, and with the journal of hook calls in calls.
// SetUp prepares the bullet template and its pool, and SpawnAt is the short way to hand out a
// clone. Spawning writes to the journal too, so a test interested in later hooks clears calls
// first. Destruction is checked after a Step, so the order is destroy, step, then look.
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Each axis must differ by less than 1e-4; positions worked out through a parent's transform may
// carry rounding.
bool Near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}
// A quaternion and its negation describe the same rotation, so the sign of the dot product is
// dropped. Equal rotations give 1, while two that are 90 degrees apart give about 0.707 and fail.
bool SameRotation(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f;
}

class ObjectPoolTest : public PoolFixture {
protected:
    void SetUp() override {
        bullet = MakeTemplate("Bullet");
        // The pool has an object of its own because that object's transform becomes the parent of
        // clones spawned without one.
        pool = world.CreateObject("FromScript")->AddComponent<ObjectPool>();
        pool->Init(Label{"Bullet", "FromScript", 0}, bullet);
    }
    // Turns the spawned transform into its object and passes a refused spawn on as nullptr, which
    // the tests of the cap rely on.
    GameObject* SpawnAt(glm::vec3 at, Ref<Transform> parent = nullptr) {
        Transform* node = pool->SpawnObject(at, kIdentity, parent);
        return node != nullptr ? &node->gameObject() : nullptr;
    }

    ObjectTemplate bullet;
    ObjectPool* pool = nullptr;
};

TEST_F(ObjectPoolTest, FirstSpawnMakesOneCloneAndCallsTheHooksInOrder) {
    EXPECT_EQ(pool->idleCount(), 0u) << "pools start empty";
    GameObject* clone = SpawnAt({1, 2, 3});
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(HooksOf(clone), (Hooks{"OnInstant", "OnSpawnBefore", "OnSpawnEnd"}));
    EXPECT_EQ(pool->idleCount(), 0u);
    EXPECT_EQ(pool->spawnedCount(), 1u);

    // OnInstant sees the fresh clone at the origin with the template's active flag;
    // OnSpawnBefore sees it placed but inactive; OnSpawnEnd active.
    EXPECT_TRUE(calls[0].activeAtCall);
    EXPECT_TRUE(Near(calls[0].worldPositionAtCall, {0, 0, 0}));
    EXPECT_FALSE(calls[1].activeAtCall);
    EXPECT_TRUE(Near(calls[1].worldPositionAtCall, {1, 2, 3}));
    EXPECT_TRUE(calls[2].activeAtCall);

    ASSERT_NE(clone->GetComponent<PoolLabel>(), nullptr);
    EXPECT_EQ(clone->GetComponent<PoolLabel>()->label, pool->label);
    // No parent was given, so the clone hangs under the pool.
    EXPECT_EQ(clone->transform().parent(), &pool->transform());
}

TEST_F(ObjectPoolTest, AReturnedCloneIsReusedWithoutASecondOnInstant) {
    GameObject* first = SpawnAt({0, 0, 5});
    // The scale is changed by hand so that the (1, 1, 1) seen after the return proves a reset by
    // the pool.
    first->transform().localScale({3, 3, 3});
    pool->DeSpawnObject(first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(Near(first->transform().position(), {0, 0, 0}));
    EXPECT_TRUE(Near(first->transform().localScale(), {1, 1, 1}));
    EXPECT_EQ(pool->idleCount(), 1u);

    GameObject* second = SpawnAt({0, 0, 6});
    EXPECT_EQ(second, first);
    // The list covers both uses of the clone. OnInstant belongs to its making, so the second use
    // adds OnSpawnBefore and OnSpawnEnd alone.
    EXPECT_EQ(HooksOf(first), (Hooks{"OnInstant", "OnSpawnBefore", "OnSpawnEnd", "OnDeSpawn",
                                     "OnSpawnBefore", "OnSpawnEnd"}));
}

TEST_F(ObjectPoolTest, ReturnAllBringsClonesBackOldestFirstAndHandsThemOutInThatOrder) {
    GameObject* a = SpawnAt({1, 0, 0});
    GameObject* b = SpawnAt({2, 0, 0});
    GameObject* c = SpawnAt({3, 0, 0});
    // Three spawns have logged nine calls by now; after clearing, calls[0] to calls[2] are the
    // three returns.
    calls.clear();
    pool->DeSpawnObjectAll();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].clone, a);
    EXPECT_EQ(calls[1].clone, b);
    EXPECT_EQ(calls[2].clone, c);
    EXPECT_EQ(pool->spawnedCount(), 0u);

    // Idle clones leave in the order they came back: a was returned first, so it goes out first.
    EXPECT_EQ(SpawnAt({}), a);
    EXPECT_EQ(SpawnAt({}), b);
    EXPECT_EQ(SpawnAt({}), c);
}

TEST_F(ObjectPoolTest, ReturnsOutOfOrderKeepTheOthersInTheOrderHandedOut) {
    GameObject* a = SpawnAt({});
    GameObject* b = SpawnAt({});
    GameObject* c = SpawnAt({});
    GameObject* d = SpawnAt({});
    // After these two returns b and d are still out, and the idle queue holds c, then a.
    pool->DeSpawnObject(c);
    pool->DeSpawnObject(a);
    GameObject* e = SpawnAt({});  // reuses c, the clone returned first
    EXPECT_EQ(e, c);
    calls.clear();
    pool->DeSpawnObjectAll();
    ASSERT_EQ(calls.size(), 3u);
    // e is the same object as c but was handed out last, so it now comes after d; its old place
    // between b and d no longer counts.
    EXPECT_EQ(calls[0].clone, b);
    EXPECT_EQ(calls[1].clone, d);
    EXPECT_EQ(calls[2].clone, e);
}

// A clone destroyed by other code frees its slot in the world; a clone made next may take
// it. Both are still told apart: the dead one returns quietly, the new one in its turn.
TEST_F(ObjectPoolTest, ACloneInTheSlotOfADestroyedOneIsTakenBackAsItself) {
    // A Ref is needed here: it can still be handed to the pool after the Step has taken the object
    // away, when a raw pointer would dangle.
    Ref<GameObject> dead(SpawnAt({}));
    GameObject* kept = SpawnAt({});
    world.Destroy(dead.Get());
    Step();
    GameObject* made = SpawnAt({});
    ASSERT_NE(made, nullptr);
    calls.clear();
    pool->DeSpawnObject(dead);
    EXPECT_TRUE(calls.empty());
    pool->DeSpawnObjectAll();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].clone, kept);
    EXPECT_EQ(calls[1].clone, made);
    EXPECT_EQ(pool->spawnedCount(), 0u);
    // The two idle clones are kept and made. The dead one left the spawned count at its own return
    // and was not queued.
    EXPECT_EQ(pool->idleCount(), 2u);
}

TEST_F(ObjectPoolTest, TheCapCountsIdleClones) {
    // Filling right up to 2000 is allowed. The next spawn is then refused although idle clones are
    // waiting, and the idle count shows that none was used up.
    pool->AddPoolObjectNumber(2000);
    EXPECT_EQ(pool->idleCount(), 2000u);
    logs.Clear();
    EXPECT_EQ(SpawnAt({}), nullptr);
    EXPECT_EQ(logs.Lines(LogLevel::Error), (Hooks{"已经超过该池的最大对象数"}));
    EXPECT_EQ(pool->idleCount(), 2000u) << "no clone is taken";
}

TEST_F(ObjectPoolTest, TheCapCountsHandedOutClones) {
    // ASSERT ends the test at the first refused spawn and names its index, so a lower limit shows
    // up as one failure instead of a long run of them.
    for (int i = 0; i < 2000; ++i) ASSERT_NE(SpawnAt({}), nullptr) << "spawn " << i;
    // With nothing idle, the refusal that follows can come from the handed-out clones alone.
    EXPECT_EQ(pool->idleCount(), 0u);
    EXPECT_EQ(SpawnAt({}), nullptr);
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "已经超过该池的最大对象数"));
}

TEST_F(ObjectPoolTest, FillingToATargetCountsIdleClonesOnly) {
    std::vector<GameObject*> used;
    // Seven go out and three come back, leaving 3 idle and 4 handed out.
    for (int i = 0; i < 7; ++i) used.push_back(SpawnAt({}));
    for (int i = 0; i < 3; ++i) pool->DeSpawnObject(used[static_cast<size_t>(i)]);
    ASSERT_EQ(pool->idleCount(), 3u);
    ASSERT_EQ(pool->spawnedCount(), 4u);
    calls.clear();
    // Filling to 5 makes 5 - 3 = 2 clones, hence the two OnInstant calls. Had the 4 handed-out
    // clones counted, there would already be 7 and nothing would be made.
    pool->AddPoolObjectNumberTo(5);
    EXPECT_EQ(pool->idleCount(), 5u);
    EXPECT_EQ(HookNames(), (Hooks{"OnInstant", "OnInstant"}));
    // A count of zero or below must leave the pool as it is.
    pool->AddPoolObjectNumber(0);
    pool->AddPoolObjectNumber(-3);
    EXPECT_EQ(pool->idleCount(), 5u);
}

TEST_F(ObjectPoolTest, AnAbsentTemplateStopsEveryFillWithOneError) {
    ObjectPool* empty = world.CreateObject("empty")->AddComponent<ObjectPool>();
    empty->Init(Label{"nothing", "nothing", 1});  // no template stored under that path
    // The three calls ask for as many as 3 + 3 + 1 = 7 clones but log three errors, so a fill
    // gives up at the first clone it cannot make.
    empty->AddPoolObjectNumber(3);
    empty->AddPoolObjectNumberTo(3);
    EXPECT_EQ(empty->SpawnObject({}, kIdentity, nullptr), nullptr);
    EXPECT_EQ(
        logs.Lines(LogLevel::Error),
        (Hooks{"对象池的预制体对象为空", "对象池的预制体对象为空", "对象池的预制体对象为空"}));
}

TEST_F(ObjectPoolTest, ATemplateDestroyedMeanwhileMakesNoMoreClones) {
    // The template was alive at Init, so a check made there would not be enough; the pool has to
    // notice the loss when it makes a clone.
    world.Destroy(bullet.root());
    Step();
    EXPECT_FALSE(pool->InstantiateNewObject());
    EXPECT_TRUE(logs.Contains(LogLevel::Error, "对象池的预制体对象为空"));
}

// One row of the placement table: location is what the caller passes and expectedWorld is where
// the clone must end up. They differ when a parent shifts the clone.
struct PlacementCase {
    const char* name;
    bool withParent;
    glm::vec3 location;
    glm::vec3 expectedWorld;
};

TEST_F(ObjectPoolTest, SpawnPlacesByParentOrWorldAndSetsTheExactRotation) {
    // The template is turned; the spawn's rotation wins whatever it was.
    bullet.root()->transform().localEulerAngles({0, 90, 0});
    GameObject* carrier = world.CreateObject("carrier");
    // The carrier is offset along x and the pool along z, so a wrong result tells its cause: (11,
    // 2, 3) is location plus carrier, while (1, 2, 103) would mean the pool's node had been added.
    carrier->transform().position({10, 0, 0});
    pool->transform().position({0, 0, 100});  // world placement must ignore the pool's node

    const PlacementCase cases[] = {
        {"no parent: world position", false, {1, 2, 3}, {1, 2, 3}},
        {"parent: relative to it", true, {1, 2, 3}, {11, 2, 3}},
    };
    const glm::quat rotation = QuatFromEuler({0, 30, 10});
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Transform* node =
            pool->SpawnObject(c.location, rotation, c.withParent ? &carrier->transform() : nullptr);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(Near(node->position(), c.expectedWorld));
        EXPECT_TRUE(SameRotation(node->rotation(), rotation));
        EXPECT_EQ(node->parent(), c.withParent ? &carrier->transform() : &pool->transform());
        // The world position was checked above; with a parent, the local position must also equal
        // the location exactly as passed.
        if (c.withParent) {
            EXPECT_TRUE(Near(node->localPosition(), c.location));
        }
    }
}

TEST_F(ObjectPoolTest, AUiCloneWithoutParentIsPlacedRelativeToThePool) {
    GameObject* root = world.CreateTemplate("Coin");
    // The RectTransform is what makes this a UI clone. Its location is then local to the pool, so
    // (5, 6, 0) under a pool at (100, 200, 0) ends up at (105, 206, 0); a bullet would have stayed
    // at the world position (5, 6, 0).
    root->AddComponent<RectTransform>();
    ObjectPool* coins = world.CreateObject("FromScript")->AddComponent<ObjectPool>();
    coins->Init(Label{"Coin", "FromScript", 1}, ObjectTemplate(root));
    coins->transform().position({100, 200, 0});
    Transform* node = coins->SpawnObject({5, 6, 0}, kIdentity, nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), &coins->transform());
    EXPECT_TRUE(Near(node->localPosition(), {5, 6, 0}));
    EXPECT_TRUE(Near(node->position(), {105, 206, 0}));
}

TEST_F(ObjectPoolTest, ADeadParentIsNoParent) {
    GameObject* carrier = world.CreateObject("carrier");
    // The Ref outlives the carrier, so the spawn below receives a parent that is set but destroyed
    // and must treat it like nullptr: world position, under the pool.
    Ref<Transform> parent(&carrier->transform());
    world.Destroy(carrier);
    Step();
    Transform* node = pool->SpawnObject({4, 5, 6}, kIdentity, parent);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), &pool->transform());
    EXPECT_TRUE(Near(node->position(), {4, 5, 6}));
}

TEST_F(ObjectPoolTest, IdleClonesDestroyedByOtherCodeAreSkippedAtSpawn) {
    pool->AddPoolObjectNumber(2);
    // Both idle clones are children of the pool, which is how the test reaches them without
    // spawning. Both pointers are fetched before the Step, because the child indices may shift
    // once one is gone.
    GameObject* doomed = &pool->transform().GetChild(0).gameObject();
    GameObject* survivor = &pool->transform().GetChild(1).gameObject();
    world.Destroy(doomed);
    Step();
    EXPECT_EQ(SpawnAt({}), survivor);
    // The queue is empty now: the next spawn makes a fresh clone.
    GameObject* fresh = SpawnAt({});
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, survivor);
    // OnInstant at the front of its journal proves that this clone was newly made and not taken
    // from the queue.
    EXPECT_EQ(HooksOf(fresh).front(), "OnInstant");
    EXPECT_EQ(pool->idleCount(), 0u);
    EXPECT_EQ(pool->spawnedCount(), 2u);
}

TEST_F(ObjectPoolTest, ReturningAHandedOutCloneDestroyedByOtherCodeDropsItWithoutHooks) {
    Ref<GameObject> clone(SpawnAt({}));
    world.Destroy(clone.Get());
    Step();
    calls.clear();
    pool->DeSpawnObject(clone);
    EXPECT_TRUE(calls.empty());
    // The return still has work to do: it takes the dead entry off the spawned count. It must not
    // queue it, as a dead clone could not be handed out again.
    EXPECT_EQ(pool->spawnedCount(), 0u);
    EXPECT_EQ(pool->idleCount(), 0u);
}

TEST_F(ObjectPoolTest, ReturningTwiceOrReturningAStrangerIsHarmless) {
    GameObject* clone = SpawnAt({});
    GameObject* stranger = world.CreateObject("stranger");
    pool->DeSpawnObject(clone);
    calls.clear();
    // Three calls that must change nothing: a second return of an idle clone, and a stranger
    // passed to either method. Queuing the clone twice would raise idleCount to 2 and let two
    // callers receive the same object.
    pool->DeSpawnObject(clone);
    pool->DeSpawnObject(stranger);
    pool->DestroyObject(stranger);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(pool->idleCount(), 1u);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(ObjectPoolTest, DestroyObjectCallsOnDeSpawnAndDoesNotQueueTheClone) {
    Ref<GameObject> clone(SpawnAt({}));
    pool->DestroyObject(clone);
    // The hook must have run by the time DestroyObject returns, so it is checked before the Step
    // that completes the destruction.
    EXPECT_EQ(HooksOf(clone.Get()).back(), "OnDeSpawn");
    EXPECT_EQ(pool->spawnedCount(), 0u);
    EXPECT_EQ(pool->idleCount(), 0u);
    Step();
    EXPECT_TRUE(clone.IsDestroyed());
}

TEST_F(ObjectPoolTest, DestroySelfWithUsedClonesTellsThemThenTakesEverythingDown) {
    pool->AddPoolObjectNumber(1);
    Ref<GameObject> a(SpawnAt({}));
    Ref<GameObject> b(SpawnAt({}));
    GameObject* elsewhere = world.CreateObject("elsewhere");
    // The first fill made one clone, which a took, and b had to be newly made. This second fill
    // therefore leaves exactly one clone idle when the pool goes down.
    pool->AddPoolObjectNumber(1);
    // The clone just made is expected as the pool's last child; the assert on its active flag
    // confirms that an idle one was picked.
    Ref<GameObject> idle(
        &pool->transform().GetChild(pool->transform().childCount() - 1).gameObject());
    ASSERT_FALSE(idle->activeSelf());
    // Outside the pool's subtree, b would survive if destruction merely followed the hierarchy, so
    // the pool has to reach it as one of its handed-out clones.
    b->transform().SetParent(&elsewhere->transform());
    calls.clear();
    Ref<GameObject> poolObject(&pool->gameObject());

    pool->DestroySelf(true);
    // The two calls are for a and b; the idle clone gets none, as it is not in use.
    EXPECT_EQ(HookNames(), (Hooks{"OnDeSpawn", "OnDeSpawn"}));
    Step();
    EXPECT_TRUE(a.IsDestroyed());
    EXPECT_TRUE(b.IsDestroyed()) << "destroyed even though it was re-parented";
    EXPECT_TRUE(idle.IsDestroyed());
    EXPECT_TRUE(poolObject.IsDestroyed());
}

TEST_F(ObjectPoolTest, DestroySelfWithoutUsedClonesSparesThoseParentedElsewhere) {
    Ref<GameObject> kept(SpawnAt({}));
    Ref<GameObject> underPool(SpawnAt({}));
    kept->transform().SetParent(&world.CreateObject("elsewhere")->transform());
    calls.clear();
    pool->DestroySelf(false);
    Step();
    // With false no clone is told, not even underPool, which still goes down with the pool's
    // object.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(underPool.IsDestroyed());
    ASSERT_FALSE(kept.IsDestroyed());
    EXPECT_NE(kept->GetComponent<PoolLabel>(), nullptr);
}

TEST_F(ObjectPoolTest, ATemplateThatCarriesAPoolLabelGetsThePoolsLabel) {
    GameObject* root = world.CreateTemplate("Labelled");
    // The clone must end up with one label holding the pool's values. A second PoolLabel beside
    // the stale one would fail the size check below.
    root->AddComponent<PoolLabel>()->label = Label{"stale", "stale", 9};
    ObjectPool* labelled = world.CreateObject("FromScript")->AddComponent<ObjectPool>();
    labelled->Init(Label{"Labelled", "FromScript", 3}, ObjectTemplate(root));
    Transform* node = labelled->SpawnObject({}, kIdentity, nullptr);
    ASSERT_NE(node, nullptr);
    std::vector<PoolLabel*> labels;
    node->gameObject().GetComponents(labels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->label, (Label{"Labelled", "FromScript", 3}));
}

TEST_F(ObjectPoolTest, ACloneWithoutHooksSimplyGetsNoCalls) {
    ObjectPool* plain = world.CreateObject("FromScript")->AddComponent<ObjectPool>();
    plain->Init(Label{"Plain", "FromScript", 1}, MakeTemplate("Plain", false));
    GameObject* clone = &plain->SpawnObject({}, kIdentity, nullptr)->gameObject();
    plain->DeSpawnObject(clone);
    EXPECT_TRUE(calls.empty());
    // Having no hooks to call does not stop the return: the clone is queued as usual.
    EXPECT_EQ(plain->idleCount(), 1u);
}

// The pool remembers which component types carry no hooks; hooks that a clone gains later,
// beside such types, are still found, and a second pool of another template learns anew.
TEST_F(ObjectPoolTest, HooksAClonePicksUpBesideComponentsWithoutHooksAreCalled) {
    ObjectPool* plain = world.CreateObject("FromScript")->AddComponent<ObjectPool>();
    plain->Init(Label{"Plain", "FromScript", 1}, MakeTemplate("Plain", false));
    GameObject* clone = &plain->SpawnObject({}, kIdentity, nullptr)->gameObject();
    plain->DeSpawnObject(clone);
    EXPECT_TRUE(calls.empty());

    // The journal arrives while the clone is idle, after the pool has already handled it once
    // without finding hooks.
    clone->AddComponent<test::HookJournal>();
    EXPECT_EQ(&plain->SpawnObject({}, kIdentity, nullptr)->gameObject(), clone);
    plain->DeSpawnObject(clone);
    // OnInstant is absent because the clone was made before it had a journal.
    EXPECT_EQ(HooksOf(clone), (Hooks{"OnSpawnBefore", "OnSpawnEnd", "OnDeSpawn"}));

    GameObject* hooked = SpawnAt({});
    EXPECT_EQ(HooksOf(hooked), (Hooks{"OnInstant", "OnSpawnBefore", "OnSpawnEnd"}));
}

}  // namespace
}  // namespace ss
