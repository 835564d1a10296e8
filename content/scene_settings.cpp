// Reading the scene's physics and UI settings.
#include "content/scene_settings.h"

#include "content/field_reader.h"
#include "content/load_failure.h"
#include "platform/ui.h"

namespace ss::content {

using nlohmann::json;

namespace {

const json& Section(const std::string& file, const json& j, const char* name) {
    if (!j.is_object()) {
        Fail(file, PointerAppend("", name), std::string("\"") + name + "\": expected an object, got " + DescribeJson(j));
    }
    return j;
}

void ReadLayerPairs(PhysicsSettings& physics, const json& j, const std::string& pointer, const FieldContext& ctx) {
    const auto pairs = ReadAs<std::vector<glm::vec2>>(j, pointer, ctx, "\"ignoreLayerCollisions\" (pairs [a, b])");
    for (size_t i = 0; i < pairs.size(); ++i) {
        const glm::vec2 p = pairs[i];
        const bool layers = p.x >= 0 && p.x < kLayerCount && p.y >= 0 && p.y < kLayerCount &&
                            p.x == static_cast<float>(static_cast<int>(p.x)) &&
                            p.y == static_cast<float>(static_cast<int>(p.y));
        if (!layers) Fail(ctx.file, PointerAppend(pointer, i), "\"ignoreLayerCollisions\": expected two layers from 0 to 31");
        physics.IgnoreLayerCollision(static_cast<int>(p.x), static_cast<int>(p.y));
    }
}

PhysicsSettings ReadPhysics(const json& j, const FieldContext& ctx) {
    PhysicsSettings physics;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const std::string p = PointerAppend("/physics", key);
        if (key == "gravity") {
            physics.gravity = ReadAs<glm::vec3>(*it, p, ctx, "\"gravity\"");
        } else if (key == "queriesHitTriggers") {
            physics.queriesHitTriggers = ReadAs<bool>(*it, p, ctx, "\"queriesHitTriggers\"");
        } else if (key == "maxStepsPerFrame") {
            physics.maxStepsPerFrame = ReadAs<int>(*it, p, ctx, "\"maxStepsPerFrame\"");
            if (physics.maxStepsPerFrame < 1) Fail(ctx.file, p, "\"maxStepsPerFrame\": expected at least 1");
        } else if (key == "ignoreLayerCollisions") {
            ReadLayerPairs(physics, *it, p, ctx);
        } else {
            Fail(ctx.file, p,
                 "unknown member \"" + key +
                     "\" of \"physics\" (allowed: gravity, queriesHitTriggers, maxStepsPerFrame, ignoreLayerCollisions)");
        }
    }
    return physics;
}

UiSettings ReadUi(const json& j, const FieldContext& ctx) {
    UiSettings ui;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const std::string p = PointerAppend("/ui", key);
        if (key == "referenceSize") {
            ui.referenceSize = ReadAs<glm::vec2>(*it, p, ctx, "\"referenceSize\" (pixels)");
            if (ui.referenceSize.x < 1.0f || ui.referenceSize.y < 1.0f) {
                Fail(ctx.file, p, "\"referenceSize\": expected a width and height of at least 1 pixel");
            }
        } else if (key == "matchWidthOrHeight") {
            ui.matchWidthOrHeight = ReadAs<float>(*it, p, ctx, "\"matchWidthOrHeight\"");
            if (ui.matchWidthOrHeight < 0.0f || ui.matchWidthOrHeight > 1.0f) {
                Fail(ctx.file, p, "\"matchWidthOrHeight\": expected a number from 0 (width) to 1 (height)");
            }
        } else {
            Fail(ctx.file, p, "unknown member \"" + key + "\" of \"ui\" (allowed: referenceSize, matchWidthOrHeight)");
        }
    }
    return ui;
}

}  // namespace

SceneSettings ReadSceneSettings(World& world, const std::string& file, const json& scene) {
    SceneSettings settings;
    const FieldContext ctx{world, file, nullptr};
    if (auto it = scene.find("physics"); it != scene.end()) {
        settings.physics = ReadPhysics(Section(file, *it, "physics"), ctx);
    }
    if (auto it = scene.find("ui"); it != scene.end()) settings.ui = ReadUi(Section(file, *it, "ui"), ctx);
    return settings;
}

void ApplySceneSettings(World& world, const SceneSettings& settings) {
    if (settings.physics) {
        if (Physics* physics = world.TryService<Physics>()) physics->settings(*settings.physics);
    }
    if (settings.ui) {
        UiSystem& ui = UiSystem::Of(world);
        ui.referenceResolution(settings.ui->referenceSize);
        ui.matchWidthOrHeight(settings.ui->matchWidthOrHeight);
    }
}

}  // namespace ss::content
