// Ray casts and sphere overlaps: closest hit, layer masks, disabled and inactive colliders,
// triggers, the sphere's boundary and hit records on bodies with several colliders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/frame_driver.h"
#include "physics_fixture.h"

namespace ss {
namespace {

using test::PhysicsFixture;

constexpr LayerMask kFlightMask = 0x1C00;  // layers 10, 11, 12

class QueryTest : public PhysicsFixture {};

// A bullet covers 5 units in one frame; a 0.2-thick target anywhere on that stretch is met.
TEST_F(QueryTest, FiveUnitRayHitsAThinBoxAnywhereAlongIt) {
    // The box reaches 0.1 either side of z. At 0.101 its front face is 0.001 ahead of the origin,
    // so the ray still starts outside; at 4.999 the face is at 4.899, just within the 5 units.
    for (float z : {0.101f, 0.11f, 0.5f, 2.5f, 4.0f, 4.89f, 4.999f}) {
        SCOPED_TRACE(z);
        GameObject* target = Box("target", {0.0f, 1.0f, z}, {1.0f, 1.0f, 0.2f}, 10);
        RaycastHit hit;
        ASSERT_TRUE(physics->Raycast({0, 1, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
        EXPECT_EQ(hit.collider, target->GetComponent<Collider>());
        EXPECT_EQ(hit.transform, &target->transform());
        // With no Rigidbody on the target, the hit names the collider's own node and leaves the
        // body null.
        EXPECT_EQ(hit.rigidbody, nullptr);
        EXPECT_NEAR(hit.distance, z - 0.1f, 1e-3f);
        EXPECT_NEAR(hit.point.z, z - 0.1f, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        // Removed at once, or this box would still stand in the lane and could be hit in place of
        // the next one.
        world.DestroyImmediate(target);
    }
}

TEST_F(QueryTest, RaysMeetEachShapeAtItsSurface) {
    struct Case {
        const char* name;
        float distance;
    };
    // The order here must match the lanes, since case i is shot along x = 2i. Distances run from z
    // = 0 to the near surface: the sphere gives 3 - 0.5 = 2.5, and the box turned 45 degrees
    // points an edge at the ray, half a diagonal (about 0.707) before its centre, giving about
    // 2.293.
    const Case cases[] = {
        {"sphere", 2.5f},          {"capsule along z", 2.0f},
        {"capsule upright", 2.7f}, {"turned box", 3.0f - std::sqrt(0.5f)},
        {"centred box", 2.5f},
    };
    // One lane per shape, along +Z from the origin of its lane.
    Ball("sphere", {0, 0, 3}, 0.5f);
    // The height is left at its default. An end at distance 2.0 from a centre at z = 3 means a
    // half height of 1, rounded ends included, so changing that default breaks this case.
    auto* along = world.CreateObject("capsule along z")->AddComponent<CapsuleCollider>();
    along->transform().position({2, 0, 3});
    along->direction(2);
    along->radius(0.3f);
    auto* upright = world.CreateObject("capsule upright")->AddComponent<CapsuleCollider>();
    upright->transform().position({4, 0, 3});
    // Upright, the capsule shows the ray its side, so only the radius counts: 3 - 0.3 = 2.7.
    upright->radius(0.3f);
    Box("turned box", {6, 0, 3}, {1, 1, 1})->transform().localEulerAngles({0, 45, 0});
    // The node stands at z = 4 but the collider's centre is moved back by 1, so its near face is
    // at 4 - 1 - 0.5 = 2.5.
    Box("centred box", {8, 0, 4}, {1, 1, 1})->GetComponent<Collider>()->center({0, 0, -1});
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        RaycastHit hit;
        // No step runs before these rays, so the positions, turns and sizes set after AddComponent
        // must already count at the first query.
        ASSERT_TRUE(physics->Raycast({2.0f * static_cast<float>(i), 0, 0}, {0, 0, 1}, 5.0f,
                                     kAllLayers, hit));
        EXPECT_EQ(hit.collider->gameObject().name(), cases[i].name);
        EXPECT_NEAR(hit.distance, cases[i].distance, 0.01f);
    }
}

// Neither the inside nor the exit face of the surrounding box, at z = 1, may be reported; the
// first valid hit is the box ahead, whose near face is at z = 2.5.
TEST_F(QueryTest, ARayStartingInsideAColliderPassesIt) {
    Box("around", {0, 0, 0}, {2, 2, 2}, 10);
    GameObject* ahead = Box("ahead", {0, 0, 3}, {1, 1, 1}, 10);
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    EXPECT_EQ(&hit.collider->gameObject(), ahead);
}

// Round shapes too: the ray cast once reported a hit at the start of a ray inside a sphere
// or a capsule. Both ways a ray is answered (the ray index, the broadphase walk) agree.
TEST_F(QueryTest, ARayStartingInsideASphereOrCapsulePassesIt) {
    Ball("ball", {0, 0, 0}, 1.0f, 10);
    auto* capsule = world.CreateObject("capsule")->AddComponent<CapsuleCollider>();
    capsule->gameObject().layer(11);
    capsule->transform().position({5, 0, 0});
    capsule->direction(2);
    // Twenty wide, it spans x from -10 to 10 and so closes both the ball's lane at x = 0 and the
    // capsule's at x = 5.
    GameObject* ahead = Box("ahead", {0, 0, 3}, {20, 1, 1}, 10);
    // The switch between the two ways belongs to the Bullet implementation, so this cast relies on
    // the fixture having installed that one.
    auto* bullet = static_cast<BulletPhysics*>(physics);
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "ray index" : "broadphase walk");
        bullet->useRayIndex(indexed);
        // Two starts lie in the ball and two in the capsule, one of each off centre. The second,
        // for example, is about 0.656 from the centre of a ball of radius 1.
        for (const glm::vec3 origin : {glm::vec3(0, 0, 0), glm::vec3(0.3f, 0.3f, 0.5f),
                                       glm::vec3(5, 0, 0), glm::vec3(5, 0.2f, -0.9f)}) {
            RaycastHit hit;
            ASSERT_TRUE(physics->Raycast(origin, {0, 0, 1}, 5.0f, kFlightMask, hit));
            EXPECT_EQ(&hit.collider->gameObject(), ahead);
            // The far box's near face is at z = 2.5, so a start at z = -0.9 must measure 3.4 and
            // one at 0.5 must measure 2.0. A distance near zero would mean the enclosing shape had
            // answered.
            EXPECT_NEAR(hit.distance, 2.5f - origin.z, 1e-5f);
        }
    }
}

TEST_F(QueryTest, RayStopsShortOfABoxBeyondItsLength) {
    // The near face is at 5.1: out of reach for a length of 5.0, within reach for 5.2.
    Box("far", {0.0f, 0.0f, 5.2f}, {1.0f, 1.0f, 0.2f}, 10);
    RaycastHit hit;
    EXPECT_FALSE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    EXPECT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.2f, kFlightMask, hit));
}

TEST_F(QueryTest, RayPassesLayersOutsideItsMask) {
    Box("soldier", {0, 0, 1}, {1, 1, 0.2f}, 9);
    GameObject* enemy = Box("enemy", {0, 0, 3}, {1, 1, 0.2f}, 12);
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    EXPECT_EQ(&hit.collider->gameObject(), enemy);
    // Layer 10 alone excludes both boxes, on layers 9 and 12, so the ray runs through the two of
    // them.
    EXPECT_FALSE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, LayerBit(10), hit));
}

