// A buff gate: gives each soldier that passes it a better gun, then fades out.
//
// So far only Show, which the level flow calls for every gate of the shown map at each
// restart. The gate's materials, its trigger and its fade arrive with the buffs issue;
// until then a gate has nothing to show again.
#pragma once

#include "platform/component.h"

namespace ss {

class Buff final : public Component {
public:
    // Makes the gate visible again at once; a running fade-out is not stopped.
    void Show();
};

}  // namespace ss
