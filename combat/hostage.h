// A hostage tied up on the track: a living entity that a bullet frees.
//
// What the registry and bullets reach: the living-entity steps, the saved flag with its
// change event, Init and DoSave. Saving only marks the hostage saved: there is no walk to
// the squad, new soldier or rope.
#pragma once

#include "combat/living_entity.h"
#include "platform/event.h"

namespace ss {

class Hostage final : public LivingEntity {
public:
    // Raised by every write of isSaved, also one that does not change it.
    Event<bool> onStateChange;

    bool isSaved() const { return _isSaved; }
    void isSaved(bool value);

    // Tied up again; the registry calls it for every run.
    void Init() override;
    // Called by a bullet on its first hit on a hostage that is not saved.
    void DoSave();

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;

private:
    bool _isSaved = false;
};

}  // namespace ss