TEST_F(QueryTest, ClosestOfSeveralHitsWinsWhateverTheCreationOrder) {
    // Created first but farthest away. The near faces are at 3.9, 0.9 and 1.9 in creation order,
    // so neither the first nor the last box created is the right answer.
    Box("third", {0, 0, 4}, {1, 1, 0.2f}, 10);
    GameObject* first = Box("first", {0, 0, 1}, {1, 1, 0.2f}, 11);
    Box("second", {0, 0, 2}, {1, 1, 0.2f}, 10);
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    EXPECT_EQ(&hit.collider->gameObject(), first);
}

TEST_F(QueryTest, DisabledCollidersAndInactiveObjectsAreNotHitUntilBack) {
    GameObject* near = Box("near", {0, 0, 1}, {1, 1, 0.2f}, 10);
    GameObject* far = Box("far", {0, 0, 3}, {1, 1, 0.2f}, 10);
    RaycastHit hit;

    // No step runs anywhere in this test, so disabling, deactivating and enabling again must each
    // take effect by the next query.
    near->GetComponent<Collider>()->enabled(false);
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    EXPECT_EQ(&hit.collider->gameObject(), far);

    far->SetActive(false);
    EXPECT_FALSE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    std::vector<Collider*> found;
    // The sphere covers z from -1 to 5 and so both boxes; one is out through its disabled
    // collider, the other through its inactive object.
    EXPECT_EQ(physics->OverlapSphere({0, 0, 2}, 3.0f, kAllLayers, found), 0u);

    near->GetComponent<Collider>()->enabled(true);
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    // The far object is still inactive here, so this shows that the near collider came back.
    EXPECT_EQ(&hit.collider->gameObject(), near);
}

