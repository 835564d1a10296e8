// Node placement: cached world matrices, invalidated down the subtree on any change.
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/world.h"

namespace ss {

namespace {

float Normalize360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    // Read-backs such as 359.99997 for a rotation of 0 are rounding, not intent.
    if (360.0f - d < 1e-4f) d = 0.0f;
    return d;
}

}  // namespace

glm::quat QuatFromEuler(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 EulerFromQuat(const glm::quat& q) {
    // R = Ry * Rx * Rz; with m(row, col): m12 = -sin x, m02 / m22 = tan y, m10 / m11 = tan z.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y;
    float z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: only y + z (or y - z) is defined; put it all in y.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0.0f;
    }
    const glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    return {Normalize360(d.x), Normalize360(d.y), Normalize360(d.z)};
}

void Transform::MarkDirty() {
    if (dirty_) return;  // a dirty node's subtree is dirty already
    dirty_ = true;
    for (Transform* child : children_) child->MarkDirty();
}

namespace {

// translate(p) * mat4_cast(q) * scale(s) without the two products, which only multiply by
// ones and add zeros: every entry as the products give it for finite values (a zero entry
// may differ in its sign, which no later product or sum turns into another number), at a
// fraction of the cost; every node's world matrix is made of one.
glm::mat4 LocalMatrix(glm::vec3 p, const glm::quat& q, glm::vec3 s) {
    const glm::mat3 r = glm::mat3_cast(q);
    glm::mat4 m;
    for (int column = 0; column < 3; ++column) {
        m[column] = glm::vec4(r[column] * s[column], 0.0f);
    }
    // The products leave a zero of either sign as +0 here; so does adding +0.
    m[3] = glm::vec4(p + glm::vec3(0.0f), 1.0f);
    return m;
}

}  // namespace

void Transform::Recompute() const {
    const glm::mat4 local = LocalMatrix(localPosition_, localRotation_, localScale_);
    const bool uniform = localScale_.x == localScale_.y && localScale_.y == localScale_.z;
    const float scale = uniform ? localScale_.x : std::numeric_limits<float>::quiet_NaN();
    if (parent_ != nullptr) {
        world_ = parent_->localToWorldMatrix() * local;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldUniformScale_ = parent_->worldUniformScale_ * scale;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldUniformScale_ = scale;
    }
    dirty_ = false;
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (dirty_) Recompute();
    return world_;
}

void Transform::localPosition(glm::vec3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::localRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}

void Transform::localScale(glm::vec3 s) {
    localScale_ = s;
    MarkDirty();
}

glm::vec3 Transform::position() const {
    return glm::vec3(localToWorldMatrix()[3]);
}

void Transform::position(glm::vec3 p) {
    if (parent_ == nullptr) {
        localPosition(p);
        return;
    }
    // Under a parent that only moves (a pool, which places every clone it hands out and
    // takes back) the inverse of its matrix takes off its place and nothing else, to the
    // bit: so does a subtraction, without the inverse.
    if (parent_->dirty_) parent_->Recompute();
    if (parent_->worldUniformScale_ == 1.0f &&
        parent_->worldRotation_ == glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        localPosition(p - glm::vec3(parent_->world_[3]));
    } else {
        localPosition(parent_->InverseTransformPoint(p));
    }
}

glm::quat Transform::rotation() const {
    if (dirty_) Recompute();
    return worldRotation_;
}

