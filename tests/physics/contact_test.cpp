// Contact events: once per begin, to both objects, under the trigger and collision rules,
// the layer matrix, disabling, deactivation and handlers that change the world.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace ss {
namespace {

using test::ContactLog;
using test::PhysicsFixture;

class ContactTest : public PhysicsFixture {
protected:
    // A soldier at rest under a carrier that drives it along +Z from z = 0.
    GameObject* CarriedSoldier(GameObject*& carrier) {
        // The carrier is handed back through the reference because tests move it, not the soldier.
        carrier = world.CreateObject("carrier");
        GameObject* soldier = world.CreateObject("soldier", &carrier->transform());
        soldier->layer(8);
        auto* capsule = soldier->AddComponent<CapsuleCollider>();
        capsule->radius(0.3f);
        capsule->height(1.8f);
        Body(soldier);
        return soldier;
    }
    void Drive(GameObject* carrier, float speed, double seconds) {
        // A part of a frame is dropped, so the distance is at most speed times seconds: 5 units
        // per second for 2 seconds ends at about z = 10.
        const int frames = static_cast<int>(seconds / kFrame);
        for (int i = 0; i < frames; ++i) {
            carrier->transform().Translate({0, 0, speed * kFrame});
            Step();
        }
    }
};

// The box's near face is at z = 2.75 and the capsule's radius is 0.3, so they meet near z = 2.45,
// about half a second into the run. The rest of the drive must add no second begin.
TEST_F(ContactTest, CarriedBodyIntoAStaticBoxBeginsOneCollision) {
    GameObject* carrier = nullptr;
    GameObject* soldier = CarriedSoldier(carrier);
    ContactLog* soldierLog = Listen(soldier);
    GameObject* obstacle = Box("obstacle", {0, 0, 3}, {2, 2, 0.5f}, 10);
    ContactLog* obstacleLog = Listen(obstacle);

    Drive(carrier, 5.0f, 2.0);  // runs into the box and keeps pushing into it
    EXPECT_EQ(soldierLog->collisions, 1);
    EXPECT_EQ(obstacleLog->collisions, 1);
    EXPECT_EQ(soldierLog->triggers + obstacleLog->triggers, 0);
    // Comparing the whole list also fixes the order of delivery: the soldier hears of the contact
    // before the obstacle does.
    EXPECT_EQ(contacts, (std::vector<std::string>{"soldier:collision:obstacle",
                                                  "obstacle:collision:soldier"}));
    // Each side sees the other: the soldier learns of a static collider, the obstacle of a body.
    EXPECT_EQ(soldierLog->last.rigidbody, nullptr);
    EXPECT_EQ(obstacleLog->last.rigidbody, soldier->GetComponent<Rigidbody>());
    EXPECT_LT(soldierLog->last.normal.z, -0.5f);  // toward the soldier, back along the run
    EXPECT_GT(obstacleLog->last.normal.z, 0.5f);
}

// The gate spans z = 2 to 4, so the capsule enters near 1.7 and is clear of it near 4.3. Many
// steps overlap in between, yet each side hears one begin.
TEST_F(ContactTest, CarriedBodyIntoATriggerBeginsOneTriggerContact) {
    GameObject* carrier = nullptr;
    GameObject* soldier = CarriedSoldier(carrier);
    ContactLog* soldierLog = Listen(soldier);
    GameObject* gate = Box("gate", {0, 0, 3}, {2, 2, 2}, 10);
    gate->GetComponent<Collider>()->isTrigger(true);
    ContactLog* gateLog = Listen(gate);

    Drive(carrier, 5.0f, 2.0);  // in, through and out the other side
    EXPECT_EQ(gateLog->triggers, 1);
    EXPECT_EQ(soldierLog->triggers, 1);
    EXPECT_EQ(soldierLog->collisions + gateLog->collisions, 0);
    EXPECT_GT(soldier->transform().position().z, 5.0f);  // passed, not stopped
}

// A pickup spawned into a soldier's reach has run its before-first-frame step by the time
// the first contact reaches it.
TEST_F(ContactTest, ASpawnedTriggerStartsBeforeItsFirstContact) {
    // Both hooks write to one list, so the test can compare their order and not just their counts.
    class Pickup final : public Component {
    public:
        std::vector<std::string>* lines = nullptr;

    protected:
        void Start() override { lines->push_back("pickup:start"); }
        void OnTriggerEnter(Collider& other) override {
            lines->push_back("pickup:trigger:" + other.gameObject().name());
        }
    };
    class Spawner final : public Component {
    public:
        std::vector<std::string>* lines = nullptr;
        bool done = false;

    protected:
        // Spawning from Update brings the pickup into a frame already under way, with no earlier
        // frame in which it could have started.
        void Update() override {
            if (done) return;
            done = true;
            GameObject* pickup = world().CreateObject("pickup");
            auto* box = pickup->AddComponent<BoxCollider>();
            box->size({1, 1, 1});
            box->isTrigger(true);
            // The list is set after the component is added, which works because Start runs later.
            // A Start called from within AddComponent would meet a null pointer.
            pickup->AddComponent<Pickup>()->lines = lines;
        }
    };
    GameObject* soldier = Ball("soldier", {0, 0, 0}, 0.5f);
    // The soldier needs a body, since two static colliders raise no contact. Making it kinematic
    // keeps it at the origin, where the pickup appears.
    Body(soldier, false, true);
    world.CreateObject("spawner")->AddComponent<Spawner>()->lines = &contacts;
    StepSeconds(0.2);
    EXPECT_EQ(contacts, (std::vector<std::string>{"pickup:start", "pickup:trigger:soldier"}));
}

// The coin is kinematic and stays at the gate's centre, so each new begin comes from switching
// something off and on, not from movement.
TEST_F(ContactTest, DisablingAndEnablingAColliderAllowsANewBegin) {
    GameObject* coin = Ball("coin", {0, 0, 0}, 0.5f);
    Body(coin, false, true);
    GameObject* gate = Box("gate", {0, 0, 0}, {2, 2, 2});
    gate->GetComponent<Collider>()->isTrigger(true);
    ContactLog* gateLog = Listen(gate);

    StepSeconds(0.1);
    EXPECT_EQ(gateLog->triggers, 1);
    // Off and on between two steps, never apart in any step.
    gate->GetComponent<Collider>()->enabled(false);
    // Comparing the touching pairs of one step with those of the next would show no change here,
    // so the switch itself has to end the old contact.
    gate->GetComponent<Collider>()->enabled(true);
    StepSeconds(0.1);
    EXPECT_EQ(gateLog->triggers, 2);
    // Off for a while: nothing meanwhile, a new begin when back.
    gate->GetComponent<Collider>()->enabled(false);
    StepSeconds(0.1);
    EXPECT_EQ(gateLog->triggers, 2);
    gate->GetComponent<Collider>()->enabled(true);
    StepSeconds(0.1);
    EXPECT_EQ(gateLog->triggers, 3);
    // The same for an object going inactive and active again.
    coin->SetActive(false);
    StepSeconds(0.1);
    coin->SetActive(true);
    StepSeconds(0.1);
    // The earlier begins were brought about by the gate's collider; this fourth one comes from the
    // coin, the other side of the pair.
    EXPECT_EQ(gateLog->triggers, 4);
}

TEST_F(ContactTest, WhichPairsRaiseWhichContacts) {
    // The kinematic flags have an effect just where the same side has a body.
    struct Case {
        const char* name;
        bool aBody, aKinematic, aTrigger;
        bool bBody, bKinematic, bTrigger;
        int triggers, collisions;  // as heard by b
    };
    // The rows follow two rules. If either side is a trigger, one body of either kind is enough
    // for a trigger contact. Two solids collide when at least one has a dynamic body, so kinematic
    // against static or against kinematic raises nothing.
    const Case cases[] = {
        {"static trigger, static solid", false, false, true, false, false, false, 0, 0},
        {"kinematic body, static trigger", true, true, false, false, false, true, 1, 0},
        {"trigger on a kinematic body, static solid", true, true, true, false, false, false, 1, 0},
        {"kinematic body, static solid", true, true, false, false, false, false, 0, 0},
        {"kinematic body, kinematic body", true, true, false, true, true, false, 0, 0},
        {"dynamic body, kinematic body", true, false, false, true, true, false, 0, 1},
        {"dynamic body, static solid", true, false, false, false, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* a = Ball("a", {0, 0, 0}, 0.5f);
        a->GetComponent<Collider>()->isTrigger(c.aTrigger);
        if (c.aBody) Body(a, false, c.aKinematic);
        // The box's near face is at z = 0.3 and the ball reaches z = 0.5, so they overlap from the
        // first step and no movement is needed.
        GameObject* b = Box("b", {0, 0, 0.8f}, {1, 1, 1});
        b->GetComponent<Collider>()->isTrigger(c.bTrigger);
        if (c.bBody) Body(b, false, c.bKinematic);
        ContactLog* log = Listen(b);
        StepSeconds(0.1);
        EXPECT_EQ(log->triggers, c.triggers);
        EXPECT_EQ(log->collisions, c.collisions);
        // Both go at once, because the next case puts its own pair in the same place and leftovers
        // would add contacts to its counts.
        world.DestroyImmediate(a);
        world.DestroyImmediate(b);
    }
}

TEST_F(ContactTest, LayersTheMatrixKeepsApartNeverTouch) {
    PhysicsSettings settings = physics->settings();
    settings.IgnoreLayerCollision(8, 10);
    // The settings are changed in a local copy, so the new matrix takes effect when it is handed
    // back.
    physics->settings(settings);
    // Asked with the layers the other way round, to show that ignoring a pair works in both
    // directions.
    EXPECT_FALSE(physics->settings().LayersTouch(10, 8));

    GameObject* soldier = Ball("soldier", {0, 3, 0}, 0.5f, 8);
    Body(soldier, true);
    GameObject* ground = Box("ground", {0, 0, 0}, {10, 1, 10}, 10);
    ContactLog* log = Listen(ground);
    GameObject* floor = Box("floor", {0, -5, 0}, {10, 1, 10}, 9);
    ContactLog* floorLog = Listen(floor);
    // The ball drops from y = 3 to rest at -4, its radius above the floor's top at -4.5. Falling
    // those 7 units takes about 1.2 seconds, so 1.5 is enough.
    StepSeconds(1.5);
    EXPECT_EQ(log->collisions, 0);
    EXPECT_LT(soldier->transform().position().y, -3.0f);  // fell through the ground
    EXPECT_EQ(floorLog->collisions, 1);                   // and landed on the floor
    // A centre below this would mean that the ball had sunk into the floor or gone through it.
    EXPECT_GT(soldier->transform().position().y, -4.6f);
}

// The trigger is on the child and the body on its parent. The box has no body, so the pair counts
// because the child's collider belongs to the coin's body.
TEST_F(ContactTest, ColliderOnAChildTellsTheBodyObjectToo) {
    GameObject* coin = world.CreateObject("coin");
    coin->transform().position({0, 0, 0});
    Body(coin, false, true);
    ContactLog* coinLog = Listen(coin);
    GameObject* pickup = Ball("pickup", {0, 0, 0}, 0.5f, 0, &coin->transform());
    pickup->GetComponent<Collider>()->isTrigger(true);
    ContactLog* pickupLog = Listen(pickup);
    Box("soldier", {0, 0, 0.7f}, {1, 1, 1});
    StepSeconds(0.1);
    EXPECT_EQ(pickupLog->triggers, 1);
    EXPECT_EQ(coinLog->triggers, 1);
}

// A handler that returns its own object to a pool, or destroys the other at once.
class Despawner : public Component {
public:
    bool destroyOther = false;

protected:
    void OnTriggerEnter(Collider& other) override {
        if (destroyOther) {
            // The other collider is gone after this call, so nothing may use the reference any
            // more.
            world().DestroyImmediate(&other.gameObject());
        } else {
            gameObject().SetActive(false);
        }
    }
};

// The two pairs are 10 units apart, so neither handler can disturb the other's contact.
TEST_F(ContactTest, HandlersMayDeactivateOrDestroyDuringDelivery) {
    GameObject* money = Ball("money", {0, 0, 0}, 0.3f);
    money->GetComponent<Collider>()->isTrigger(true);
    Body(money, false, true);
    money->AddComponent<Despawner>();
    ContactLog* moneyLog = Listen(money);  // after the despawner: the object is off by then
    GameObject* soldier = Box("soldier", {0, 0, 0.5f}, {1, 1, 1});
    ContactLog* soldierLog = Listen(soldier);

    GameObject* bomb = Ball("bomb", {10, 0, 0}, 0.3f);
    bomb->GetComponent<Collider>()->isTrigger(true);
    Body(bomb, false, true);
    bomb->AddComponent<Despawner>()->destroyOther = true;
    Box("victim", {10, 0, 0.5f}, {1, 1, 1});

    StepSeconds(0.2);
    EXPECT_FALSE(money->activeInHierarchy());
    EXPECT_EQ(moneyLog->triggers, 0);
    // The soldier still hears of the contact although the money's handler has already switched the
    // money off. Delivery to one side does not depend on the other side staying active.
    EXPECT_EQ(soldierLog->triggers, 1);
    EXPECT_EQ(world.FindByPath("victim"), nullptr);
    RaycastHit hit;
    // The ray runs through the place of both bomb and victim. The bomb is a trigger and is
    // ignored, so a miss shows that the victim's collider has left the physics world along with
    // its object.
    EXPECT_FALSE(
        physics->Raycast({10, 0, -2}, {0, 0, 1}, 5.0f, kAllLayers, hit, QueryTriggers::Ignore));
}

TEST_F(ContactTest, ABodyLandingOnTheGroundBeginsOnceAndRests) {
    GameObject* crate = Box("crate", {0, 2, 0}, {1, 1, 1});
    Body(crate, true);
    ContactLog* log = Listen(crate);
    Box("ground", {0, 0, 0}, {10, 1, 10});
    StepSeconds(3.0);
    // Settling on the ground must not count as further landings, even over the seconds that follow
    // the first touch.
    EXPECT_EQ(log->collisions, 1);
    // Half the crate's height above the ground's top at 0.5 gives a resting centre of 1.
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.05f);
}

}  // namespace
}  // namespace ss
