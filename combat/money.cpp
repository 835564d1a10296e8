// Money pickups: the touch, the return to the pool and the coin's flight to the counter.
#include "combat/money.h"

#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "pool/object_pool_manager.h"
#include "ui/coin_tween_panel.h"
#include "ui/ui_manager.h"

namespace ss {

namespace {

// The centre of the panel's rectangle in world space (its node when it has none).
glm::vec3 CentreOf(const CoinTweenPanel& panel) {
    // Corners 0 and 2 lie on a diagonal of the rectangle, so their mean is its centre, whatever
    // its pivot, scale or rotation.
    const RectTransform* rect = panel.gameObject().GetComponent<RectTransform>();
    if (rect == nullptr) return panel.transform().position();
    glm::vec3 corners[4];
    rect->GetWorldCorners(corners);
    return (corners[0] + corners[2]) * 0.5f;
}

}  // namespace

void Money::VisitFields(FieldVisitor& v) {
    v("money", money);
    v.State("mainCam", mainCam);
}

void Money::Start() {
    mainCam = Camera::main(world());
}

// A body keeps its velocities while pooled, so both are cleared before the next use; a pickup
// without a body has nothing to clear.
void Money::OnSpawnBefore() {
    if (Rigidbody* body = GetComponent<Rigidbody>()) {
        body->velocity(glm::vec3(0.0f));
        body->angularVelocity(glm::vec3(0.0f));
    }
}

// WorldToUgui reads mainCam directly and does no lookup, so a caller that needs a current camera
// goes through here first.
Camera* Money::MainCamera() {
    if (!mainCam) mainCam = Camera::main(world());
    return mainCam.Get();
}

void Money::OnTriggerEnter(Collider& other) {
    // Back in its pool already: this pickup has paid.
    if (!gameObject().activeInHierarchy()) return;
    if (!other.gameObject().CompareTag(SoliderTag)) return;
    // The panel and the counter are both checked before anything changes, so a touch that cannot
    // pay leaves the pickup out for a later one.
    UIManager* ui = UIManager::instance(world());
    CoinTweenPanel* panel = ui != nullptr ? ui->coinTweenPanel.Get() : nullptr;
    Transform* counter = ui != nullptr ? ui->bezierEnd.Get() : nullptr;
    if (panel == nullptr || counter == nullptr) {
        log().Error("Money on \"" + gameObject().name() +
                    "\": no UIManager with a coin panel and a counter; the pickup stays");
        return;
    }
    // The place is projected before DeSpawn, while the pickup surely still lies where it was
    // touched.
    const Camera* camera = MainCamera();
    const glm::vec2 anchorPos =
        camera != nullptr ? WorldToUgui(transform().position()) : glm::vec2(0.0f);
    if (ObjectPoolManager* pools = ObjectPoolManager::Instance(world()))
        pools->DeSpawn(&gameObject());
    // The start is a 2D canvas offset in this branch and a 3D world position in the other.
    if (camera != nullptr) {
        panel->ShowSingleCoin(anchorPos, *counter, money, kCoinCurveType, kCoinSpeed, {},
                              kCoinFlightDuration);
    } else {
        panel->ShowSingleCoin(CentreOf(*panel), *counter, money, kCoinCurveType, kCoinSpeed, {},
                              kCoinFlightDuration);
    }
}

glm::vec2 Money::WorldToUgui(glm::vec3 position) const {
    const Camera* camera = mainCam.Get();
    if (camera == nullptr) return glm::vec2(0.0f);
    glm::vec3 screen = camera->WorldToScreenPoint(position);
    screen.z = 0.0f;
    return ScreenToAnchorPos(screen, camera->pixelSize());
}

// Each axis scales on its own. On a 540 x 960 screen with the 1080 x 1350 canvas, the point (405,
// 720) gives x = (405 - 270) / 540 * 1080 = 270 and y = (720 - 480) / 960 * 1350 = 337.5.
glm::vec2 Money::ScreenToAnchorPos(glm::vec3 screenPos, glm::ivec2 screenSize,
                                   glm::vec2 canvasSize) {
    const glm::vec2 size(screenSize);
    return {(screenPos.x - size.x * 0.5f) / size.x * canvasSize.x,
            (screenPos.y - size.y * 0.5f) / size.y * canvasSize.y};
}

}  // namespace ss
