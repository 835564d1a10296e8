// A haptics back end that refuses every call with one message: the game's error path
// (a vibration that cannot play) without a device that fails.
#pragma once

#include <string>
#include <utility>

#include "platform/haptics.h"

namespace ss::test {

class FailingHaptics final : public Haptics {
public:
    explicit FailingHaptics(std::string message) : message_(std::move(message)) {}
    HapticResult PlayTransient(HapticType) override { return {message_}; }
    HapticResult PlayContinuous(float, float, float, HapticType, Component*) override {
        return {message_};
    }
    HapticResult StopContinuous() override { return {message_}; }

private:
    std::string message_;
};

}  // namespace ss::test
