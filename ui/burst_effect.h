// A burst for the effect templates (hits, buff sparks, a shield breaking): every child of
// the object flies out from the centre along the way it already points, drifts up and
// shrinks over the burst's life, starting again each time the object is enabled (a pool
// hands the clone out again). Children are placed by the designer; this only moves them.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/component.h"
#include "platform/fields.h"

namespace ss {

class BurstEffect final : public Component {
public:
    float life = 0.5f;      // seconds from the start to the end of the burst
    float spread = 1.0f;    // metres each child travels outward, along its start offset
    float rise = 0.0f;      // metres every child drifts up over the life
    float endScale = 0.0f;  // a child's scale at the end, as a share of its start scale

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    struct Piece {
        glm::vec3 position;
        glm::vec3 scale;
    };
    void Place(float progress);

    std::vector<Piece> start_;  // each child's local placement as designed
    float elapsed_ = 0.0f;
};

}  // namespace ss