void Transform::rotation(const glm::quat& q) {
    localRotation(parent_ != nullptr ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(glm::vec3 p, const glm::quat& q) {
    position(p);
    rotation(q);
}

namespace {

// The scale a linear part has along the axes of a rotation: exact for a rotation times a
// scale, the nearest such reading when a turned child under a non-uniform parent shears.
glm::vec3 ScaleAlong(const glm::quat& rotation, const glm::mat3& linear) {
    const glm::mat3 unturned = glm::mat3_cast(glm::conjugate(rotation)) * linear;
    return {unturned[0][0], unturned[1][1], unturned[2][2]};
}

}  // namespace

glm::vec3 Transform::lossyScale() const {
    if (parent_ == nullptr) return localScale_;
    return ScaleAlong(rotation(), glm::mat3(localToWorldMatrix()));
}

glm::vec3 Transform::TransformPoint(glm::vec3 p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const {
    return glm::vec3(glm::inverse(localToWorldMatrix()) * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformDirection(glm::vec3 d) const {
    return glm::inverse(rotation()) * d;
}

void Transform::Translate(glm::vec3 v, Space relativeTo) {
    const glm::vec3 move = relativeTo == Space::Self ? rotation() * v : v;
    if (parent_ == nullptr) {
        localPosition(localPosition_ + move);
        return;
    }
    // Under parents that turn and scale uniformly the move comes into the parent's space by
    // undoing the turn and the scale, with no matrix inverse (a bullet moves every frame).
    if (parent_->dirty_) parent_->Recompute();
    const float scale = parent_->worldUniformScale_;
    if (std::isfinite(scale) && scale != 0.0f) {
        localPosition(localPosition_ + glm::conjugate(parent_->worldRotation_) * move / scale);
    } else {
        position(position() + move);
    }
}

void Transform::Rotate(glm::vec3 eulerDegrees, Space relativeTo) {
    const glm::quat delta = QuatFromEuler(eulerDegrees);
    if (relativeTo == Space::Self) {
        localRotation(localRotation_ * delta);
    } else {
        rotation(delta * rotation());
    }
}

void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
    const glm::vec3 offset = target - position();
    if (glm::dot(offset, offset) < 1e-12f) return;
    const glm::vec3 f = glm::normalize(offset);
    glm::vec3 r = glm::cross(worldUp, f);
    if (glm::dot(r, r) < 1e-12f)
        r = glm::cross(glm::vec3(0, 0, -1), f);  // looking straight up/down
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    rotation(glm::quat_cast(glm::mat3(r, u, f)));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return *t;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    if (newParent != nullptr && newParent->IsChildOf(*this)) {
        owner_->world().log().Error("SetParent: a node cannot become a child of its own subtree");
        return;
    }
    if (newParent != nullptr && newParent->owner_->isTemplate() != owner_->isTemplate()) {
        owner_->world().log().Error("SetParent: templates and scene objects cannot be mixed");
        return;
    }
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::mat3 worldLinear(localToWorldMatrix());

    auto& siblings = parent_ != nullptr ? parent_->children_ : owner_->world().RootList(*this);
    std::erase(siblings, this);
    parent_ = newParent;
    auto& newSiblings = parent_ != nullptr ? parent_->children_ : owner_->world().RootList(*this);
    newSiblings.push_back(this);
    dirty_ = false;
    MarkDirty();

    if (keepWorld) {
        // The local part that, under the new parent, gives back the same world axes.
        const glm::mat3 local =
            parent_ != nullptr
                ? glm::inverse(glm::mat3(parent_->localToWorldMatrix())) * worldLinear
                : worldLinear;
        rotation(worldRot);
        localScale_ = ScaleAlong(localRotation_, local);
        position(worldPos);
    }
    owner_->world().OnActiveChanged(*owner_);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* child : node->children_) {
            if (child->owner_->name() == name) {
                next = child;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        node = next;
    }
    return const_cast<Transform*>(node);
}

size_t Transform::GetSiblingIndex() const {
    const auto& siblings =
        parent_ != nullptr ? parent_->children_ : owner_->world().RootList(*this);
    return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), this) -
                               siblings.begin());
}

void Transform::SetSiblingIndex(size_t index) {
    auto& siblings = parent_ != nullptr ? parent_->children_ : owner_->world().RootList(*this);
    std::erase(siblings, this);
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

}  // namespace ss
