// One piece of a soldier's equipment. The soldier's death look paints its pieces; the
// piece gets its normal material back when the soldier goes back to its pool.
#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/render.h"

namespace ss {

class Item final : public Component {
public:
    // The piece's normal look, set on the soldier template.
    Material originalMaterial;

    // Puts originalMaterial back on the piece's renderer, looking the renderer up again
    // when it was not there on creation.
    void ResetMaterial();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;

private:
    Ref<Renderer> render;
};

}  // namespace ss
