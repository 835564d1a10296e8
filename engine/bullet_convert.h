// Conversions between GLM values and Bullet's, kept in one place.
#pragma once

#include <LinearMath/btTransform.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ss {

// Copies vectors and quaternions component by component between the two libraries; Pose joins a
// position and a rotation into a rigid transform without scale.
inline btVector3 ToBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    // Set by name: GLM's constructor normally takes w first, while Bullet's takes it last.
    glm::quat r;
    r.x = q.x();
    r.y = q.y();
    r.z = q.z();
    r.w = q.w();
    return r;
}
inline btTransform Pose(glm::vec3 position, const glm::quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

}  // namespace ss
