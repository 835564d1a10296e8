// Component lifecycle, activation, deferred destroy and handles, finds and frame order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/frame_driver.h"
#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

// Appends "<name>.<hook>" to a shared journal for every lifecycle call.
class Recorder : public Component {
public:
    // Any hook that runs before AddRecorder sets this pointer leaves no entry, because Note skips
    // a null journal.
    std::vector<std::string>* journal = nullptr;
    std::string label = "r";

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) {
        if (journal != nullptr) journal->push_back(label + "." + hook);
    }
};

// Outlives the world (bases are destroyed last), since teardown still calls hooks.
struct Journal {
    std::vector<std::string> journal;
};

// Journal must stay the first base. Bases are destroyed in reverse order, so WorldFixture goes
// first and hooks called during its teardown still find a live vector.
class LifecycleTest : public Journal, public WorldFixture {
protected:
    // The journal is attached after AddComponent returns, so a hook run inside that call is not
    // recorded. Tests that check Awake and OnEnable therefore create the object inactive and
    // activate it afterwards.
    Recorder* AddRecorder(GameObject* object, std::string label) {
        auto* r = object->AddComponent<Recorder>();
        r->journal = &journal;
        r->label = std::move(label);
        return r;
    }
};

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdate) {
    GameObject* object = world.CreateObject("object", nullptr, false);
    AddRecorder(object, "a");
    EXPECT_TRUE(journal.empty()) << "no hook runs on an inactive object";

    object->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    // Two frames add three entries: Start and Update in the first, Update alone in the second.
    Step(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update",
                                                 "a.Update"}));
}

TEST_F(LifecycleTest, DeactivationDisablesTheSubtreeAndReactivationDoesNotWakeAgain) {
    GameObject* parent = world.CreateObject("parent");
    GameObject* child = world.CreateObject("child", &parent->transform());
    AddRecorder(child, "c");
    // This frame gets Start out of the way, so that after the clear the journal holds just what
    // the parent's switching causes.
    Step();
    journal.clear();

    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // The child keeps its own flag while its parent is off, which is why reactivating the parent
    // alone brings it back.
    EXPECT_TRUE(child->activeSelf());
    // A frame passes while the subtree is off. The missing Update between OnDisable and OnEnable
    // below shows that it was skipped.
    Step();
    parent->SetActive(true);
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnDisable", "c.OnEnable", "c.Update"}));
}

TEST_F(LifecycleTest, DisabledComponentWakesButDoesNotUpdate) {
    GameObject* object = world.CreateObject("object", nullptr, false);
    Recorder* r = AddRecorder(object, "a");
    // Disabling comes before activation, so activation runs Awake but neither OnEnable nor, in the
    // next frame, Start. Both wait until the component is enabled.
    r->enabled(false);
    object->SetActive(true);
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake"}));
    r->enabled(true);
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* object = world.CreateObject("object");
    GameObject* child = world.CreateObject("child", &object->transform());
    AddRecorder(object, "a");
    // The handles are taken while everything is alive. After the second Step the raw pointers
    // dangle, so the checks go through the handles alone.
    Ref<GameObject> ref(object);
    Ref<GameObject> childRef(child);
    Ref<Recorder> componentRef(object->GetComponent<Recorder>());
    Step();

    world.Destroy(object);
    EXPECT_TRUE(ref) << "still there until the frame ends";
    EXPECT_FALSE(ref.IsDestroyed());
    Step();
    EXPECT_TRUE(ref.IsDestroyed());
    EXPECT_TRUE(childRef.IsDestroyed());
    EXPECT_TRUE(componentRef.IsDestroyed());
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_TRUE(ref == nullptr);
    // The destroyed frame may add other hooks first. Looking at the last entry pins that OnDestroy
    // is the final one.
    EXPECT_EQ(journal.back(), "a.OnDestroy");
    EXPECT_TRUE(world.roots().empty());
}

TEST_F(LifecycleTest, ReusedSlotDoesNotReviveAStaleHandle) {
    GameObject* first = world.CreateObject("first");
    Ref<GameObject> stale(first);
    world.Destroy(first);
    Step();
    GameObject* second = world.CreateObject("second");
    // With equal indices, the index alone cannot tell the two objects apart. The id must carry
    // something more, or the stale handle would return the second object.
    EXPECT_EQ(second->id().index, stale.id().index) << "the slot is reused";
    EXPECT_TRUE(stale.IsDestroyed());
    EXPECT_EQ(stale.Get(), nullptr);
    // A handle that was never set is null but not destroyed. The two states are kept apart,
    // although Get gives nullptr for a destroyed one as well.
    EXPECT_TRUE(Ref<GameObject>().IsNull());
    EXPECT_FALSE(Ref<GameObject>().IsDestroyed());
}

