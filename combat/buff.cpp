// Buff gates: the restart entry point; the gate itself comes with the buffs issue.
#include "combat/buff.h"

namespace ss {

void Buff::Show() {
    // The gate's materials and their fade arrive with the buffs issue.
}

}  // namespace ss
