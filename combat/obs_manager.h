// The registry of the obstacles of the shown level map, which stands them up again for
// every new attempt.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/instance.h"
#include "platform/ref.h"

namespace ss {

class Obs;

class ObsManager final : public Component {
public:
    // The one reachable registry of the world.
    static ObsManager* instance(const World& world) {
        return RegisteredInstance<ObsManager>(world);
    }

    // The obstacles of the shown map, as the last refresh left them.
    std::vector<Ref<Obs>> allObs;

    // Collects the obstacles on active objects, in the world's order: those of hidden maps
    // are left out.
    void UpdateObs();
    // Stands every collected obstacle up again.
    void InitAllObs();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override { UpdateObs(); }
};

}  // namespace ss
