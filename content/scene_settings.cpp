// Reading the scene's physics and UI settings.
#include "content/scene_settings.h"

#include "content/field_reader.h"
#include "content/load_failure.h"
#include "platform/ui.h"

namespace ss::content {

using nlohmann::json;

namespace {

// Hands back the same reference it was given, so the caller can pass a checked section straight to
// its reader. Without the check a null section would loop zero times and pass for an empty one,
// and key() would throw the JSON library's own error on an array.
const json& Section(const std::string& file, const json& j, const char* name) {
    if (!j.is_object()) {
        Fail(file, PointerAppend("", name),
             std::string("\"") + name + "\": expected an object, got " + DescribeJson(j));
    }
    return j;
}

// Above this a body's speed leaves float range within seconds of falling.
constexpr float kMaxGravity = 1000.0f;  // m/s^2, about a hundred times the Earth's
// More steps in one frame only deepen a stall: the frame that is late gets later.
constexpr int kMaxStepsPerFrame = 64;

// Layers are whole numbers here as everywhere else: 10.00000001 or 1e-50 is no layer.
void ReadLayerPairs(PhysicsSettings& physics, const json& j, const std::string& pointer,
                    const FieldContext& ctx) {
    // Shared by the messages below, so each of them repeats the expected form.
    const char* what = "\"ignoreLayerCollisions\" (pairs [a, b] of layers from 0 to 31)";
    if (!j.is_array())
        Fail(ctx.file, pointer, std::string(what) + ": expected an array, got " + DescribeJson(j));
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string p = PointerAppend(pointer, i);
        const json& pair = j[i];
        // The size is checked before pair[k] is read: indexing a const JSON array past its end is
        // undefined. [3] and [3, 4, 5] both stop here.
        if (!pair.is_array() || pair.size() != 2) {
            Fail(ctx.file, p, std::string(what) + ": expected [a, b], got " + DescribeJson(pair));
        }
        int layers[2] = {0, 0};
        for (size_t k = 0; k < 2; ++k) {
            const std::string lp = PointerAppend(p, k);
            layers[k] = ReadAs<int>(pair[k], lp, ctx, what);
            // The message spells out 31 itself, so a change of kLayerCount needs the text changed
            // too.
            if (layers[k] < 0 || layers[k] >= kLayerCount) {
                Fail(ctx.file, lp,
                     "\"ignoreLayerCollisions\": expected two layers from 0 to 31, got " +
                         DescribeJson(pair[k]));
            }
        }
        // Pairs go in one by one, so a bad third pair fails with two already recorded. They sit in
        // ReadPhysics' local struct, which the exception discards.
        physics.IgnoreLayerCollision(layers[0], layers[1]);
    }
}

// Starts from the defaults and overwrites just the members the scene names. Looping over the keys,
// instead of looking up the known ones, is what lets a misspelt member be refused rather than
// ignored.
PhysicsSettings ReadPhysics(const json& j, const FieldContext& ctx) {
    PhysicsSettings physics;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const std::string p = PointerAppend("/physics", key);
        if (key == "gravity") {
            physics.gravity = ReadAs<glm::vec3>(*it, p, ctx, "\"gravity\"");
            // The limit is on the vector's length, not on its components: [600, 800, 0] has length
            // 1000 and passes, [0, -800, -800] has about 1131 and fails. The comparison is negated
            // so that NaN fails as well, and a length that overflows to infinity is refused too.
            if (!(glm::length(physics.gravity) <= kMaxGravity)) {
                Fail(ctx.file, p,
                     "\"gravity\": expected at most " +
                         std::to_string(static_cast<int>(kMaxGravity)) + " m/s^2 in all, got " +
                         DescribeJson(*it));
            }
        } else if (key == "queriesHitTriggers") {
            physics.queriesHitTriggers = ReadAs<bool>(*it, p, ctx, "\"queriesHitTriggers\"");
        } else if (key == "maxStepsPerFrame") {
            physics.maxStepsPerFrame = ReadAs<int>(*it, p, ctx, "\"maxStepsPerFrame\"");
            if (physics.maxStepsPerFrame < 1 || physics.maxStepsPerFrame > kMaxStepsPerFrame) {
                Fail(ctx.file, p,
                     "\"maxStepsPerFrame\": expected 1 to " + std::to_string(kMaxStepsPerFrame) +
                         ", got " + DescribeJson(*it));
            }
        } else if (key == "ignoreLayerCollisions") {
            ReadLayerPairs(physics, *it, p, ctx);
        } else {
            Fail(ctx.file, p,
                 "unknown member \"" + key +
                     "\" of \"physics\" (allowed: gravity, queriesHitTriggers, maxStepsPerFrame, "
                     "ignoreLayerCollisions)");
        }
    }
    return physics;
}

// Works like ReadPhysics: defaults first, then the named members, and an unknown key is an error.
UiSettings ReadUi(const json& j, const FieldContext& ctx) {
    UiSettings ui;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const std::string p = PointerAppend("/ui", key);
        if (key == "referenceSize") {
            ui.referenceSize = ReadAs<glm::vec2>(*it, p, ctx, "\"referenceSize\" (pixels)");
            // A written [0, 0] is refused even though it is the default. One canvas unit per pixel
            // is had by leaving the member out.
            if (ui.referenceSize.x < 1.0f || ui.referenceSize.y < 1.0f) {
                Fail(ctx.file, p,
                     "\"referenceSize\": expected a width and height of at least 1 pixel");
            }
        } else if (key == "matchWidthOrHeight") {
            ui.matchWidthOrHeight = ReadAs<float>(*it, p, ctx, "\"matchWidthOrHeight\"");
            if (ui.matchWidthOrHeight < 0.0f || ui.matchWidthOrHeight > 1.0f) {
                Fail(ctx.file, p,
                     "\"matchWidthOrHeight\": expected a number from 0 (width) to 1 (height)");
            }
        } else {
            Fail(ctx.file, p,
                 "unknown member \"" + key +
                     "\" of \"ui\" (allowed: referenceSize, matchWidthOrHeight)");
        }
    }
    return ui;
}

}  // namespace

// Reads without touching the services, so a later failure in the load leaves them as they were;
// ApplySceneSettings hands the result over. An absent section leaves its optional empty, while
// "physics": {} fills it with defaults.
SceneSettings ReadSceneSettings(World& world, const std::string& file, const json& scene) {
    SceneSettings settings;
    const FieldContext ctx{world, file, nullptr};
    if (auto it = scene.find("physics"); it != scene.end()) {
        settings.physics = ReadPhysics(Section(file, *it, "physics"), ctx);
    }
    if (auto it = scene.find("ui"); it != scene.end())
        settings.ui = ReadUi(Section(file, *it, "ui"), ctx);
    return settings;
}

// A section replaces the service's settings whole, not member by member: a scene that names just
// gravity also sets the default maxStepsPerFrame. An absent section leaves the service alone.
void ApplySceneSettings(World& world, const SceneSettings& settings) {
    if (settings.physics) {
        if (Physics* physics = world.TryService<Physics>()) physics->settings(*settings.physics);
    }
    if (settings.ui) {
        UiSystem& ui = world.Service<UiSystem>();
        ui.referenceResolution(settings.ui->referenceSize);
        ui.matchWidthOrHeight(settings.ui->matchWidthOrHeight);
    }
}

}  // namespace ss::content
