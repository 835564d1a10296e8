// The registry of the obstacles of the shown level map, which puts them back up for every
// new attempt.
//
// So far only what the level flow calls: registration, and the refresh and reset entry
// points. The obstacles themselves (Obs) arrive with the obstacles issue, which fills in
// UpdateObs and InitAllObs; until then there is nothing on the track to collect or reset.
#pragma once

#include "platform/component.h"
#include "platform/instance.h"

namespace ss {

class ObsManager final : public Component {
public:
    // The one reachable registry; cleared when it goes.
    static ObsManager* instance(const World& world) {
        return RegisteredInstance<ObsManager>(world);
    }

    // Collects the obstacles of the now active map.
    void UpdateObs();
    // Stands every collected obstacle up again.
    void InitAllObs();

protected:
    void Awake() override;
};

}  // namespace ss
