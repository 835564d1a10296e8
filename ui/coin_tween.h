// One flying coin: a UI image that flies from a start point to a target node along a
// quadratic Bezier curve, reports its arrival once, then pops (twice its size, fading out
// over 0.3 s through the tween drivers) and hides.
//
// A coin is idle (its object inactive), flying (active, timer below the duration) or
// popping (active, at rest, its pop drivers running); only idle coins are taken for a new
// flight (CoinTweenPanel). The target's world position is read every frame, so a moving
// target bends the path from the next frame on. The coin is placed before its timer
// advances, so in its arrival frame it stays at the point of the previous timer value.
#pragma once

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/inplace_function.h"
#include "platform/ref.h"

namespace ss {

class Image;
class Transform;

// Room for the panel's arrival handler, which carries the caller's completion.
using CoinCallback = InplaceFunction<void(), 112>;

class CoinTween final : public Component {
public:
    static constexpr float kPopScale = 2.0f;
    static constexpr float kPopDuration = 0.3f;
    // With this accelerate the speed factor follows from the index: index x 0.1 + 1.
    static constexpr float kSpeedFromIndex = -1.0f;

    // The coin's image: its own, set on creation.
    Ref<Image> image;

    // Starts a flight: shows the coin at startPos, white and at scale 1, timer at 0.
    // `speed` is the accelerate of the flight (kSpeedFromIndex: from the index); `arrived`
    // is called once, on arrival.
    void Move(int coinIndex, glm::vec3 from, glm::vec3 control, Transform& target, float speed,
              CoinCallback arrived, float duration);
    // (1 - t)^2 start + 2 t (1 - t) center + t^2 end.
    static glm::vec3 GetBezierPos(float t, glm::vec3 start, glm::vec3 center, glm::vec3 end);

    // Active and past its flight (a coin that never flew counts as at rest too).
    bool atRest() const { return tweenTimer == tweenDuration; }
    float speedFactor() const;

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void Arrive();
    // Ends a pop that hiding the coin may have cut short, so a reused coin starts clean.
    void StopPop();

    float tweenTimer = 0.0f;
    float tweenDuration = 0.0f;
    glm::vec3 startPos{0.0f};
    glm::vec3 midPos{0.0f};
    Ref<Transform> targetTrans;
    glm::vec3 lastTargetPos{0.0f};  // where the target was last seen, should it go
    int index = 0;
    CoinCallback onComplete;
    float accelerate = kSpeedFromIndex;
};

}  // namespace ss
