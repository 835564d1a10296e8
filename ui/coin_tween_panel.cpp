// Starting coin flights: taking or cloning coins, the control points and the deliveries.
#include "ui/coin_tween_panel.h"

#include <string>
#include <utility>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "ui/coin_tween.h"

namespace ss {

namespace {

// Starts coin flights: it takes idle coins from a pool or clones new ones, gives each a scattered
// control point and a handler that pays out its share on landing. The pool is coinTweens, filled
// in Awake and by NewCoin, and a coin whose object is inactive counts as idle. ShowCoins splits an
// amount over several coins and ShowSingleCoin sends one; when no coin can be had, both pay at
// once and still run the caller's completion. Payments go out through onReceivedCoin, ahead of
// that completion.
struct Offset {
    float x;
    float y;
};

// The random scatter of a control point by flight type; 0 for any other type. Whole-number
// draws take the first bound and leave out the second, whichever is larger.
Offset DrawOffset(Random& random, int type) {
    // Since the second bound is left out, Range(3, -3) gives 3 down to -2 and Range(-3, 0) gives
    // -3 to -1. Type 1 draws x with float bounds, so its x is not limited to whole numbers. The
    // braces fix the order of the draws, x before y, which keeps a seeded sequence repeatable.
    switch (type) {
        case 1:
            return {random.Range(1.5f, -1.5f), static_cast<float>(random.Range(-2, 0))};
        case 2:
            return {static_cast<float>(random.Range(3, -3)),
                    static_cast<float>(random.Range(-3, 0))};
        case 3:
            return {static_cast<float>(random.Range(6, -6)),
                    static_cast<float>(random.Range(-3, 3))};
        case 4:
            return {static_cast<float>(random.Range(6, -6)),
                    static_cast<float>(random.Range(-3, 0))};
        case 5:
            return {static_cast<float>(random.Range(7, -6)),
                    static_cast<float>(random.Range(-8, 0))};
        default:
            return {0.0f, 0.0f};
    }
}

}  // namespace

void CoinTweenPanel::VisitFields(FieldVisitor& v) {
    v("coinTweenTemplate", coinTweenTemplate);
}

void CoinTweenPanel::Awake() {
    std::vector<CoinTween*> found;
    // Idle coins are inactive, so a search of active objects alone would leave them out of the
    // pool.
    gameObject().GetComponentsInChildren(found, /*includeInactive=*/true);
    coinTweens.assign(found.begin(), found.end());
    // Room for a full set of coins up front, so a normal ShowCoins does not grow the list.
    taken_.reserve(kRewardCoins);

    const std::string where = "CoinTweenPanel on \"" + gameObject().name() + "\": ";
    // A child that is not found is logged once here and leaves its reference empty. The methods
    // that use it check for that and fall back to the panel itself.
    tweenParentTrans.Reset(transform().Find("Coins"));
    if (!tweenParentTrans) log().Error(where + "no child \"Coins\"; new coins go under the panel");
    bezierControlPoint.Reset(transform().Find("BezierControlPoint"));
    if (!bezierControlPoint)
        log().Error(where + "no child \"BezierControlPoint\"; curves bend around the panel");
    Transform* temp = transform().Find("TempRect");
    tempRect.Reset(temp != nullptr ? temp->gameObject().GetComponent<RectTransform>() : nullptr);
    if (!tempRect)
        log().Error(where +
                    "no child \"TempRect\" with a RectTransform; anchored starts use the panel");
    if (const Canvas* canvas = gameObject().GetComponentInParent<Canvas>()) {
        // Read once, on waking; GetBezierPosByType takes its scale from this stored value.
        canvasRenderMode = canvas->renderMode();
    } else {
        log().Error(where + "not on a canvas; control points are scattered as over the screen");
    }
}

void CoinTweenPanel::IncreaseCoin(int coin) {
    onReceivedCoin.Raise(coin);
}

Transform& CoinTweenPanel::CoinParent() {
    if (Transform* parent = tweenParentTrans.Get()) return *parent;
    return transform();
}

CoinTween* CoinTweenPanel::NewCoin() {
    GameObject* clone = world().Instantiate(coinTweenTemplate, &CoinParent());
    CoinTween* coin = clone != nullptr ? clone->GetComponent<CoinTween>() : nullptr;
    if (coin == nullptr) {
        log().Error("CoinTweenPanel on \"" + gameObject().name() + "\": coinTweenTemplate \"" +
                    coinTweenTemplate.assetName() +
                    "\" gives no coin with a CoinTween; the flight goes on without it");
        // A clone without a CoinTween can never fly, so it is removed and not left under the coin
        // parent.
        if (clone != nullptr) world().Destroy(clone);
        return nullptr;
    }
    // Joining the pool lets later flights reuse the clone once it has hidden itself.
    coinTweens.emplace_back(coin);
    return coin;
}

// Returns the member list taken_, so the result holds only until the next call. It may have fewer
// coins than asked for when cloning fails, and it is empty for a count of zero or less.
const std::vector<CoinTween*>& CoinTweenPanel::GetTweenList(int count) {
    taken_.clear();
    const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
    for (const Ref<CoinTween>& entry : coinTweens) {
        if (taken_.size() == wanted) break;
        CoinTween* coin = entry.Get();
        if (coin != nullptr && !coin->gameObject().activeInHierarchy()) taken_.push_back(coin);
    }
    // Cloning waits until the walk over coinTweens is done, because NewCoin appends to that vector
    // and would invalidate the loop's iterators. The break on failure keeps a bad template from
    // looping forever.
    while (taken_.size() < wanted) {
        CoinTween* coin = NewCoin();
        if (coin == nullptr) break;
        taken_.push_back(coin);
    }
    return taken_;
}

glm::vec3 CoinTweenPanel::GetBezierPosByType(int typeIndex) {
    const Transform* base = bezierControlPoint.Get();
    const glm::vec3 origin = base != nullptr ? base->position() : transform().position();
    // A canvas drawn over the screen is measured in pixels, so the offsets are enlarged there: a
    // draw of (3, -1) moves the control point by (300, -100). On a camera canvas the same draw
    // moves it by (3, -1) world units.
    const float scale = canvasRenderMode == CanvasRenderMode::ScreenSpaceCamera ? 1.0f : 100.0f;
    const Offset offset = DrawOffset(random(), typeIndex);
    return origin + glm::vec3(offset.x, offset.y, 0.0f) * scale;
}

void CoinTweenPanel::OnTweenCompleted(int index, int finalCoin, int timeCoin,
                                      TweenCallback& returnAction) {
    if (index != 0) {
        IncreaseCoin(timeCoin);
        return;
    }
    // Pays before the completion runs, so the caller's code already finds the last share counted.
    IncreaseCoin(finalCoin);
    if (returnAction) returnAction();
}

glm::vec3 CoinTweenPanel::WorldOfAnchored(glm::vec2 anchorPos) {
    RectTransform* rect = tempRect.Get();
    if (rect == nullptr) return transform().position();
    // TempRect serves as a converter: the anchored position is written to it and the world
    // position read back. Each call overwrites the last, so nothing may rely on where it stands.
    rect->anchoredPosition(anchorPos);
    return rect->transform().position();
}

void CoinTweenPanel::ShowCoins(glm::vec3 startPos, Transform& targetTrans, int coinAmount, int type,
                               TweenCallback onComplete, float duration) {
    const std::vector<CoinTween*>& coins = GetTweenList(kRewardCoins);
    const int n = static_cast<int>(coins.size());
    if (n == 0) {
        IncreaseCoin(coinAmount);
        if (onComplete) onComplete();
        return;
    }
    // The split uses the coins really obtained, so the total holds even when some clones failed.
    // For 103 over 10 coins, nine pay 10 and coin 0 pays 10 + 3 = 13. For 7 over 10, nine pay 0
    // and coin 0 pays 7.
    const int timeCoin = coinAmount / n;
    const int finalCoin = timeCoin + coinAmount % n;
    for (int i = 0; i < n; ++i) {
        const glm::vec3 control = GetBezierPosByType(type);
        // Only coin 0 carries the caller's completion; it lands last.
        TweenCallback returnAction = i == 0 ? std::move(onComplete) : TweenCallback();
        // Has to be mutable: OnTweenCompleted takes the completion by non-const reference, and
        // captures are const otherwise.
        auto arrived = [this, i, finalCoin, timeCoin, action = std::move(returnAction)]() mutable {
            OnTweenCompleted(i, finalCoin, timeCoin, action);
        };
        static_assert(CoinCallback::kFitsInPlace<decltype(arrived)>, "a flight must not allocate");
        // The speed factor grows with the index, 1.0 for coin 0 and 1.1 for coin 1, so equal
        // durations still land one after another and coin 0 is the slowest.
        coins[static_cast<size_t>(i)]->Move(i, startPos, control, targetTrans,
                                            CoinTween::kSpeedFromIndex, std::move(arrived),
                                            duration);
    }
}

void CoinTweenPanel::ShowCoins(glm::vec2 anchorPos, Transform& targetTrans, int coinAmount,
                               int type, TweenCallback onComplete, float duration) {
    ShowCoins(WorldOfAnchored(anchorPos), targetTrans, coinAmount, type, std::move(onComplete),
              duration);
}

CoinTween* CoinTweenPanel::ShowSingleCoin(glm::vec3 startPos, Transform& targetTrans,
                                          int coinAmount, int type, float acce,
                                          TweenCallback onComplete, float duration) {
    const std::vector<CoinTween*>& coins = GetTweenList(1);
    if (coins.empty()) {
        // With no coin to fly, the amount is paid and the completion runs before this returns; the
        // null result tells the caller that no flight started.
        IncreaseCoin(coinAmount);
        if (onComplete) onComplete();
        return nullptr;
    }
    CoinTween* coin = coins.front();
    auto arrived = [this, coinAmount, action = std::move(onComplete)] {
        IncreaseCoin(coinAmount);
        if (action) action();
    };
    static_assert(CoinCallback::kFitsInPlace<decltype(arrived)>, "a flight must not allocate");
    // The index 0 matters only when acce is kSpeedFromIndex, where it gives a speed factor of 1.
    coin->Move(0, startPos, GetBezierPosByType(type), targetTrans, acce, std::move(arrived),
               duration);
    return coin;
}

CoinTween* CoinTweenPanel::ShowSingleCoin(glm::vec2 anchorPos, Transform& targetTrans,
                                          int coinAmount, int type, float acce,
                                          TweenCallback onComplete, float duration) {
    // The start is converted once, here, so the flight keeps that world point even if TempRect is
    // moved for another coin.
    return ShowSingleCoin(WorldOfAnchored(anchorPos), targetTrans, coinAmount, type, acce,
                          std::move(onComplete), duration);
}

}  // namespace ss
