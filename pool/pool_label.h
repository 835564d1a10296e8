// The copy of its pool's label that every pooled clone carries on its root object, so a
// returned clone finds the pool it came from.
#pragma once

#include "platform/component.h"
#include "pool/label.h"

namespace ss {

// No designer fields: the pool writes the label on every clone it makes, overwriting what
// a template may carry, so neither files nor cloning have anything to set here.
class PoolLabel final : public Component {
public:
    Label label;
};

}  // namespace ss
