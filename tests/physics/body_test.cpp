// Rigid bodies: gravity, kinematic bodies, force and impulse, bodies following their
// nodes, fixed steps, designer fields and bad values.
#include <gtest/gtest.h>

#include "engine/frame_driver.h"
#include "physics_fixture.h"

namespace ss {
namespace {

using test::PhysicsFixture;

class BodyTest : public PhysicsFixture {};

TEST_F(BodyTest, FallsUnderGravityForOneSecond) {
    GameObject* ball = Ball("ball", {0, 10, 0}, 0.5f);
    Rigidbody* rb = Body(ball, true);
    StepSeconds(1.0);
    // 50 steps of 0.02 s: within a step's worth of the closed form g t^2 / 2.
    EXPECT_NEAR(10.0f - ball->transform().position().y, 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(rb->velocity().y, -9.81f, 0.05f);
    EXPECT_EQ(physics->stepCount(), 50u);
}

TEST_F(BodyTest, KinematicBodiesAndBodiesWithoutGravityStayPut) {
    GameObject* kinematic = Ball("kinematic", {0, 10, 0}, 0.5f);
    Body(kinematic, true, true);
    GameObject* floating = Ball("floating", {3, 10, 0}, 0.5f);
    Body(floating, false);
    StepSeconds(1.0);
    EXPECT_EQ(kinematic->transform().position(), glm::vec3(0, 10, 0));
    EXPECT_EQ(floating->transform().position(), glm::vec3(3, 10, 0));
}

TEST_F(BodyTest, ForceActsOverOneStepAndImpulseAtOnce) {
    GameObject* pushed = Ball("pushed", {0, 0, 0}, 0.5f);
    Rigidbody* force = Body(pushed);
    force->mass(2.0f);
    GameObject* kicked = Ball("kicked", {0, 0, 10}, 0.5f);
    Rigidbody* impulse = Body(kicked);
    impulse->mass(2.0f);
    StepSeconds(Time::kFixedDeltaTime);  // both bodies exist in Bullet

    force->AddForce({10, 0, 0});
    impulse->AddImpulse({10, 0, 0});
    EXPECT_EQ(force->velocity(), glm::vec3(0.0f));  // not before the step
    EXPECT_NEAR(impulse->velocity().x, 5.0f, 1e-5f);

    StepSeconds(Time::kFixedDeltaTime);
    EXPECT_NEAR(force->velocity().x, 10.0f * Time::kFixedDeltaTime / 2.0f, 1e-5f);
    StepSeconds(0.2);
    EXPECT_NEAR(force->velocity().x, 0.1f, 1e-5f);  // the force did not act again
    EXPECT_NEAR(impulse->velocity().x, 5.0f, 1e-5f);
}

TEST_F(BodyTest, ForceAndImpulseOnABodyNotYetSimulatedStillCount) {
    GameObject* coin = Ball("coin", {0, 0, 0}, 0.2f);
    Rigidbody* rb = Body(coin);
    rb->AddForce({0, 0, 50});  // a coin pushed right after it is dropped
    rb->AddImpulse({1, 0, 0});
    StepSeconds(Time::kFixedDeltaTime);
    EXPECT_NEAR(rb->velocity().z, 50.0f * Time::kFixedDeltaTime, 1e-4f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
}

// A force waits for the body's next step; a body taken out of the world first (an object
// back in its pool) drops it instead of taking it into its next use.
TEST_F(BodyTest, AForceStillWaitingWhenTheBodyIsDeactivatedIsDropped) {
    for (const bool simulated : {true, false}) {
        GameObject* coin = Ball(simulated ? "simulated" : "new", {0, 0, 0}, 0.2f);
        Rigidbody* rb = Body(coin);
        if (simulated) StepSeconds(Time::kFixedDeltaTime);
        rb->AddForce({0, 0, 50});
        coin->SetActive(false);
        StepSeconds(Time::kFixedDeltaTime);
        coin->SetActive(true);
        StepSeconds(0.1);
        EXPECT_EQ(rb->velocity(), glm::vec3(0.0f)) << (simulated ? "simulated" : "not yet");
        EXPECT_EQ(coin->transform().position(), glm::vec3(0.0f));
        world.Destroy(coin);
    }
}

TEST_F(BodyTest, KinematicBodiesIgnoreForcesAndImpulses) {
    GameObject* piece = Ball("piece", {0, 0, 0}, 0.2f);
    Rigidbody* rb = Body(piece, true, true);
    StepSeconds(Time::kFixedDeltaTime);
    rb->AddImpulse({5, 0, 0});
    rb->AddForce({5, 0, 0});
    StepSeconds(0.1);
    EXPECT_EQ(piece->transform().position(), glm::vec3(0.0f));
}

TEST_F(BodyTest, MovingBodiesWriteTheirPoseBackToTheirNodes) {
    GameObject* parent = world.CreateObject("parent");
    parent->transform().position({10, 0, 0});
    GameObject* ball = Ball("ball", {10, 0, 0}, 0.5f, 0, &parent->transform());
    Rigidbody* rb = Body(ball);
    rb->velocity({1, 0, 0});
    StepSeconds(1.0);
    EXPECT_NEAR(ball->transform().position().x, 11.0f, 1e-3f);
    EXPECT_NEAR(ball->transform().localPosition().x, 1.0f, 1e-3f);
}

// Every soldier hangs under the carrier with gravity off: it must ride along exactly.
TEST_F(BodyTest, ABodyAtRestUnderAMovingParentStaysWithTheParent) {
    GameObject* carrier = world.CreateObject("carrier");
    GameObject* soldier = world.CreateObject("soldier", &carrier->transform());
    soldier->transform().localPosition({1.5f, 0.0f, 0.5f});
    auto* capsule = soldier->AddComponent<CapsuleCollider>();
    capsule->radius(0.3f);
    capsule->height(1.8f);
    Body(soldier);
    for (int i = 0; i < 120; ++i) {
        carrier->transform().Translate({0, 0, 5.0f * kFrame});
        Step();
    }
    EXPECT_NEAR(carrier->transform().position().z, 10.0f, 1e-3f);
    EXPECT_NEAR(glm::length(soldier->transform().localPosition() - glm::vec3(1.5f, 0.0f, 0.5f)),
                0.0f, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({1.5f, 0.0f, 0.0f}, {0, 0, 1}, 20.0f, kAllLayers, hit));
    EXPECT_NEAR(hit.point.z, 10.5f - 0.3f, 0.05f);
}

// A soldier is placed and turned by code every frame and rests in its body: the step must
// leave its node exactly where the code put it, not a rounding away (Bullet rebuilds an
// unturned rotation from its own matrix), or every carried soldier drifts by rounding and is
// written back every step.
TEST_F(BodyTest, ABodyTurnedByCodeAndAtRestKeepsItsNodeExactly) {
    GameObject* carrier = world.CreateObject("carrier");
    carrier->transform().eulerAngles({0.0f, 10.0f, 0.0f});
    GameObject* soldier = world.CreateObject("soldier", &carrier->transform());
    auto* capsule = soldier->AddComponent<CapsuleCollider>();
    capsule->radius(0.2f);
    capsule->height(0.8f);
    capsule->center({0.0f, 0.4f, 0.0f});
    Body(soldier);
    for (int i = 0; i < 60; ++i) {
        const glm::vec3 place(0.3f * static_cast<float>(i % 7), 0.0f, 0.1f * static_cast<float>(i));
        // The run and idle headings, and headings between, so some rotation rounds off.
        const float yaw = i % 2 == 0 ? 55.0f : 75.0f + static_cast<float>(i);
        const glm::vec3 heading(0.0f, yaw, 0.0f);
        soldier->transform().localPosition(place);
        soldier->transform().localEulerAngles(heading);
        const glm::quat turned = soldier->transform().localRotation();
        Step();
        ASSERT_EQ(soldier->transform().localPosition(), place) << "frame " << i;
        ASSERT_EQ(soldier->transform().localRotation(), turned) << "frame " << i;
    }
}

// Pushing overlaps apart must not leave velocity behind, or it floats off for good.
TEST_F(BodyTest, ABodySunkIntoTheGroundWithGravityOffIsPushedOutAndStays) {
    Box("ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* soldier = world.CreateObject("soldier");
    soldier->transform().position({0, 0.85f, 0});  // 5 cm into the ground
    auto* capsule = soldier->AddComponent<CapsuleCollider>();
    capsule->radius(0.3f);
    capsule->height(1.8f);
    Rigidbody* rb = Body(soldier);
    StepSeconds(1.0);
    EXPECT_NEAR(soldier->transform().position().y, 0.9f, 0.005f);
    EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-3f);
    StepSeconds(2.0);
    EXPECT_NEAR(soldier->transform().position().y, 0.9f, 0.005f);
}

TEST_F(BodyTest, KinematicOffAndOnAgainLeavesABodyAtRest) {
    GameObject* soldier = Ball("soldier", {0, 0, 0}, 0.3f);
    Rigidbody* rb = Body(soldier);
    rb->velocity({3, 0, 0});
    StepSeconds(0.1);
    rb->isKinematic(true);
    rb->velocity({0, 0, 0});
    rb->isKinematic(false);
    const glm::vec3 before = soldier->transform().position();
    StepSeconds(0.5);
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(soldier->transform().position(), before);
    rb->useGravity(true);  // a soldier's death
    StepSeconds(0.5);
    EXPECT_LT(soldier->transform().position().y, before.y - 0.5f);
}

TEST_F(BodyTest, StepsFollowScaledTimeUpToTheCapPerFrame) {
    PhysicsSettings settings = physics->settings();
    settings.maxStepsPerFrame = 3;
    physics->settings(settings);
    FrameDriver::Tick(world, 0.3f);  // 15 steps' worth
    EXPECT_EQ(physics->stepCount(), 3u);
    FrameDriver::Tick(world, 0.01f);  // the dropped remainder does not come back
    EXPECT_EQ(physics->stepCount(), 3u);
    FrameDriver::Tick(world, 0.01f);
    EXPECT_EQ(physics->stepCount(), 4u);

    world.time().timeScale(0.0f);
    Step(30);
    EXPECT_EQ(physics->stepCount(), 4u);
    world.time().timeScale(0.5f);
    FrameDriver::Tick(world, 0.08f);  // 0.04 s of game time
    EXPECT_EQ(physics->stepCount(), 6u);
}

TEST_F(BodyTest, NonPositiveMassIsRefusedWithAMessage) {
    GameObject* o = Ball("crate", {0, 0, 0}, 0.5f);
    Rigidbody* rb = Body(o);
    rb->mass(3.0f);
    rb->mass(0.0f);
    EXPECT_EQ(rb->mass(), 3.0f);
    EXPECT_TRUE(logs.Contains(
        LogLevel::Error, "Rigidbody on \"crate\": mass 0.000000 is not positive; kept 3.000000"));
}

TEST_F(BodyTest, DesignerValuesSurviveCloningAndTypesAreRegistered) {
    RegisterPhysicsTypes(world.componentTypes());
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider"}) {
        EXPECT_NE(world.componentTypes().Find(name), nullptr) << name;
    }
    GameObject* root = world.CreateTemplate("coin");
    auto* rb = root->AddComponent<Rigidbody>();
    rb->mass(0.25f);
    rb->isKinematic(true);
    rb->useGravity(false);
    rb->freezeRotation(true);
    auto* capsule = root->AddComponent<CapsuleCollider>();
    capsule->radius(0.2f);
    capsule->height(0.9f);
    capsule->direction(2);
    capsule->center({0, 0.5f, 0});
    capsule->isTrigger(true);

    GameObject* clone = world.Instantiate(world.FindTemplate("coin"));
    auto* rb2 = clone->GetComponent<Rigidbody>();
    auto* capsule2 = clone->GetComponent<CapsuleCollider>();
    EXPECT_EQ(rb2->mass(), 0.25f);
    EXPECT_TRUE(rb2->isKinematic());
    EXPECT_FALSE(rb2->useGravity());
    EXPECT_TRUE(rb2->freezeRotation());
    EXPECT_EQ(capsule2->radius(), 0.2f);
    EXPECT_EQ(capsule2->height(), 0.9f);
    EXPECT_EQ(capsule2->direction(), 2);
    EXPECT_EQ(capsule2->center(), glm::vec3(0, 0.5f, 0));
    EXPECT_TRUE(capsule2->isTrigger());
    EXPECT_EQ(capsule2->attachedRigidbody(), rb2);
}

TEST_F(BodyTest, CollidersFallBackToStaticWhenTheirBodyGoes) {
    GameObject* crate = Box("crate", {0, 0, 3}, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    EXPECT_EQ(crate->GetComponent<Collider>()->attachedRigidbody(), rb);
    rb->enabled(false);
    EXPECT_EQ(crate->GetComponent<Collider>()->attachedRigidbody(), nullptr);
    RaycastHit hit;
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kAllLayers, hit));
    EXPECT_EQ(hit.rigidbody, nullptr);
    world.Destroy(rb);
    Step();
    ASSERT_TRUE(physics->Raycast({0, 0, 0}, {0, 0, 1}, 5.0f, kAllLayers, hit));
    EXPECT_EQ(&hit.collider->gameObject(), crate);
}

// Installing a service again replaces it with its stage hook: the old one's hook goes
// with it instead of stepping a freed service.
TEST(PhysicsInstall, InstallingPhysicsAgainReplacesTheServiceAndItsStep) {
    World world;
    InstallPhysics(world);
    InstallPhysics(world);
    Physics& physics = world.Service<Physics>();
    GameObject* ball = world.CreateObject("ball");
    ball->AddComponent<SphereCollider>()->radius(0.5f);
    ball->AddComponent<Rigidbody>();
    for (int i = 0; i < 30; ++i) FrameDriver::Tick(world, 0.02f);
    EXPECT_EQ(physics.stepCount(), 30u);
    EXPECT_LT(ball->transform().position().y, -0.1f) << "the new service steps the ball";
}

}  // namespace
}  // namespace ss
