// An equipment piece: its renderer, and its normal look restored.
#include "combat/item.h"

#include "platform/scene.h"

namespace ss {

void Item::VisitFields(FieldVisitor& v) {
    v("originalMaterial", originalMaterial);
}

void Item::Awake() {
    render = GetComponent<Renderer>();
}

void Item::ResetMaterial() {
    if (!render) render = GetComponent<Renderer>();
    if (Renderer* renderer = render.Get()) renderer->material(originalMaterial);
}

}  // namespace ss
