// Tweens: fire-and-forget animations of a node's placement, a colour or a float value.
//
//     auto& tweens = world().Service<Tweens>();
//     tweens.LocalMove(transform(), destination, 0.1f);
//     tweens.Scale(shake->transform(), glm::vec3(1.0f), 0.1f, Ease::OutBack);
//     tweens.LocalMoveZ(carrier, z - 35.0f, 3.0f, [this] { ShowWin(); });
//     tweens.Value(this, from, to, 0.5f, [this](float v) { ShowMoney(v); }, Ease::Linear);
//     tweens.LocalMove(figure, target, 1.0f, {Ease::Linear, [this] { Arrive(); }});
//     for (Material& m : allMaterials) tweens.Fade(m, 0.0f, 1.0f);
//
// Contract:
// - Start values are read when the tween is started; the end value is where it lands.
// - Tweens advance in the world's tween stage (after updates, before routines)
//   with scaled time, so time scale 0 freezes them. A tween started during a frame first
//   advances in the next frame; started before the stage, it shows its start value in this
//   one's.
// - Running tweens are applied in the order they were started: on a shared property the
//   later one wins while both run. Starting one never stops another, except a local move
//   that could not show again: a newer LocalMove of the same node, no shorter, started
//   outside the tween stage, with no tween of game code (a setter, a liveness test, a
//   completion) or world Move started between the two, ends the older one where it stands
//   (it would only have written values the newer one overwrites in the same pass).
// - A duration of zero (or less) lands on the end value at once, inside the call, and
//   runs the completion callback before the call returns.
// - Kill(target) ends every tween of that target where it stands, without completing it.
// - A tween whose target (or owner) is destroyed ends silently: no step, no completion.
// - Completion callbacks run in the tween stage, after the tween's last step; they may
//   start and kill tweens.
// - Nothing allocates per frame once running; callables of up to TweenCallback's capacity
//   are stored without allocating at start.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/inplace_function.h"
#include "platform/ref.h"

namespace ss {

class Graphic;
class Material;
class Transform;
class World;

// OutQuad is the default wherever the game names none.
enum class Ease : unsigned char { OutQuad, Linear, OutBack };

// Eased progress for t in [0, 1]; 0 and 1 map to themselves. OutBack overshoots past 1
// on the way (overshoot 1.70158).
float EaseValue(Ease ease, float t);

using TweenCallback = InplaceFunction<void(), 48>;
using FloatSetter = InplaceFunction<void(float), 48>;
using ColorSetter = InplaceFunction<void(const glm::vec4&), 48>;

// The optional part of a tween: pass an Ease, a completion callable, or both in braces.
struct TweenSettings {
    TweenSettings() = default;
    TweenSettings(Ease e) : ease(e) {}  // NOLINT: implicit on purpose
    template <class F, class = std::enable_if_t<std::is_invocable_r_v<void, std::decay_t<F>&>>>
    TweenSettings(F&& done) : onComplete(std::forward<F>(done)) {}  // NOLINT
    template <class F>
    TweenSettings(Ease e, F&& done) : ease(e), onComplete(std::forward<F>(done)) {}

    Ease ease = Ease::OutQuad;
    TweenCallback onComplete;
};

// What a colour tween drives when it is not a node: `key` is what Kill(key) matches (the
// material or image itself); `owner` the scene object or component whose destruction
// ends the tween; `alive`, when set, is asked before every step and ends the tween
// silently once it answers false (a handle-like target such as a material).
struct TweenTarget {
    const void* key = nullptr;
    const Object* owner = nullptr;
    InplaceFunction<bool(), 24> alive;
};

class Tweens {
public:
    explicit Tweens(World& world);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // ---- nodes ---------------------------------------------------------------------------
    void Move(Transform& node, glm::vec3 worldTo, float duration, TweenSettings settings = {});
    void LocalMove(Transform& node, glm::vec3 to, float duration, TweenSettings settings = {});
    // One local axis; the other two stay free for other tweens and code.
    void LocalMoveX(Transform& node, float to, float duration, TweenSettings settings = {});
    void LocalMoveY(Transform& node, float to, float duration, TweenSettings settings = {});
    void LocalMoveZ(Transform& node, float to, float duration, TweenSettings settings = {});
    void Scale(Transform& node, glm::vec3 to, float duration, TweenSettings settings = {});
    // Local rotation to the Euler angles (degrees, the game's convention), the shortest way.
    void LocalRotate(Transform& node, glm::vec3 eulerTo, float duration,
                     TweenSettings settings = {});
    // A damped oscillation of the local scale around its start value that ends exactly on
    // it. `punch` is the first swing's size; `vibrato` the swings per second (at least one
    // out and back); `elasticity` in [0, 1] how far it swings to the other side.
    void PunchScale(Transform& node, glm::vec3 punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f, TweenSettings settings = {});

    // ---- colours and values --------------------------------------------------------------
    // A material's main colour, or only its alpha (the colour stays free for others). The
    // tween holds the handle and ends silently when the material is released.
    void Color(Material material, glm::vec4 to, float duration, TweenSettings settings = {});
    void Fade(Material material, float alpha, float duration, TweenSettings settings = {});
    // A UI image's (or label's) colour, or only its alpha; Kill(graphic) stops them.
    void Color(Graphic& graphic, glm::vec4 to, float duration, TweenSettings settings = {});
    void Fade(Graphic& graphic, float alpha, float duration, TweenSettings settings = {});
    // A colour from `from` to `to`, written through the setter at every step.
    void Color(TweenTarget target, glm::vec4 from, glm::vec4 to, float duration, ColorSetter setter,
               TweenSettings settings = {});
    // A float from `from` to `to`, ended early by its owner's destruction; the owner is
    // also the key for Kill.
    // With no owner nothing ends it early: the setter must stay valid.
    void Value(const Object* owner, float from, float to, float duration, FloatSetter setter,
               TweenSettings settings = {});

    // ---- control -------------------------------------------------------------------------
    // Ends every running tween of the node (or key) where it stands; no completion runs.
    // Returns how many were killed.
    int Kill(const Transform& node);
    int Kill(const void* key);
    int runningCount() const;
    // Capacity reserved for running tweens; growing past it allocates once.
    void Reserve(size_t count);

private:
    friend struct FrameDriver;
    // Engine side, in the world's tween stage: steps every running tween to the game clock.
    void Advance();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ss
