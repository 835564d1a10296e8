// Obstacle registry: collecting the shown map's obstacles and standing them up again.
#include "combat/obs_manager.h"

#include "combat/obs.h"
#include "platform/world.h"

namespace ss {

void ObsManager::VisitFields(FieldVisitor& v) {
    v.State("allObs", allObs);
}

void ObsManager::Awake() {
    RegisterInstance(*this);
}

void ObsManager::UpdateObs() {
    allObs = world().FindAll<Obs>();
}

void ObsManager::InitAllObs() {
    for (const Ref<Obs>& entry : allObs) {
        if (Obs* obstacle = entry.Get()) obstacle->Init();
    }
}

}  // namespace ss
