// The one operation through which bullets deal damage. Living entities implement it;
// anything else on the flight layers may too.
#pragma once

namespace ss {

class ITakeDamage {
public:
    virtual ~ITakeDamage() = default;
    virtual void TakeDamage(float _damage) = 0;
};

}  // namespace ss
