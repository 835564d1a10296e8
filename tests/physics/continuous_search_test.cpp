// Bullet's step with and without its search for continuous-collision contacts while no body
// asks for continuous collision: random worlds (seeded) of static colliders and triggers, a
// squad of bodies carried under a running parent and moved by code every frame (sometimes
// far at once), bodies falling onto the ground and each other, and trigger bodies beside the
// track, run frame by frame both ways. The search finds nothing in such a world, so every
// contact event, in its order and frame, and every body's final pose agree to the bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/bullet_physics.h"
#include "engine/frame_driver.h"
#include "physics_fixture.h"

namespace ss {
namespace {

using test::ContactLog;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSquadLayer = 9;
constexpr int kFallingLayer = 12;
constexpr int kStaticLayers[] = {0, 10, 11};

// One random world, run one way.
class StepRun {
public:
    StepRun(unsigned seed, bool alwaysSearch) : random_(seed) {
        InstallPhysics(world_);
        auto& physics = static_cast<BulletPhysics&>(world_.Service<Physics>());
        physics.alwaysSearchContinuousContacts(alwaysSearch);
        PhysicsSettings settings = physics.settings();
        settings.IgnoreLayerCollision(kSquadLayer, kSquadLayer);
        settings.IgnoreLayerCollision(kSquadLayer, kFallingLayer);
        physics.settings(settings);
        BuildTrack();
        BuildSquad();
        BuildFalling();
        BuildTriggerBodies();
    }

    void Frame(int frame) {
        carrier_->transform().Translate({0, 0, speed_ * kFrame});
        for (GameObject* soldier : squad_) {
            glm::vec3 p = soldier->transform().localPosition();
            if (Pick(0, 59) == 0) {
                p = {Uniform(-3, 3), Uniform(0, 2), Uniform(-2, 2)};  // a jump, as a reshape
            } else {
                p += glm::vec3(Uniform(-0.08f, 0.08f), Uniform(-0.03f, 0.03f),
                               Uniform(-0.05f, 0.05f));
            }
            soldier->transform().localPosition(p);
        }
        contacts.push_back("frame " + std::to_string(frame));
        FrameDriver::Tick(world_, kFrame);
    }

    // Every body's node, to the bit.
    std::string Poses() const {
        std::string text;
        for (const GameObject* o : bodies_) {
            const glm::vec3 p = o->transform().position();
            const glm::quat q = o->transform().rotation();
            char line[256];
            std::snprintf(line, sizeof line, "%s %a %a %a %a %a %a %a\n", o->name().c_str(), p.x,
                          p.y, p.z, q.x, q.y, q.z, q.w);
            text += line;
        }
        return text;
    }

    std::vector<std::string> contacts;

private:
    float Uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random_);
    }
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    GameObject* Object(const std::string& name, int layer, glm::vec3 position,
                       Transform* parent = nullptr) {
        GameObject* o = world_.CreateObject(name, parent);
        o->layer(layer);
        if (parent != nullptr) {
            o->transform().localPosition(position);
        } else {
            o->transform().position(position);
        }
        o->AddComponent<ContactLog>()->lines = &contacts;
        return o;
    }

    Collider* AddShape(GameObject* o) {
        switch (Pick(0, 2)) {
            case 0: {
                auto* box = o->AddComponent<BoxCollider>();
                box->size({Uniform(0.2f, 2), Uniform(0.2f, 2), Uniform(0.2f, 1)});
                return box;
            }
            case 1: {
                auto* ball = o->AddComponent<SphereCollider>();
                ball->radius(Uniform(0.2f, 1));
                return ball;
            }
            default: {
                auto* capsule = o->AddComponent<CapsuleCollider>();
                capsule->radius(Uniform(0.2f, 0.6f));
                capsule->height(Uniform(0.8f, 2.5f));
                capsule->direction(Pick(0, 2));
                return capsule;
            }
        }
    }

    void BuildTrack() {
        Object("ground", 0, {0, -0.5f, 40})->AddComponent<BoxCollider>()->size({20, 1, 100});
        for (int i = 0; i < 60; ++i) {
            const int layer = kStaticLayers[Pick(0, 2)];
            GameObject* o = Object("static" + std::to_string(i), layer,
                                   {Uniform(-4, 4), Uniform(0, 2), Uniform(3, 80)});
            o->transform().eulerAngles({0, Uniform(0, 360), 0});
            AddShape(o)->isTrigger(Pick(0, 3) == 0);
        }
    }

    // Capsules with their centre above the foot, gravity off and rotation frozen, under a
    // carrier that runs forward: the squad.
    void BuildSquad() {
        carrier_ = world_.CreateObject("carrier");
        speed_ = Uniform(2, 10);
        for (int i = 0; i < 30; ++i) {
            GameObject* o =
                Object("soldier" + std::to_string(i), kSquadLayer,
                       {Uniform(-3, 3), Uniform(0, 2), Uniform(-2, 2)}, &carrier_->transform());
            o->transform().localEulerAngles({0, Uniform(0, 90), 0});
            auto* capsule = o->AddComponent<CapsuleCollider>();
            capsule->radius(0.2f);
            capsule->height(0.8f);
            capsule->center({0, 0.4f, 0});
            auto* rb = o->AddComponent<Rigidbody>();
            rb->useGravity(false);
            rb->freezeRotation(true);
            squad_.push_back(o);
            bodies_.push_back(o);
        }
    }

    void BuildFalling() {
        for (int i = 0; i < 12; ++i) {
            GameObject* o = Object("falling" + std::to_string(i), kFallingLayer,
                                   {Uniform(-4, 4), Uniform(2, 6), Uniform(5, 60)});
            AddShape(o);
            o->AddComponent<Rigidbody>()->mass(Uniform(0.3f, 3));
            bodies_.push_back(o);
        }
    }

    void BuildTriggerBodies() {
        for (int i = 0; i < 8; ++i) {
            GameObject* o =
                Object("pickup" + std::to_string(i), 0, {Uniform(-3, 3), 0.5f, Uniform(5, 60)});
            auto* ball = o->AddComponent<SphereCollider>();
            ball->radius(Uniform(0.3f, 0.8f));
            ball->isTrigger(true);
            o->AddComponent<Rigidbody>()->useGravity(false);
            bodies_.push_back(o);
        }
    }

    World world_;
    std::mt19937 random_;
    GameObject* carrier_ = nullptr;
    float speed_ = 0.0f;
    std::vector<GameObject*> squad_;
    std::vector<GameObject*> bodies_;
};

size_t Count(const std::vector<std::string>& lines, const std::string& kind) {
    size_t n = 0;
    for (const std::string& line : lines) n += line.find(":" + kind + ":") != std::string::npos;
    return n;
}

TEST(ContinuousSearchTest, SkippingTheIdleSearchKeepsEveryContactAndPose) {
    size_t triggers = 0;
    size_t collisions = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        StepRun searching(seed, true);
        StepRun skipping(seed, false);
        for (int frame = 0; frame < 300; ++frame) {
            searching.Frame(frame);
            skipping.Frame(frame);
        }
        ASSERT_EQ(skipping.contacts, searching.contacts) << "seed " << seed;
        ASSERT_EQ(skipping.Poses(), searching.Poses()) << "seed " << seed;
        triggers += Count(searching.contacts, "trigger");
        collisions += Count(searching.contacts, "collision");
    }
    // The worlds meet both kinds often, or the comparison shows nothing.
    EXPECT_GT(triggers, 100u);
    EXPECT_GT(collisions, 100u);
}

}  // namespace
}  // namespace ss
