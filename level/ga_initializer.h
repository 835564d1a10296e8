// Starts the analytics SDK and marks the first launch: custom dimension 1 is set to
// "new_user_tag" on the first launch only, and the stored key is written after that.
#pragma once

#include "platform/component.h"

namespace ss {

class GAInitializer final : public Component {
public:
    static constexpr const char* FirstInitGAPrefKey = "FirstInitGAPrefKey";
    static constexpr const char* kNewUserTag = "new_user_tag";

protected:
    void Start() override;
};

}  // namespace ss
