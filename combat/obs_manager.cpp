// Obstacle registry: registration now; collection and reset come with the obstacles.
#include "combat/obs_manager.h"

namespace ss {

void ObsManager::Awake() { RegisterInstance(*this); }

void ObsManager::UpdateObs() {
    // No obstacle type exists yet: the obstacles issue collects them here.
}

void ObsManager::InitAllObs() {
    // No obstacle type exists yet: the obstacles issue resets them here.
}

}  // namespace ss
