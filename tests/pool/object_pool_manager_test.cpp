// The pool manager: lazily made pools and their labels, routing returns through the clone's
// label, timed returns, and the error and info lines of every failure.
#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "pool/object_pool.h"
#include "pool/pool_label.h"
#include "pool_fixture.h"

namespace ss {
namespace {

using test::PoolFixture;
using Lines = std::vector<std::string>;

// glm's quaternion constructor takes w first, so this is no rotation; the clones' turn plays no
// part in these tests.
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Adds short spawn and lookup helpers to the pool fixture. A test drives the manager through them,
// then reads the result from the pool counts, the journal of hook calls and the captured log
// lines, clearing the last two first where setup would otherwise show up in them.
class PoolManagerTest : public PoolFixture {
protected:
    // Hands on the manager's null as null, so a test can check a failed spawn directly instead of
    // dereferencing a missing transform.
    GameObject* Spawn(const ObjectTemplate& t) {
        Transform* node = manager->Spawn(t, glm::vec3(0.0f), kIdentity, -1.0f);
        return node != nullptr ? &node->gameObject() : nullptr;
    }
    // The same for a pool found by path. A string argument picks this overload and a template
    // object the other, and the two lead to differently labelled pools.
    GameObject* Spawn(std::string_view path) {
        Transform* node = manager->Spawn(path, glm::vec3(0.0f), kIdentity, -1.0f);
        return node != nullptr ? &node->gameObject() : nullptr;
    }
    // Pools are listed in the order they were registered, so index 0 is the pool of the test's
    // first spawn. The bounds-checked at() turns a missing pool into a test failure rather than
    // undefined behaviour.
    ObjectPool* PoolAt(size_t i) { return manager->pools().at(i); }
};

// The label is the key by which a clone finds its way back to its pool, so two labels that compare
// equal by mistake would send clones to the wrong pool.
TEST(LabelTest, EqualityIsFieldwiseOrdinalAndTellsAbsentFromEmpty) {
    struct Case {
        const char* name;
        Label a, b;
        bool equal;
    };
    const Case cases[] = {
        {"same fields", {"Bullet", "FromScript", 0}, {"Bullet", "FromScript", 0}, true},
        {"name differs in case", {"Bullet", "FromScript", 0}, {"bullet", "FromScript", 0}, false},
        {"path differs", {"Bullet", "FromScript", 0}, {"Bullet", "Fx/Bullet", 0}, false},
        {"id differs", {"Bullet", "FromScript", 0}, {"Bullet", "FromScript", 1}, false},
        {"both absent", {}, {}, true},
        {"absent is not empty", {}, {"", "", 0}, false},
        {"absent name only", {std::nullopt, "p", 0}, {"", "p", 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Equal labels must share a hash or a hashed lookup would miss them. Unequal labels may
        // collide, so their hashes are not compared.
        if (c.equal) {
            EXPECT_EQ(LabelHash{}(c.a), LabelHash{}(c.b));
        }
    }
}

// Both slash and backslash end a folder, and just the part after the last dot goes: "c.d.e" gives
// "c.d", and a name with no dot stays whole.
TEST(FileNameTest, DropsFoldersAndTheLastExtension) {
    EXPECT_EQ(FileNameWithoutExtension("Effects/Hit.fx"), "Hit");
    EXPECT_EQ(FileNameWithoutExtension("a/b/c.d.e"), "c.d");
    EXPECT_EQ(FileNameWithoutExtension("Money"), "Money");
    EXPECT_EQ(FileNameWithoutExtension("win\\path\\Coin.json"), "Coin");
}

// The first manager stays the instance from the moment the second is added, but the second object
// goes away during the next step, hence the check after Step through a Ref that can tell it was
// destroyed.
TEST_F(PoolManagerTest, RegistersItselfAsTheInstanceAndASecondOneRemovesItself) {
    EXPECT_EQ(ObjectPoolManager::Instance(world), manager);
    Ref<GameObject> second(world.CreateObject("second"));
    second->AddComponent<ObjectPoolManager>();
    EXPECT_EQ(ObjectPoolManager::Instance(world), manager);
    Step();
    EXPECT_TRUE(second.IsDestroyed());
}

TEST_F(PoolManagerTest, FirstSpawnOfATemplateMakesALabelledPoolAndTheSecondReusesIt) {
    ObjectTemplate bullet = MakeTemplate("Bullet");
    GameObject* first = Spawn(bullet);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(manager->poolCount(), 1u);
    ObjectPool* pool = PoolAt(0);
    // A template has no path, so its pool gets the fixed path "FromScript", which also names the
    // pool's object. The template's own name appears in the label alone.
    EXPECT_EQ(pool->label, (Label{"Bullet", "FromScript", 0}));
    EXPECT_EQ(pool->gameObject().name(), "FromScript");
    EXPECT_EQ(pool->transform().parent(), &manager->transform());
    EXPECT_EQ(first->transform().parent(), &pool->transform());
    // The whole log is compared, not searched, so an extra line from making the pool or its first
    // clone fails the test too.
    EXPECT_EQ(logs.lines(),
              (std::vector<std::pair<LogLevel, std::string>>{{LogLevel::Info, "new  Bullet"}}));

    logs.Clear();
    EXPECT_NE(Spawn(bullet), nullptr);
    EXPECT_EQ(manager->poolCount(), 1u);
    EXPECT_TRUE(logs.lines().empty());
    EXPECT_EQ(manager->GetLabelFromObject(bullet), pool->label);
}

// Asking for a template's label is enough to make its pool: nothing is spawned here, yet two pools
// exist at the end. The id is what keeps the two labels apart.
TEST_F(PoolManagerTest, TemplatesAreMatchedByIdentityNotByName) {
    ObjectTemplate first = MakeTemplate("Twin");
    ObjectTemplate second = MakeTemplate("Twin");
    EXPECT_EQ(manager->GetLabelFromObject(first), (Label{"Twin", "FromScript", 0}));
    EXPECT_EQ(manager->GetLabelFromObject(second), (Label{"Twin", "FromScript", 1}));
    EXPECT_EQ(manager->poolCount(), 2u);
}

// Two template pools of the same name, the first destroyed: the next pool made must not
// take the label the second one still has, or the second pool's clones could never return.
TEST_F(PoolManagerTest, APoolMadeAfterADestroyedOneGetsAnIdNoRegisteredPoolHas) {
    ObjectTemplate first = MakeTemplate("Twin");
    ObjectTemplate second = MakeTemplate("Twin");
    ObjectTemplate third = MakeTemplate("Twin");
    Spawn(first);
    Ref<GameObject> fromSecond(Spawn(second));
    // The pool leaves the manager's list within this call, while its objects are destroyed during
    // the step that follows.
    manager->DestroyPool("FromScript", true);  // the first pool with that path
    Step();
    ASSERT_EQ(manager->poolCount(), 1u);

    Ref<GameObject> fromThird(Spawn(third));
    ASSERT_EQ(manager->poolCount(), 2u);
    const Label kept = manager->GetLabelFromObject(second);
    const Label made = manager->GetLabelFromObject(third);
    EXPECT_EQ(kept, (Label{"Twin", "FromScript", 1}));
    // One pool is left when the third is made, so an id taken from the pool count would be 1,
    // which the second pool still has. The new pool must get 2.
    EXPECT_EQ(made, (Label{"Twin", "FromScript", 2}));

    logs.Clear();
    manager->DeSpawn(fromSecond);
    manager->DeSpawn(fromThird);
    EXPECT_FALSE(fromSecond->activeSelf());
    EXPECT_FALSE(fromThird->activeSelf());
    // One idle clone and none in use in both pools shows that each clone went home. Had the labels
    // clashed, one pool would hold two and the other would still count its clone as spawned.
    for (ObjectPool* pool : manager->pools()) {
        EXPECT_EQ(pool->idleCount(), 1u) << pool->label.Id;
        EXPECT_EQ(pool->spawnedCount(), 0u) << pool->label.Id;
    }
    EXPECT_TRUE(logs.lines().empty());
}

// An empty template is refused before a pool is registered, unlike a path without a template,
// which leaves a pool behind.
TEST_F(PoolManagerTest, AMissingTemplateRegistersNoPool) {
    EXPECT_EQ(Spawn(ObjectTemplate()), nullptr);
    EXPECT_EQ(manager->poolCount(), 0u);
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 1u);
}

// The Bullet pool holds id 0, so this one gets 1 although its name and path differ from Bullet's:
// ids are not counted separately for each path.
TEST_F(PoolManagerTest, APathPoolIsNamedAfterTheFileAndItsObjectAfterThePath) {
    Spawn(MakeTemplate("Bullet"));
    MakeTemplate("Effects/Hit.fx");
    logs.Clear();
    GameObject* hit = Spawn("Effects/Hit.fx");
    ASSERT_NE(hit, nullptr);
    ASSERT_EQ(manager->poolCount(), 2u);
    ObjectPool* pool = PoolAt(1);
    EXPECT_EQ(pool->label, (Label{"Hit", "Effects/Hit.fx", 1}));
    EXPECT_EQ(pool->gameObject().name(), "Effects/Hit.fx");
    EXPECT_TRUE(logs.Contains(LogLevel::Info, "new  Hit"));
}

// The pool is registered and announced before its template is found to be missing, so the info
// line comes ahead of the error and the pool count is 1 although nothing was spawned.
TEST_F(PoolManagerTest, APathWithNoTemplateMakesAPoolWhoseSpawnsFail) {
    EXPECT_EQ(Spawn("Nowhere/Ghost"), nullptr);
    EXPECT_EQ(manager->poolCount(), 1u);
    EXPECT_EQ(logs.lines(),
              (std::vector<std::pair<LogLevel, std::string>>{
                  {LogLevel::Info, "new  Ghost"}, {LogLevel::Error, "对象池的预制体对象为空"}}));
}

TEST_F(PoolManagerTest, ThePathFromScriptFindsTheFirstTemplatePool) {
    ObjectTemplate a = MakeTemplate("A");
    ObjectTemplate b = MakeTemplate("B");
    Ref<GameObject> fromA(Spawn(a));
    Ref<GameObject> fromB(Spawn(b));
    manager->DeSpawnAll("FromScript");
    EXPECT_FALSE(fromA->activeSelf());
    EXPECT_TRUE(fromB->activeSelf()) << "path lookups cannot tell template pools apart";
}

TEST_F(PoolManagerTest, PreFillsByPathMakeIdleClones) {
    MakeTemplate("Fx/Spark");
    manager->AddPoolObjectNumber("Fx/Spark", 3);
    ASSERT_EQ(manager->poolCount(), 1u);
    EXPECT_EQ(PoolAt(0)->idleCount(), 3u);
    // The first call adds a number of clones, this one fills up to a total: with 3 idle it makes 2
    // more for 5, not 8.
    manager->AddPoolObjectNumberTo("Fx/Spark", 5);
    EXPECT_EQ(PoolAt(0)->idleCount(), 5u);
    EXPECT_EQ(manager->poolCount(), 1u);
}

// The journal and log are cleared after the first return, so whatever they hold at the end could
// come from the second return alone. A repeated OnDeSpawn would run the clone's clean-up twice.
TEST_F(PoolManagerTest, ReturningAnIdleCloneDoesNothingAndLogsNothing) {
    GameObject* clone = Spawn(MakeTemplate("Bullet"));
    manager->DeSpawn(clone);
    logs.Clear();
    calls.clear();
    manager->DeSpawn(clone);
    EXPECT_TRUE(logs.lines().empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(PoolManagerTest, ATimedReturnRacingAnEarlierReturnFindsTheCloneIdle) {
    GameObject* clone = Spawn(MakeTemplate("Bullet"));
    manager->DeSpawn(clone, 2.0f);
    manager->DeSpawn(clone);
    EXPECT_FALSE(clone->activeSelf()) << "the plain return acts at once";
    calls.clear();
    logs.Clear();
    // Runs past the two seconds at which the pending return comes due, so its silence is tested
    // and not just its absence so far.
    StepSeconds(2.5);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(logs.lines().empty());
}

// An early return does not cancel a pending timed one, and the timer does not notice that the
// clone has since been handed out again. Code that mixes both kinds of return must expect the new
// use to be cut short.
TEST_F(PoolManagerTest, ATimedReturnTakesBackTheNewUseOfACloneSpawnedAgain) {
    ObjectTemplate bullet = MakeTemplate("Bullet");
    GameObject* clone = Spawn(bullet);
    manager->DeSpawn(clone, 2.0f);
    StepSeconds(0.5);
    manager->DeSpawn(clone);
    // The test depends on the pool handing out the very same clone; with another one the old timer
    // would have nothing to take back.
    ASSERT_EQ(Spawn(bullet), clone);
    // Time since the timed return was asked for: 0.5 + 1.4 = 1.9 seconds, just short of 2. The
    // next 0.2 makes it 2.1.
    StepSeconds(1.4);
    EXPECT_TRUE(clone->activeSelf()) << "not before its two seconds";
    StepSeconds(0.2);
    EXPECT_FALSE(clone->activeSelf());
    EXPECT_EQ(HooksOf(clone).back(), "OnDeSpawn");
}

// Switching a clone off by hand is not a return: the pool still counts it as spawned, so the timer
// later runs its OnDeSpawn hook and makes it idle.
TEST_F(PoolManagerTest, ATimedReturnOutlivesTheClonesDeactivation) {
    GameObject* clone = Spawn(MakeTemplate("Bullet"));
    manager->DeSpawn(clone, 1.0f);
    clone->SetActive(false);  // the routine belongs to the manager, not to the clone
    StepSeconds(1.1);
    EXPECT_EQ(HooksOf(clone).back(), "OnDeSpawn");
    EXPECT_EQ(PoolAt(0)->idleCount(), 1u);
}

TEST_F(PoolManagerTest, ATimedReturnOfACloneDestroyedMeanwhileIsQuiet) {
    MakeTemplate("Fx/Hit");
    GameObject* clone = Spawn("Fx/Hit");
    manager->DeSpawn(clone, 1.0f);
    manager->DestroyPool("Fx/Hit", true);
    // Cleared after the pool is destroyed, so that what is checked is the timer coming due for a
    // clone that no longer exists.
    logs.Clear();
    StepSeconds(1.1);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(PoolManagerTest, SteadyPlayWithTimedReturnsAllocatesNothing) {
    // Bullets and their hit effects: spawned every frame, effects returned a little later.
    ObjectTemplate bullet = MakeTemplate("Bullet");
    ObjectTemplate hit = MakeTemplate("Hit", /*withHooks=*/false);
    test::HookJournal::calls = nullptr;  // the journal itself allocates
    auto frame = [&] {
        GameObject* shot = Spawn(bullet);
        GameObject* effect = Spawn(hit);
        manager->DeSpawn(shot);
        manager->DeSpawn(effect, 0.1f);
        Step();
    };
    for (int i = 0; i < 120; ++i) frame();  // the pools and queues reach their working size
    const uint64_t before = test::AllocationCount();
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(test::AllocationCount() - before, 0u);
    // Effects were asked for 240 times over both loops, so fewer than 12 clones in the pool means
    // that returned ones were handed out again.
    EXPECT_LT(PoolAt(1)->idleCount() + PoolAt(1)->spawnedCount(), 12u) << "effects are reused";
}

TEST_F(PoolManagerTest, ReturnAllPoolsGoesPoolByPoolAndKeepsEveryPool) {
    ObjectTemplate a = MakeTemplate("A");
    ObjectTemplate b = MakeTemplate("B");
    ObjectTemplate c = MakeTemplate("C");
    GameObject* b1 = Spawn(b);
    GameObject* a1 = Spawn(a);
    GameObject* c1 = Spawn(c);
    GameObject* a2 = Spawn(a);
    calls.clear();
    // Within a pool, clones go back in the order they were spawned: a2 follows a1 directly,
    // although c1 was spawned between them.
    manager->DeSpawnAllPool();
    std::vector<const GameObject*> order;
    for (const auto& call : calls) order.push_back(call.clone);
    // B's pool was registered first (its template spawned first), then A's, then C's.
    EXPECT_EQ(order, (std::vector<const GameObject*>{b1, a1, a2, c1}));
    EXPECT_EQ(manager->poolCount(), 3u);
    // Idle clones are handed out first returned, first used: a1 went back before a2 and comes out
    // before it.
    EXPECT_EQ(Spawn(a), a1);
    EXPECT_EQ(Spawn(a), a2);
}

TEST_F(PoolManagerTest, DestroyPoolTakesEverythingDownAndTheNextSpawnMakesAFreshPool) {
    MakeTemplate("Fx/Hit");
    Ref<GameObject> used1(Spawn("Fx/Hit"));
    Ref<GameObject> used2(Spawn("Fx/Hit"));
    Ref<GameObject> idle(Spawn("Fx/Hit"));
    manager->DeSpawn(idle);
    Ref<GameObject> oldPool(&PoolAt(0)->gameObject());
    calls.clear();

    manager->DestroyPool("Fx/Hit", true);
    // Two hooks for the two clones in use; the idle one had its OnDeSpawn when it was returned,
    // before the journal was cleared.
    EXPECT_EQ(HookNames(), (Lines{"OnDeSpawn", "OnDeSpawn"}));
    EXPECT_EQ(manager->poolCount(), 0u);
    Step();
    EXPECT_TRUE(used1.IsDestroyed());
    EXPECT_TRUE(used2.IsDestroyed());
    EXPECT_TRUE(idle.IsDestroyed());
    EXPECT_TRUE(oldPool.IsDestroyed());

    logs.Clear();
    ASSERT_NE(Spawn("Fx/Hit"), nullptr);
    EXPECT_EQ(manager->poolCount(), 1u);
    EXPECT_TRUE(logs.Contains(LogLevel::Info, "new  Hit"));

    logs.Clear();
    // Destroying a pool that does not exist is silent, whereas returning all clones of an unknown
    // path logs an error.
    manager->DestroyPool("Fx/None", true);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(PoolManagerTest, ReturningACloneWhosePoolWasDestroyedLogsItsLabelAndEveryPool) {
    MakeTemplate("Fx/Hit");
    Spawn(MakeTemplate("Bullet"));
    GameObject* hit = Spawn("Fx/Hit");
    // Clones live under their pool's object and would be destroyed along with it, so this one is
    // moved elsewhere first.
    hit->transform().SetParent(&world.CreateObject("elsewhere")->transform());
    manager->DestroyPool("Fx/Hit", false);  // the re-parented clone survives with its label
    Step();
    logs.Clear();

    manager->DeSpawn(hit);
    // The errors spell out the clone's label as name, path and id, the id being 1 because Bullet's
    // pool took 0. The info lines then describe the pool that remains.
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Error, "ObjectPool does have object=>Hit"},
        {LogLevel::Error, "ObjectPool does have object=>Fx/Hit"},
        {LogLevel::Error, "ObjectPool does have object=>1"},
        {LogLevel::Info, "Bullet"},
        {LogLevel::Info, "FromScript"},
        {LogLevel::Info, "0"},
        {LogLevel::Info, "  5"},
    };
    EXPECT_EQ(logs.lines(), expected);
    // A return that finds no pool leaves the clone as it was, still active.
    EXPECT_TRUE(hit->activeSelf());

    logs.Clear();
    manager->DestroyObject(hit);
    EXPECT_EQ(logs.Lines(LogLevel::Error), (Lines{"ObjectPool does have object=>Label"}));
}

TEST_F(PoolManagerTest, ObjectsWithoutALabelAndPathsWithoutAPoolAreReported) {
    GameObject* stranger = world.CreateObject("stranger");
    manager->DeSpawn(stranger);
    manager->DestroyObject(stranger);
    manager->DeSpawn(nullptr);
    manager->DeSpawnAll("Fx/None");
    // Null is reported in the same words as an object without a label, so the first three lines
    // come from the stranger's two calls and the null return, and the last from the unknown path.
    EXPECT_EQ(
        logs.Lines(LogLevel::Error),
        (Lines{"The targetObject does have PoolLabel", "The targetObject does have PoolLabel",
               "The targetObject does have PoolLabel", "ObjectPool does have object=>Label"}));
    EXPECT_TRUE(stranger->activeSelf());
}

TEST_F(PoolManagerTest, DestroyObjectDestroysAHandedOutClone) {
    Ref<GameObject> clone(Spawn(MakeTemplate("Bullet")));
    manager->DestroyObject(clone);
    // A clone in use gets its OnDeSpawn before it is destroyed. The hooks are read before the step
    // because the object exists until then.
    EXPECT_EQ(HooksOf(clone.Get()).back(), "OnDeSpawn");
    Step();
    EXPECT_TRUE(clone.IsDestroyed());
    // The clone is gone from both of the pool's counts, so the pool cannot hand out a destroyed
    // object later.
    EXPECT_EQ(PoolAt(0)->idleCount() + PoolAt(0)->spawnedCount(), 0u);
}

}  // namespace
}  // namespace ss
