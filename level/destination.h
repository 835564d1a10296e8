// The end point of a map's track: the first soldier to enter its trigger wins the level.
// Every later contact in the same level, and every collider not tagged "Solider", is
// ignored.
#pragma once

#include "platform/component.h"

namespace ss {

class Destination final : public Component {
public:
    static constexpr const char* SoliderTag = "Solider";

protected:
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace ss
