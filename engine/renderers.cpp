// Mesh, skinned and trail renderers: what they draw and the per-renderer material copy.
#include <algorithm>
#include <array>

#include "platform/animation.h"
#include "platform/render.h"
#include "platform/world.h"

namespace ss {

namespace {

// Keeps renderers listed with Graphics while they are enabled, gives each one its own material
// copies on demand, and maintains the point list behind a trail. Graphics holds raw pointers
// passed by OnEnable, so OnDisable has to take them out again. Material copies are recorded in
// ownCopies_, which decides both whether a further copy is needed and what OnDestroy releases.
constexpr std::array<EnumName, 7> kPrimitiveNames{{
    {"None", static_cast<int>(PrimitiveType::None)},
    {"Cube", static_cast<int>(PrimitiveType::Cube)},
    {"Sphere", static_cast<int>(PrimitiveType::Sphere)},
    {"Capsule", static_cast<int>(PrimitiveType::Capsule)},
    {"Cylinder", static_cast<int>(PrimitiveType::Cylinder)},
    {"Plane", static_cast<int>(PrimitiveType::Plane)},
    {"Quad", static_cast<int>(PrimitiveType::Quad)},
}};

}  // namespace

std::span<const EnumName> EnumNamesOf(PrimitiveType) {
    return kPrimitiveNames;
}

// ---- mesh renderers --------------------------------------------------------------------

bool Renderer::Owns(const Material& m) const {
    return std::find(ownCopies_.begin(), ownCopies_.end(), m) != ownCopies_.end();
}

// The first call on a shared material clones it and switches this renderer to the clone, so
// changes made through the result stay off other users of the original. Later calls find the clone
// in ownCopies_ and return it unchanged. An unset material is returned as it is.
Material Renderer::material() {
    if (!material_ || Owns(material_)) return material_;
    Material copy = world().Service<Graphics>().materials().Instantiate(material_);
    ownCopies_.push_back(copy);
    material_ = copy;
    return copy;
}

void Renderer::VisitFields(FieldVisitor& v) {
    v("primitive", primitive_);
    v("mesh", mesh_);
    v("material", material_);
    v("castShadows", castShadows_);
}

void Renderer::Awake() {
    // A copy of a renderer whose material was its original's own copy gets one of its
    // own: the original frees its copies when it goes.
    if (material_.isInstance() && !Owns(material_)) {
        Material copy = world().Service<Graphics>().materials().Instantiate(material_);
        ownCopies_.push_back(copy);
        material_ = copy;
    }
}

void Renderer::OnEnable() {
    world().Service<Graphics>().Enlist(this);
}
void Renderer::OnDisable() {
    world().Service<Graphics>().Delist(this);
}

void Renderer::OnDestroy() {
    // Leaving early avoids looking up Graphics for a renderer that never made a copy.
    if (ownCopies_.empty()) return;
    MaterialLibrary& library = world().Service<Graphics>().materials();
    for (const Material& copy : ownCopies_) library.Release(copy);
    ownCopies_.clear();
}

Animator* SkinnedMeshRenderer::animator() const {
    return gameObject().GetComponentInParent<Animator>();
}

// ---- trails ----------------------------------------------------------------------------

void TrailRenderer::Sample(double now) {
    // Points are stored oldest first, so the first one still young enough ends the expired run.
    // With time_ at 2 and now at 10, points stamped before 8 are erased; if none qualifies, the
    // whole list goes.
    const auto expired = std::find_if(points_.begin(), points_.end(), [&](const TrailPoint& p) {
        return now - p.time <= static_cast<double>(time_);
    });
    points_.erase(points_.begin(), expired);

    const glm::vec3 position = transform().position();
    // Expiry has already run, so a resting object loses its old points but gains none until the
    // list is empty, when one new point is placed.
    if (!points_.empty() && glm::distance(points_.back().position, position) < minVertexDistance_) {
        return;
    }
    // At the cap the oldest point makes room, so the trail shortens at its tail and not at the
    // object.
    if (points_.size() == kMaxPoints) points_.erase(points_.begin());
    points_.push_back(TrailPoint{position, now});
}

void TrailRenderer::VisitFields(FieldVisitor& v) {
    v("time", time_);
    v("startWidth", startWidth_);
    v("endWidth", endWidth_);
    v("minVertexDistance", minVertexDistance_);
    v("material", material_);
}

void TrailRenderer::OnEnable() {
    world().Service<Graphics>().Enlist(this);
}
void TrailRenderer::OnDisable() {
    world().Service<Graphics>().Delist(this);
}

}  // namespace ss
