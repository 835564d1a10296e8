// Project settings that live in the scene file, and handing them to the services.
//
//   "physics": { "gravity"?: [x, y, z] (at most 1000 m/s^2), "queriesHitTriggers"?: bool,
//                "maxStepsPerFrame"?: 1..64, "ignoreLayerCollisions"?: [[a, b], ...] }
//   "ui":      { "referenceSize"?: [width, height], "matchWidthOrHeight"?: 0..1 }
// Layer pairs not named in ignoreLayerCollisions touch; layers are whole numbers 0..31.
#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "platform/physics.h"
#include "platform/world.h"

namespace ss::content {

struct UiSettings {
    glm::vec2 referenceSize{0.0f};  // (0, 0): one canvas unit is one pixel
    float matchWidthOrHeight = 0.0f;
};

struct SceneSettings {
    std::optional<PhysicsSettings> physics;  // set when the scene names any
    std::optional<UiSettings> ui;
};

// Throws LoadFailure for a malformed member.
SceneSettings ReadSceneSettings(World& world, const std::string& file, const nlohmann::json& scene);

// Gives the world's physics and UI services what the scene set; a world without physics
// keeps none.
void ApplySceneSettings(World& world, const SceneSettings& settings);

}  // namespace ss::content
