// Cameras: the perspective projection between world points and screen pixels.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render.h"
#include "platform/world.h"

namespace ss {

namespace {

// Keeps a point on the camera plane from dividing by zero.
float SafeDepth(float z) {
    constexpr float kTiny = 1e-6f;
    // The sign is kept, so a point just behind the camera plane still projects as one behind it:
    // -1e-9 becomes -1e-6, while an exact 0 counts as in front.
    if (std::fabs(z) >= kTiny) return z;
    return z < 0.0f ? -kTiny : kTiny;
}

}  // namespace

// Falls back to the enlisted cameras when the first tagged object has no usable camera, since
// several objects may share the tag. That list is in depth order, so the lowest depth wins; the
// result is null when no camera qualifies.
Camera* Camera::main(World& world) {
    if (GameObject* tagged = world.FindWithTag(kMainCameraTag)) {
        Camera* camera = tagged->GetComponent<Camera>();
        if (camera != nullptr && camera->isActiveAndEnabled()) return camera;
    }
    for (Camera* camera : world.Service<Graphics>().cameras()) {
        if (camera->gameObject().CompareTag(kMainCameraTag)) return camera;
    }
    return nullptr;
}

void Camera::fieldOfView(float degrees) {
    // The limits keep the half angle between 0.5 and 89.5 degrees, where the tangent used by the
    // projections is positive and finite.
    fieldOfView_ = std::clamp(degrees, 1.0f, 179.0f);
}

void Camera::depth(float value) {
    depth_ = value;
    // Only an enlisted camera affects the order; a disabled one is sorted in when OnEnable enlists
    // it.
    if (isActiveAndEnabled()) world().Service<Graphics>().SortCameras();
}

glm::ivec2 Camera::pixelSize() const {
    return world().Service<Graphics>().screenSize();
}

float Camera::aspect() const {
    const glm::ivec2 size = pixelSize();
    // Casting before the division keeps the fraction: 1920x1080 gives about 1.78, where integers
    // would give 1.
    return static_cast<float>(size.x) / static_cast<float>(size.y);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 worldPoint) const {
    const Transform& node = transform();
    const glm::vec3 view = glm::inverse(node.rotation()) * (worldPoint - node.position());
    const float tanHalf = std::tan(glm::radians(fieldOfView_) * 0.5f);
    const float z = SafeDepth(view.z);
    const glm::vec2 ndc(view.x / (z * tanHalf * aspect()), view.y / (z * tanHalf));
    const glm::vec2 size(pixelSize());
    // With a 90 degree view, a point 2 up and 4 ahead has ndc.y 0.5, which is y 750 on a screen
    // 1000 high. The z returned is the unadjusted view depth, so a negative value tells the caller
    // the point is behind the camera.
    return {(ndc.x + 1.0f) * 0.5f * size.x, (ndc.y + 1.0f) * 0.5f * size.y, view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screenPoint) const {
    const Transform& node = transform();
    const glm::vec2 size(pixelSize());
    const glm::vec2 ndc = glm::vec2(screenPoint) / size * 2.0f - 1.0f;
    const float tanHalf = std::tan(glm::radians(fieldOfView_) * 0.5f);
    // Depth is measured along the camera's forward axis, not along the line to the point, which
    // makes this the inverse of WorldToScreenPoint.
    const float z = screenPoint.z;
    const glm::vec3 view(ndc.x * tanHalf * aspect() * z, ndc.y * tanHalf * z, z);
    return node.position() + node.rotation() * view;
}

Ray Camera::ScreenPointToRay(glm::vec2 screenPoint) const {
    const glm::vec3 onNearPlane = ScreenToWorldPoint(glm::vec3(screenPoint, nearClipPlane_));
    // Two depths one unit apart on the same pixel give a difference that is never zero, so it can
    // be normalized. The ray starts on the near plane, not at the camera.
    const glm::vec3 onFarPlane = ScreenToWorldPoint(glm::vec3(screenPoint, nearClipPlane_ + 1.0f));
    return Ray{onNearPlane, glm::normalize(onFarPlane - onNearPlane)};
}

glm::mat4 Camera::viewMatrix() const {
    const Transform& node = transform();
    // The translation stands on the right because it must act on the point before the inverse
    // rotation does.
    return glm::mat4_cast(glm::inverse(node.rotation())) *
           glm::translate(glm::mat4(1.0f), -node.position());
}

glm::mat4 Camera::projectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView_), aspect(), nearClipPlane_,
                                 farClipPlane_);
}

void Camera::VisitFields(FieldVisitor& v) {
    v("fieldOfView", fieldOfView_);
    v("nearClipPlane", nearClipPlane_);
    v("farClipPlane", farClipPlane_);
    v("depth", depth_);
    v("backgroundColor", backgroundColor_);
}

void Camera::OnEnable() {
    world().Service<Graphics>().Enlist(this);
}
void Camera::OnDisable() {
    world().Service<Graphics>().Delist(this);
}

}  // namespace ss