TEST_F(QueryTest, DegenerateRaysMissWithoutTouchingTheHit) {
    Box("target", {0, 0, 1}, {1, 1, 1}, 10);
    RaycastHit hit;
    // A marker value: if a miss wrote to the hit record, the check after the three rays would see
    // it change.
    hit.distance = 42.0f;
    // In turn, a zero direction, a zero length and an empty layer mask. Each must miss by itself,
    // as the other arguments would reach the box.
    EXPECT_FALSE(physics->Raycast({0, 0, -2}, {0, 0, 0}, 5.0f, kAllLayers, hit));
    EXPECT_FALSE(physics->Raycast({0, 0, -2}, {0, 0, 1}, 0.0f, kAllLayers, hit));
    EXPECT_FALSE(physics->Raycast({0, 0, -2}, {0, 0, 1}, 5.0f, 0, hit));
    EXPECT_EQ(hit.distance, 42.0f);
    // An unnormalised direction still measures distance in units.
    ASSERT_TRUE(physics->Raycast({0, 0, -2}, {0, 0, 10}, 5.0f, kAllLayers, hit));
    // From z = -2 to the face at 0.5 is 2.5 units. Measured in lengths of the given direction,
    // which is 10 long, it would come out as 0.25.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

TEST_F(QueryTest, TriggersAnswerQueriesAsTheProjectSettingSays) {
    GameObject* gate = Box("gate", {0, 0, 2}, {1, 1, 0.2f}, 10);
    gate->GetComponent<Collider>()->isTrigger(true);
    RaycastHit hit;
    std::vector<Collider*> found;

    EXPECT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    EXPECT_EQ(physics->OverlapSphere({0, 0, 2}, 0.5f, kFlightMask, found), 1u);

    // Settings are read, changed and written back whole, so the other fields keep their values.
    PhysicsSettings settings = physics->settings();
    settings.queriesHitTriggers = false;
    physics->settings(settings);
    EXPECT_FALSE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    EXPECT_EQ(physics->OverlapSphere({0, 0, 2}, 0.5f, kFlightMask, found), 0u);
    // The argument given with a single query overrides the project setting, which is still off
    // here.
    EXPECT_TRUE(
        physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit, QueryTriggers::Collide));
}

// The sniper blast: every collider on layer 10 touching or inside a 1.5 sphere, once each.
TEST_F(QueryTest, OverlapSphereFindsWhatTouchesOrLiesInsideItsRadius) {
    struct Case {
        const char* name;
        glm::vec3 position;
        bool found;
    };
    // Unit cubes: a face at distance 1.5 - 0.01 touches; 1.5 + 0.01 does not.
    const Case cases[] = {
        {"inside", {0.2f, 0.0f, 0.0f}, true},
        {"face just inside", {1.99f, 0.0f, 0.0f}, true},
        {"face just outside", {0.0f, 2.01f, 0.0f}, false},
        {"corner outside", {1.6f, 1.6f, 1.6f}, false},  // corner at 1.1 per axis: 1.9 away
        {"corner inside", {1.3f, 1.3f, 0.0f}, true},    // corner (0.8, 0.8, 0): 1.13 away
        // Exact at edges and corners too: no rounding of the box by a collision margin.
        {"edge just inside", {1.55f, 1.55f, 0.0f}, true},          // edge 1.485 away
        {"edge just outside", {1.57f, 1.57f, 0.0f}, false},        // 1.513
        {"corner just inside", {-1.36f, -1.36f, 1.36f}, true},     // corner 1.490 away
        {"corner just outside", {-1.37f, -1.37f, -1.37f}, false},  // 1.507
    };
    // The cubes reach 0.5 from their centres, so the nearest point decides. For "edge just inside"
    // that is (1.05, 1.05, 0), about 1.485 away and within the radius of 1.5.
    for (const Case& c : cases) Box(c.name, c.position, glm::vec3(1.0f), 10);
    // The nearest points of the two balls are 2.49 - 1 = 1.49 and 2.51 - 1 = 1.51 away, one on
    // each side of the radius.
    Ball("sphere just inside", {0, 0, -2.49f}, 1.0f, 10);
    Ball("sphere just outside", {0, 0, 2.51f}, 1.0f, 10);
    // Sits right at the centre, so only the layer mask can keep it out of the result.
    Box("wrong layer", {0, 0, 0}, glm::vec3(1.0f), 11);

    std::vector<Collider*> found;
    physics->OverlapSphere({0, 0, 0}, 1.5f, LayerBit(10), found);
    std::vector<std::string> names;
    for (Collider* c : found) names.push_back(c->gameObject().name());
    // Sorted so that the test does not depend on the order of results. Comparing the whole list
    // also catches a collider reported twice.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"corner inside", "corner just inside", "edge just inside",
                                        "face just inside", "inside", "sphere just inside"}));
}

