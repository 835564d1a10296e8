// A world with the physics service installed, builders for bodies and colliders, and a
// component that records the contacts its object hears.
#pragma once

#include <string>
#include <vector>

#include "engine/bullet_physics.h"
#include "platform/physics.h"
#include "world_fixture.h"

namespace ss::test {

// Writes "<object>:trigger:<other>" or "<object>:collision:<other>" per contact.
class ContactLog : public Component {
public:
    // Borrowed, not owned: the vector has to outlive this component. While it is null no lines are
    // written, but the counters below still rise.
    std::vector<std::string>* lines = nullptr;
    int triggers = 0;
    int collisions = 0;
    // A copy of the latest collision only; trigger contacts leave it as it was.
    Collision last;

protected:
    void OnTriggerEnter(Collider& other) override {
        ++triggers;
        Note("trigger", other);
    }
    void OnCollisionEnter(const Collision& contact) override {
        ++collisions;
        last = contact;
        Note("collision", *contact.collider);
    }

private:
    // Names are copied into the line as the contact arrives, so the log stays readable after
    // either object is destroyed.
    void Note(const char* kind, Collider& other) {
        if (lines != nullptr)
            lines->push_back(gameObject().name() + ":" + kind + ":" + other.gameObject().name());
    }
};

// Gives each test its own physics service, shared contact log and builders.
class PhysicsFixture : public WorldFixture {
protected:
    PhysicsFixture() {
        InstallPhysics(world);
        // Has to follow InstallPhysics, which supplies the service fetched here.
        physics = &world.Service<Physics>();
    }

    GameObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size, int layer = 0,
                    Transform* parent = nullptr) {
        GameObject* o = world.CreateObject(name, parent);
        o->layer(layer);
        // Set after parenting and in world space, so a moved or scaled parent does not shift the
        // box. The size stays local and is scaled by the node.
        o->transform().position(position);
        o->AddComponent<BoxCollider>()->size(size);
        return o;
    }

    GameObject* Ball(const std::string& name, glm::vec3 position, float radius, int layer = 0,
                     Transform* parent = nullptr) {
        GameObject* o = world.CreateObject(name, parent);
        o->layer(layer);
        o->transform().position(position);
        o->AddComponent<SphereCollider>()->radius(radius);
        return o;
    }

    // Listeners made here share one list, so lines from several objects keep the order in which
    // they were heard.
    ContactLog* Listen(GameObject* o) {
        auto* log = o->AddComponent<ContactLog>();
        log->lines = &contacts;
        return log;
    }

    // A body that the world leaves alone unless something touches it.
    Rigidbody* Body(GameObject* o, bool gravity = false, bool kinematic = false) {
        auto* rb = o->AddComponent<Rigidbody>();
        rb->useGravity(gravity);
        rb->isKinematic(kinematic);
        return rb;
    }

    Physics* physics = nullptr;
    std::vector<std::string> contacts;
};

}  // namespace ss::test
