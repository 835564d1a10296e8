// The track the combat benchmarks fly their bullets over: a ground, 299 colliders of every
// kind along it (obstacles, capsules, boxes, trigger gates, spheres on layers 0 to 12), and
// 50 enemies that never die, so every hit takes the full path.
#pragma once

#include "combat/enemy.h"
#include "combat/obs.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace ss {

inline void BuildCombatTrack(World& world) {
    GameObject* ground = world.CreateObject("ground");
    ground->transform().position({0, -0.5f, 75});
    ground->layer(12);
    ground->AddComponent<BoxCollider>()->size({12, 1, 160});
    for (int i = 1; i < 300; ++i) {
        GameObject* o = world.CreateObject("item", nullptr, false);
        const float x = static_cast<float>((i * 37) % 9) - 4.0f;
        const float z = 2.0f + static_cast<float>(i) * 0.5f;
        o->transform().position({x, 1.0f, z});
        switch (i % 5) {
            case 0:
                o->layer(11);
                o->AddComponent<BoxCollider>()->size({1, 2, 0.2f});
                o->AddComponent<Obs>();
                break;
            case 1:
                o->layer(11);
                o->AddComponent<CapsuleCollider>()->radius(0.4f);
                break;
            case 2:
                o->layer(12);
                o->AddComponent<BoxCollider>()->size({0.8f, 0.8f, 0.8f});
                break;
            case 3: {
                o->layer(2);
                auto* gate = o->AddComponent<BoxCollider>();
                gate->size({2, 3, 0.3f});
                gate->isTrigger(true);
                break;
            }
            default:
                o->layer(0);
                o->AddComponent<SphereCollider>()->radius(0.3f);
                break;
        }
        o->SetActive(true);
    }
    for (int i = 0; i < 50; ++i) {
        GameObject* o = world.CreateObject("enemy", nullptr, false);
        o->transform().position(
            {static_cast<float>(i % 7) * 1.3f - 4.0f, 0.8f, 3.0f + static_cast<float>(i) * 2.9f});
        o->layer(10);
        o->AddComponent<BoxCollider>()->size({0.6f, 1.6f, 0.6f});
        // Never dies: every hit takes the full path.
        o->AddComponent<Enemy>()->maxHealth = 1.0e9f;
        o->SetActive(true);
    }
}

}  // namespace ss