// A box on a child turned 90 degrees about Z under a parent scaled (2, 1, 0.5): its local
// height lies along world X, where the parent doubles it.
TEST_F(QueryTest, ABoxOnATurnedChildOfAScaledParentIsSizedInWorldSpace) {
    GameObject* parent = world.CreateObject("parent");
    parent->transform().localScale({2, 1, 0.5f});
    // The position is in world space despite the scaled parent, so the post's centre is at x =
    // 11.5.
    GameObject* post = Box("post", {11.5f, 0, 0}, {1, 3.5f, 1}, 10, &parent->transform());
    post->transform().localEulerAngles({0, 0, 90});
    for (const bool asBody : {false, true}) {
        // The second pass adds a kinematic body to the same post, so the same sizes must hold for
        // a collider with and without one. With no gravity and no motion of its own, it stays in
        // place.
        if (asBody) Body(post, false, true);
        Step();
        RaycastHit hit;
        // The height of 3.5 is doubled to 7 along X, so the near face is at 11.5 - 3.5 = 8.
        ASSERT_TRUE(physics->Raycast({0, 0, 0}, {1, 0, 0}, 20.0f, kFlightMask, hit)) << asBody;
        EXPECT_NEAR(hit.distance, 8.0f, 1e-3f)
            << "3.5 along X either side of 11.5; body " << asBody;
        // Along Y lies the local width of 1, which the parent leaves unscaled: from y = 5 down to
        // the face at 0.5 is 4.5.
        ASSERT_TRUE(physics->Raycast({11.5f, 5, 0}, {0, -1, 0}, 20.0f, kFlightMask, hit)) << asBody;
        EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << "0.5 along Y; body " << asBody;
    }
}

