// The win trigger.
#include "level/destination.h"

#include "level/level_manager.h"
#include "platform/physics.h"

namespace ss {

void Destination::OnTriggerEnter(Collider& other) {
    LevelManager* levels = LevelManager::instance(world());
    if (levels == nullptr || levels->gameSuccess || !other.CompareTag(SoliderTag)) return;
    // The flag is set before the call, so a second soldier touching the trigger is already turned
    // away above.
    levels->gameSuccess = true;
    levels->GameSuccess();
}

}  // namespace ss
