// A coin's flight along its curve, its arrival and its pop.
#include "ui/coin_tween.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "ui/kio_tween_driver_base.h"
#include "ui/kio_tween_drivers.h"
#include "ui/kio_tween_extension.h"

namespace ss {

void CoinTween::Awake() {
    image.Reset(GetComponent<Image>());
    if (!image) {
        log().Error("CoinTween on \"" + gameObject().name() +
                    "\": the coin has no Image; it hides on arrival without its pop");
    }
}

glm::vec3 CoinTween::GetBezierPos(float t, glm::vec3 start, glm::vec3 center, glm::vec3 end) {
    const float u = 1.0f - t;
    return u * u * start + 2.0f * t * u * center + t * t * end;
}

float CoinTween::speedFactor() const {
    return accelerate == kSpeedFromIndex ? static_cast<float>(index) * 0.1f + 1.0f : accelerate;
}

void CoinTween::StopPop() {
    // The scale driver first: when the fade ended first and hid the coin, the scale
    // driver was left a frame short and would finish its growth on the new flight.
    if (auto* scale = GetComponent<KioTweenScaleDriver>()) scale->Stop();
    if (auto* fade = GetComponent<KioTweenColorDriver>()) fade->Stop();
}

void CoinTween::Move(int coinIndex, glm::vec3 from, glm::vec3 control, Transform& target,
                     float speed, CoinCallback arrived, float duration) {
    tweenDuration = duration;
    startPos = from;
    midPos = control;
    targetTrans.Reset(&target);
    lastTargetPos = target.position();
    accelerate = speed;
    onComplete = std::move(arrived);
    index = coinIndex;
    StopPop();
    gameObject().SetActive(true);
    if (Image* picture = image.Get()) picture->color(glm::vec4(1.0f));
    transform().localScale(glm::vec3(1.0f));
    transform().position(startPos);
    tweenTimer = 0.0f;
}

void CoinTween::Update() {
    if (tweenTimer == tweenDuration) return;
    if (const Transform* target = targetTrans.Get()) lastTargetPos = target->position();
    transform().position(GetBezierPos(tweenTimer / tweenDuration, startPos, midPos, lastTargetPos));
    tweenTimer = std::clamp(tweenTimer + time().deltaTime() * speedFactor(), 0.0f, tweenDuration);
    if (tweenTimer == tweenDuration) Arrive();
}

void CoinTween::Arrive() {
    // Taken out first: the report may start other flights, never this busy coin's.
    CoinCallback arrived = std::move(onComplete);
    if (arrived) arrived();
    Image* picture = image.Get();
    if (picture == nullptr) {
        gameObject().SetActive(false);
        return;
    }
    KioTweenExtension::KioTweenDoScale(transform(), glm::vec3(kPopScale), kPopDuration);
    KioTweenExtension::KioTweenDoFade(*picture, 0.0f, kPopDuration).OnComplete([this] {
        gameObject().SetActive(false);
    });
}

void CoinTween::VisitFields(FieldVisitor& v) {
    v.State("tweenTimer", tweenTimer);
    v.State("tweenDuration", tweenDuration);
    v.State("index", index);
    v.State("accelerate", accelerate);
}

}  // namespace ss
