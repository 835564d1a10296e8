// The coin fly effect: coin images fly across the UI to a target node (the money counter)
// and report the amount each carries at the moment it lands, through onReceivedCoin.
//
// A reward (ShowCoins) always flies 20 coins: each carries amount / 20, coin 0 also the
// remainder (integer arithmetic truncating toward zero, so the deliveries add up to the
// amount). Coin i flies at speed factor 1 + 0.1 i, so coin 0 lands last, and the caller's
// completion runs right after coin 0's delivery. A single coin (ShowSingleCoin, a money
// pickup) carries the whole amount at the speed factor it is given.
//
// The panel's layout is the designer's: its direct children "Coins" (where new coins go),
// "BezierControlPoint" (the base of every curve's control point) and "TempRect" (turns an
// anchored position into a world one), and any coins already under it, which should be
// inactive (an active coin that never flew counts as busy). Coins are reused: only idle
// ones are taken, and a coin is cloned from coinTweenTemplate only when none is idle, so
// the panel knows as many coins as were ever busy at once. A clone that cannot be made (no
// template, or one without a CoinTween) is logged and left out: the flight goes on with
// the coins it has, and with none at all the amount is delivered and the completion runs
// at once, so money and the game's next step are never lost.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/ref.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ss {

class CoinTween;

class CoinTweenPanel final : public Component {
public:
    static constexpr int kRewardCoins = 20;

    ObjectTemplate coinTweenTemplate;
    // Raised with an amount each time a coin delivers it.
    Event<int> onReceivedCoin;

    // A reward from a world position (or an anchored position of "TempRect") to the target.
    void ShowCoins(glm::vec3 startPos, Transform& targetTrans, int coinAmount, int type,
                   TweenCallback onComplete, float duration);
    void ShowCoins(glm::vec2 anchorPos, Transform& targetTrans, int coinAmount, int type,
                   TweenCallback onComplete, float duration);
    // One coin with the whole amount; the coin that flies, or null when none could be made.
    CoinTween* ShowSingleCoin(glm::vec3 startPos, Transform& targetTrans, int coinAmount, int type,
                              float acce, TweenCallback onComplete, float duration);
    CoinTween* ShowSingleCoin(glm::vec2 anchorPos, Transform& targetTrans, int coinAmount, int type,
                              float acce, TweenCallback onComplete, float duration);

    // Every coin the panel knows, in the order found or created.
    size_t coinCount() const { return coinTweens.size(); }
    CoinTween* coin(size_t i) const { return coinTweens[i].Get(); }

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    void IncreaseCoin(int coin);
    // Exactly `count` coins when every clone can be made: idle ones first, in list order,
    // then new ones. The result lives in a buffer the next call reuses.
    const std::vector<CoinTween*>& GetTweenList(int count);
    CoinTween* NewCoin();
    glm::vec3 GetBezierPosByType(int typeIndex);
    void OnTweenCompleted(int index, int finalCoin, int timeCoin, TweenCallback& returnAction);
    glm::vec3 WorldOfAnchored(glm::vec2 anchorPos);
    Transform& CoinParent();

    Ref<Transform> tweenParentTrans;
    std::vector<Ref<CoinTween>> coinTweens;
    Ref<RectTransform> tempRect;
    CanvasRenderMode canvasRenderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Ref<Transform> bezierControlPoint;
    std::vector<CoinTween*> taken_;
};

}  // namespace ss
