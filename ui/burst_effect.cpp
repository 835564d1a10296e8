// The burst's motion: out along each child's offset with an ease-out, up, and smaller.
#include "ui/burst_effect.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "platform/scene.h"
#include "platform/time.h"

namespace ss {

void BurstEffect::VisitFields(FieldVisitor& v) {
    v("life", life);
    v("spread", spread);
    v("rise", rise);
    v("endScale", endScale);
}

void BurstEffect::Awake() {
    start_.clear();
    for (const Transform* child : transform().children())
        start_.push_back({child->localPosition(), child->localScale()});
}

void BurstEffect::OnEnable() {
    elapsed_ = 0.0f;
    Place(0.0f);
}

void BurstEffect::Update() {
    if (elapsed_ >= life) return;
    elapsed_ += time().deltaTime();
    Place(life > 0.0f ? std::min(elapsed_ / life, 1.0f) : 1.0f);
}

void BurstEffect::Place(float progress) {
    const float out = 1.0f - (1.0f - progress) * (1.0f - progress);  // fast, then slowing
    const float size = 1.0f + (endScale - 1.0f) * progress;
    size_t i = 0;
    for (Transform* child : transform().children()) {
        if (i >= start_.size()) break;
        const Piece& piece = start_[i++];
        const float length = glm::length(piece.position);
        // A piece at the centre (a flash) stays there and only shrinks.
        const glm::vec3 away = length > 1e-5f ? piece.position / length : glm::vec3(0.0f);
        child->localPosition(piece.position + away * (spread * out) +
                             glm::vec3(0, rise * progress, 0));
        child->localScale(piece.scale * size);
    }
}

}  // namespace ss