TEST_F(LifecycleTest, DestroyingASingleComponentKeepsTheObject) {
    GameObject* object = world.CreateObject("object");
    Recorder* r = AddRecorder(object, "a");
    Ref<Recorder> ref(r);
    Step();
    world.Destroy(r);
    Step();
    EXPECT_TRUE(ref.IsDestroyed());
    EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(journal.back(), "a.OnDestroy");
}

// Deliberately not a Component, so lookups by this type have to find the component that implements
// it.
struct Damageable {
    virtual ~Damageable() = default;
    virtual void Hit() = 0;
};
class Target final : public Component, public Damageable {
public:
    int hits = 0;
    void Hit() override { ++hits; }
};

TEST_F(LifecycleTest, FindsSeeActiveObjectsOnlyInCreationOrder) {
    // Created first and tagged, so a find that ignored the active state would return this object
    // instead of a.
    GameObject* hidden = world.CreateObject("hidden", nullptr, false);
    hidden->tag("Enemy");
    hidden->AddComponent<Target>();
    GameObject* a = world.CreateObject("a");
    a->tag("Enemy");
    Target* ta = a->AddComponent<Target>();
    GameObject* b = world.CreateObject("b");
    Target* tb = b->AddComponent<Target>();
    tb->enabled(false);

    EXPECT_EQ(world.FindWithTag("Enemy"), a);
    EXPECT_EQ(world.FindWithTag("Nobody"), nullptr);
    const auto all = world.FindAll<Target>();
    ASSERT_EQ(all.size(), 2u) << "disabled components on active objects count";
    EXPECT_EQ(all[0].Get(), ta);
    EXPECT_EQ(all[1].Get(), tb);

    // Interfaces are found like components, and a Ref to one tracks the object.
    Damageable* d = a->GetComponent<Damageable>();
    // The comparison converts ta to its Damageable base, so it holds even where the two base
    // pointers have different addresses.
    ASSERT_EQ(d, ta);
    Ref<Damageable> ref(d);
    world.Destroy(a);
    Step();
    EXPECT_TRUE(ref.IsDestroyed());
}

TEST_F(LifecycleTest, ComponentsInChildrenAndParent) {
    GameObject* root = world.CreateObject("root");
    GameObject* off = world.CreateObject("off", &root->transform(), false);
    Target* hidden = off->AddComponent<Target>();
    EXPECT_EQ(root->GetComponentInChildren<Target>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Target>(true), hidden);
    // The upward search begins at the object itself and finds its component even though the object
    // is inactive.
    EXPECT_EQ(off->GetComponentInParent<Target>(), hidden);
    Target* onRoot = root->AddComponent<Target>();
    // Root now has a Target too, but the nearest match wins, so off's own component is still
    // returned.
    EXPECT_EQ(off->GetComponentInParent<Damageable>(), hidden);
    std::vector<Target*> all;
    // The true argument includes inactive children. The list starts with the object's own
    // component, followed by those below it.
    root->GetComponentsInChildren(all, true);
    EXPECT_EQ(all, (std::vector<Target*>{onRoot, hidden}));
}

TEST_F(LifecycleTest, FrameRunsStagesInTheDocumentedOrder) {
    class Probe final : public Component {
    public:
        std::vector<std::string>* order = nullptr;
        std::string name;
        // Waiting comes before writing, so starting the routine in Start adds no entry. Its first
        // entry appears one frame later, after the tweens.
        Routine Loop() {
            for (;;) {
                co_await WaitForNextFrame();
                order->push_back(name + ".routine");
            }
        }

    protected:
        void Start() override {
            order->push_back(name + ".start");
            StartRoutine(Loop());
        }
        void Update() override { order->push_back(name + ".update"); }
        void OnDestroy() override { order->push_back(name + ".destroy"); }
    };
    // The probes still write in their OnDestroy when the fixture's world goes, after this
    // body: the fixture's journal outlives it.
    std::vector<std::string>& order = journal;
    // Setting order and name after AddComponent is early enough, because the first hook here that
    // uses them is Start, which runs during a Step.
    auto probe = [&](const std::string& name) {
        Probe* p = world.CreateObject(name)->AddComponent<Probe>();
        p->order = &order;
        p->name = name;
        return p;
    };
    // Hooks in reverse of the tick order: the world, not the order of adding, decides.
    FrameDriver::AddStageHook(world, FrameStage::EndOfFrame, [&] { order.push_back("end"); });
    FrameDriver::AddStageHook(world, FrameStage::Tweens, [&] { order.push_back("tweens"); });
    // The frame count is 1 during the first Step, so one extra probe is spawned. Without the check
    // the second frame would spawn another and change the expected list.
    FrameDriver::AddStageHook(world, FrameStage::Physics, [&] {
        order.push_back("physics");
        // Made during the steps (a contact spawning a pickup): started before the updates.
        if (world.frameCount() == 1) probe("spawned");
    });
    FrameDriver::AddStageHook(world, FrameStage::Input, [&] { order.push_back("input"); });
    Probe* first = probe("probe");
    Step();
    // Destroyed between frames, the first probe still gets its update and routine in the next
    // frame. It goes just before the end-of-frame hook runs.
    world.Destroy(&first->gameObject());
    Step();
    // The first eight entries are frame one, where starts run both before and after physics. The
    // other nine are frame two, with no starts left to run.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "input", "probe.start", "physics", "spawned.start", "probe.update",
                         "spawned.update", "tweens", "end",  //
                         "input", "physics", "probe.update", "spawned.update", "tweens",
                         "probe.routine", "spawned.routine", "probe.destroy", "end"}));
}

