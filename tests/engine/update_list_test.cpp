// The frame updates only the components whose type has an Update, found at compile time,
// and keeps creation order among them however they were made, destroyed or renumbered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world_fixture.h"

namespace ss {
namespace {

using test::WorldFixture;

struct NoUpdate : Component {};
struct ProtectedUpdate : Component {
protected:
    void Update() override {}
};
struct PrivateUpdate : Component {
private:
    void Update() override {}
};
struct PublicUpdate : Component {
    void Update() override {}
};
struct InheritsProtected : ProtectedUpdate {};
struct InheritsPublic : PublicUpdate {};
struct InheritsNone : NoUpdate {};

static_assert(!ComponentHooks::HasUpdate<NoUpdate>());
static_assert(!ComponentHooks::HasUpdate<InheritsNone>());
static_assert(ComponentHooks::HasUpdate<ProtectedUpdate>());
static_assert(ComponentHooks::HasUpdate<PrivateUpdate>());
static_assert(ComponentHooks::HasUpdate<PublicUpdate>());
static_assert(ComponentHooks::HasUpdate<InheritsProtected>());
static_assert(ComponentHooks::HasUpdate<InheritsPublic>());

std::vector<std::string>* gUpdates = nullptr;

// Notes its object's name on each Update.
class Noter : public Component {
protected:
    void Update() override { gUpdates->push_back(gameObject().name()); }
};
// Another type with an Update, so the list holds more than one kind.
class OtherNoter final : public Noter {};
class Idle final : public Component {
public:
    int value = 0;
};

class UpdateListTest : public WorldFixture {
protected:
    UpdateListTest() {
        gUpdates = &updates;
        world.componentTypes().Register<Noter>("Noter");
        world.componentTypes().Register<OtherNoter>("OtherNoter");
        world.componentTypes().Register<Idle>("Idle");
    }
    ~UpdateListTest() override { gUpdates = nullptr; }
    // One frame's updates.
    std::vector<std::string> Frame() {
        updates.clear();
        Step();
        return updates;
    }
    std::vector<std::string> updates;
};

TEST_F(UpdateListTest, EveryWayOfMakingAComponentUpdatesInCreationOrder) {
    GameObject* a = world.CreateObject("a");
    a->AddComponent<Idle>();
    a->AddComponent<Noter>();
    GameObject* b = world.CreateObject("b");
    world.AddComponent(*b, "Idle");
    world.AddComponent(*b, "OtherNoter");
    GameObject* templ = world.CreateTemplate("T");
    templ->AddComponent<Idle>();
    templ->AddComponent<OtherNoter>();
    world.CreateObject("c")->AddComponent<Noter>();
    world.Instantiate(world.FindTemplate("T"))->name("clone");
    world.Instantiate(*a)->name("copy");
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a", "b", "c", "clone", "copy"}))
        << "a template never runs; added by type, by name and by copy all update";
}

TEST_F(UpdateListTest, OrderHoldsAcrossDestroysAndTheListsRenumbering) {
    // Enough destroyed updaters that the world drops their slots and renumbers the rest.
    std::vector<GameObject*> objects;
    for (int i = 0; i < 600; ++i) {
        GameObject* o = world.CreateObject(std::to_string(i));
        o->AddComponent<Idle>();
        if (i % 2 == 0) {
            o->AddComponent<Noter>();
        } else {
            o->AddComponent<OtherNoter>();
        }
        objects.push_back(o);
    }
    Step();
    std::vector<std::string> expected;
    for (int i = 0; i < 600; ++i) {
        if (i % 3 == 0) {
            expected.push_back(std::to_string(i));
        } else {
            world.Destroy(objects[static_cast<size_t>(i)]);
        }
    }
    Step();  // the destroys are flushed at the end of this frame
    world.CreateObject("late")->AddComponent<Noter>();
    expected.push_back("late");
    EXPECT_EQ(Frame(), expected);

    // A component destroyed on its own leaves the list; its object's other updater stays.
    // And survivors of the renumbering leave from their new places.
    GameObject* pair = world.CreateObject("pair");
    Noter* first = pair->AddComponent<Noter>();
    pair->AddComponent<OtherNoter>();
    world.Destroy(first);
    world.Destroy(objects[3]);
    world.Destroy(objects[597]);
    std::erase(expected, "3");
    std::erase(expected, "597");
    expected.push_back("pair");
    Step();
    EXPECT_EQ(Frame(), expected);
}

}  // namespace
}  // namespace ss
