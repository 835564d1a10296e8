// A money pickup that an enemy drops when it dies: the soldier that touches it, dead or
// alive, sends one coin carrying the pickup's whole amount from the pickup's place on the
// screen to the money counter, and the pickup goes back to its pool at once. The balance
// grows when the coin lands, not at the touch.
//
// A pickup pays once: a contact that arrives after it went back to its pool (a second
// soldier touching it in the same step) is ignored. The main camera is looked up before
// the first frame and again whenever none is known (it is off from a win to the restart);
// with no main camera at all the coin starts at the coin panel's centre and still pays.
//
// Every use of a pooled pickup starts at rest: the push of its drop (and the drift it left
// with) belongs to that use alone.
#pragma once

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/ref.h"
#include "pool/i_pool_object_base.h"

namespace ss {

class Camera;
class Collider;

class Money final : public Component, public IPoolObjectBase {
public:
    static constexpr const char* SoliderTag = "Solider";
    // The coin's flight to the counter: curve type, speed factor and duration at speed 1.
    static constexpr int kCoinCurveType = 1;
    static constexpr float kCoinSpeed = 2.0f;
    static constexpr float kCoinFlightDuration = 1.0f;
    // The reference canvas that anchored positions are offsets in, from its centre.
    static constexpr glm::vec2 kReferenceCanvas{1080.0f, 1350.0f};

    // Added to the balance per pickup.
    int money = 10;

    // The pickup's place on the HUD: the position projected by the main camera, as an
    // offset from the reference canvas's centre. Needs a main camera.
    glm::vec2 WorldToUgui(glm::vec3 position) const;
    // A screen point (pixels from the bottom-left, depth ignored) on a screen of the given
    // size, as an offset from the centre of a canvas of canvasSize units.
    static glm::vec2 ScreenToAnchorPos(glm::vec3 screenPos, glm::ivec2 screenSize,
                                       glm::vec2 canvasSize = kReferenceCanvas);

    void VisitFields(FieldVisitor& v) override;

    void OnInstant() override {}
    void OnSpawnBefore() override;
    void OnSpawnEnd() override {}
    void OnDeSpawn() override {}

protected:
    void Start() override;
    void OnTriggerEnter(Collider& other) override;

private:
    // The main camera as last found, looked up again when there is none.
    Camera* MainCamera();

    Ref<Camera> mainCam;
};

}  // namespace ss