TEST_F(QueryTest, BodyWithChildCollidersReportsTheColliderAndTheBodyNode) {
    GameObject* enemy = world.CreateObject("enemy");
    enemy->layer(10);
    // The body sits on the parent, which has no collider of its own; the two child colliders below
    // belong to it.
    Body(enemy, false, true);
    GameObject* head = Ball("head", {0, 2, 3}, 0.3f, 10, &enemy->transform());
    GameObject* torso = Box("torso", {0, 1, 3}, {1, 1, 0.5f}, 11, &enemy->transform());

    RaycastHit hit;
    // At y = 2 the ray passes above the torso, whose top is at 1.5, and meets the head at 3 - 0.3
    // = 2.7. The hit names the child's collider but the transform of the node that carries the
    // body.
    ASSERT_TRUE(physics->Raycast({0, 2, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    EXPECT_EQ(&hit.collider->gameObject(), head);
    EXPECT_EQ(hit.transform, &enemy->transform());
    EXPECT_EQ(hit.rigidbody, enemy->GetComponent<Rigidbody>());
    EXPECT_NEAR(hit.distance, 2.7f, 1e-3f);

    // At y = 1 the ray passes under the head, whose lowest point is at 1.7.
    ASSERT_TRUE(physics->Raycast({0, 1, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    EXPECT_EQ(&hit.collider->gameObject(), torso);
    // Per-collider layers hold inside one body.
    EXPECT_FALSE(physics->Raycast({0, 1, 0}, {0, 0, 1}, 5.0f, LayerBit(10), hit));

    std::vector<Collider*> found;
    // The sphere lies wholly within the head, 0.2 against 0.3, so overlap must count a shape that
    // encloses the sphere and not just surfaces that cross.
    physics->OverlapSphere({0, 2, 3}, 0.2f, LayerBit(10), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(&found[0]->gameObject(), head);
}

TEST_F(QueryTest, ScaledNodesScaleTheirColliders) {
    GameObject* big = Box("big", {0, 0, 3}, {1, 1, 1}, 10);
    big->transform().localScale({2, 2, 2});
    StepSeconds(Time::kFixedDeltaTime);  // moves made by code reach physics at the next step
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    // Doubled, the cube reaches 1 from its centre, so its near face moves from 2.5 to 2.0.
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
}

TEST_F(QueryTest, StaticCollidersMovedByCodeAreFoundWhereTheyNowAre) {
    GameObject* target = Box("target", {0, 0, 3}, {1, 1, 0.2f}, 10);
    target->transform().position({5, 0, 3});
    StepSeconds(Time::kFixedDeltaTime);
    RaycastHit hit;
    // After the move the box spans x from 4.5 to 5.5, so a hit at x = 0 could only come from its
    // old place.
    EXPECT_FALSE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    EXPECT_TRUE(physics->Raycast({5, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
}

TEST_F(QueryTest, AnObjectMovedToAnotherLayerIsFoundThereAfterTheNextStep) {
    GameObject* target = Box("target", {0, 0, 2}, {1, 1, 0.2f}, 3);
    GameObject* crate = Box("crate", {2, 0, 2}, {1, 1, 0.2f}, 3);
    // The crate has a body and the target has none, so the layer change is tried on both kinds of
    // collider.
    Body(crate);
    RaycastHit hit;
    // This query runs while both are still on layer 3, so the later hits must come from the change
    // and not from the first setup.
    EXPECT_FALSE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kFlightMask, hit));
    target->layer(11);
    crate->layer(10);
    StepSeconds(Time::kFixedDeltaTime);
    EXPECT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, LayerBit(11), hit));
    EXPECT_TRUE(physics->Raycast({2, 0, 0}, {0, 0, 1}, 5.0f, LayerBit(10), hit));
    // The crate has to leave its old layer as well as join the new one.
    EXPECT_FALSE(physics->Raycast({2, 0, 0}, {0, 0, 1}, 5.0f, LayerBit(3), hit));
}

TEST_F(QueryTest, CollidersReparentedByCodeChangeBodiesAtTheNextStep) {
    GameObject* carrier = Box("carrier", {0, 0, 4}, {1, 1, 0.2f});
    // Kinematic and without gravity, so the step leaves the carrier and its children where the
    // test put them.
    Rigidbody* rb = Body(carrier, false, true);
    GameObject* figure = Box("figure", {2, 0, 2}, {1, 1, 0.2f});
    GameObject* part = Box("part", {4, 0, 2}, {1, 1, 0.2f}, 0, &carrier->transform());
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({4, 0, 0}, {0, 0, 1}, 5.0f, kAllLayers, hit));
    EXPECT_EQ(hit.rigidbody, rb);

    // The figure joins the body and the part leaves it before the same step. Both rays below
    // expect the boxes to keep their world positions through SetParent; a local position carried
    // over would put them outside the 5 units ahead.
    figure->transform().SetParent(&carrier->transform());
    // Moving it as well checks that the new pose arrives together with the change of body.
    figure->transform().Translate({0, 0, 0.5f}, Space::World);
    part->transform().SetParent(nullptr);
    part->transform().Translate({0, 0, 0.5f}, Space::World);
    StepSeconds(Time::kFixedDeltaTime);
    ASSERT_TRUE(physics->Raycast({2, 0, 0}, {0, 0, 1}, 5.0f, kAllLayers, hit));
    EXPECT_EQ(&hit.collider->gameObject(), figure);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.transform, &carrier->transform());
    ASSERT_TRUE(physics->Raycast({4, 0, 0}, {0, 0, 1}, 5.0f, kAllLayers, hit));
    EXPECT_EQ(&hit.collider->gameObject(), part);
    EXPECT_EQ(hit.rigidbody, nullptr);
    // The part moved from z = 2 to 2.5, so its near face is at 2.4; its old pose would give 1.9.
    EXPECT_NEAR(hit.distance, 2.4f, 1e-3f);
}

// Test worlds of the other layers carry colliders and bodies without installing physics.
TEST(PhysicsWithoutService, CollidersAndBodiesKeepTheirValuesAndDoNothing) {
    World world;
    GameObject* o = world.CreateObject("crate");
    auto* rb = o->AddComponent<Rigidbody>();
    auto* box = o->AddComponent<BoxCollider>();
    box->size({2, 2, 2});
    rb->velocity({1, 0, 0});
    // The impulse is added to the stored velocity even without a service. With the default mass, 1
    // from the setter and 1 from the impulse make the 2 expected below.
    rb->AddImpulse({1, 0, 0});
    FrameDriver::Tick(world, 0.1f);
    EXPECT_EQ(box->attachedRigidbody(), rb);
    EXPECT_EQ(rb->velocity(), glm::vec3(2, 0, 0));
    // The tick must leave the object at the origin although its velocity is 2, since nothing here
    // integrates motion.
    EXPECT_EQ(o->transform().position(), glm::vec3(0.0f));
    // There is nothing to compare after this point: deactivating and destroying simply have to
    // finish without a physics service.
    o->SetActive(false);
    world.DestroyImmediate(o);
}

}  // namespace
}  // namespace ss
