// The desktop haptics back end: no motor, so it records what would have played and logs it.
#pragma once

#include <deque>
#include <string>

#include "platform/component.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/ref.h"

namespace ss {

struct HapticRecord {
    enum class Kind { Transient, ContinuousStart, ContinuousStop };
    Kind kind = Kind::Transient;
    HapticType type = HapticType::None;
    float intensity = 0.0f;
    float sharpness = 0.0f;
    float duration = 0.0f;
};

class DesktopHaptics final : public Haptics {
public:
    // The most recent records kept; older ones are dropped so a long session stays small.
    static constexpr size_t kHistory = 256;

    explicit DesktopHaptics(const Log& log) : log_(log) {}

    HapticResult PlayTransient(HapticType type) override;
    HapticResult PlayContinuous(float intensity, float sharpness, float duration,
                                HapticType fallback, Component* host) override;
    HapticResult StopContinuous() override;

    const std::deque<HapticRecord>& records() const { return records_; }
    // Started and not stopped, and its host (when it had one) still exists.
    bool continuousPlaying() const { return continuous_ && !host_.IsDestroyed(); }

private:
    void Record(const HapticRecord& record);

    const Log& log_;
    std::deque<HapticRecord> records_;
    bool continuous_ = false;
    Ref<Component> host_;
};

}  // namespace ss
