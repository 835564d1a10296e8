#include "combat/gun_controller.h"

namespace ss {

void GunController::VisitFields(FieldVisitor& v) {
    v("type", type);
    v("fireRate", fireRate);
    v("fireDistance", fireDistance);
    v("gunLevel", gunLevel);
}

}  // namespace ss