// OnDestroy may add components to the object that is going (a death effect's helper):
// the walk over its components survives the list growing, and the newcomer goes too.
TEST_F(LifecycleTest, AComponentAddedByOnDestroyGoesWithItsObject) {
    class Mourner final : public Component {
    public:
        std::vector<Ref<Component>>* added = nullptr;

    protected:
        void OnDestroy() override {
            // Eight additions make the component list grow well past its old size while it is
            // being walked. These recorders have no journal, so they write nothing.
            for (int i = 0; i < 8; ++i) added->emplace_back(gameObject().AddComponent<Recorder>());
        }
    };
    std::vector<Ref<Component>> added;
    // Both ways of destroying are covered, and the flag printed with a failure tells which one
    // broke.
    for (const bool immediate : {false, true}) {
        added.clear();
        GameObject* object = world.CreateObject("mourned");
        object->AddComponent<Mourner>()->added = &added;
        AddRecorder(object, "r");
        if (immediate) {
            world.DestroyImmediate(object);
        } else {
            world.Destroy(object);
            Step();
        }
        // Exactly eight means OnDestroy ran once. It also keeps the loop below from passing on an
        // empty list.
        ASSERT_EQ(added.size(), 8u) << immediate;
        for (const Ref<Component>& c : added) EXPECT_TRUE(c.IsDestroyed()) << immediate;
    }
}

// A handle kept past its world's end reports the object gone instead of reading the
// world's freed memory.
TEST(RefTest, ARefThatOutlivesItsWorldReportsItsObjectDestroyed) {
    Ref<GameObject> object;
    Ref<Component> component;
    {
        auto world = std::make_unique<World>();
        GameObject* o = world->CreateObject("kept");
        object = o;
        component = o->AddComponent<Recorder>();
        // Proves the handle was live inside the block, so the results below come from the world's
        // end and not from a handle that never worked.
        ASSERT_TRUE(object);
    }
    EXPECT_EQ(object.Get(), nullptr);
    EXPECT_TRUE(object.IsDestroyed());
    EXPECT_TRUE(component.IsDestroyed());
    EXPECT_FALSE(object.IsNull());
    // A new world in the same place does not bring the old handles back.
    World next;
    // An object in the new world may take the slot number the old one had, and the old handle must
    // still not resolve to it.
    next.CreateObject("other");
    EXPECT_EQ(object.Get(), nullptr);
    EXPECT_EQ(Ref<GameObject>(next.CreateObject("another")).IsDestroyed(), false);
}

TEST_F(LifecycleTest, TimeScaleZeroFreezesTheClockButNotUpdates) {
    GameObject* object = world.CreateObject("object");
    AddRecorder(object, "a");
    world.time().timeScale(0.0f);
    Step(3);
    EXPECT_EQ(world.time().time(), 0.0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.Update"), 3);
    world.time().timeScale(2.0f);
    // One frame of 0.25 at scale 2 adds 0.5. The three frozen frames added nothing to scaled time
    // but still count in the unscaled time below.
    Step(1, 0.25f);
    EXPECT_DOUBLE_EQ(world.time().time(), 0.5);
    EXPECT_NEAR(world.time().unscaledTime(), 3 * kFrame + 0.25, 1e-6);
}

TEST_F(LifecycleTest, PausingFreezesTheClockWhateverTheScaleAndLeavesTheScaleAlone) {
    GameObject* object = world.CreateObject("object");
    AddRecorder(object, "a");
    world.time().timeScale(2.0f);
    world.time().paused(true);
    Step(3);
    EXPECT_EQ(world.time().time(), 0.0);
    // Updates keep running while paused, so movement multiplied by deltaTime stands still because
    // the factor is zero.
    EXPECT_EQ(world.time().deltaTime(), 0.0f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.Update"), 3);
    EXPECT_EQ(world.time().timeScale(), 2.0f);
    world.time().paused(false);
    // The clock goes from 0 to 0.25 * 2 = 0.5, so the paused frames are not made up for on
    // resuming.
    Step(1, 0.25f);
    EXPECT_DOUBLE_EQ(world.time().time(), 0.5) << "the scale holds again once resumed";
}

}  // namespace
}  // namespace ss
