// The desktop haptics back end: records and logs at information level.
#include "engine/desktop_haptics.h"

#include "platform/float_text.h"

namespace ss {

// Validates haptic requests, then turns each accepted one into a history record and a log line.
// The two play calls refuse an unknown type with an error text before anything changes, while an
// empty result means success. Continuous playback is only a flag and a host reference: a start
// sets both, a stop clears the flag, and no timer ends it after the given duration.
std::string_view HapticTypeName(HapticType type) {
    switch (type) {
        case HapticType::Selection:
            return "selection";
        case HapticType::Success:
            return "success";
        case HapticType::Warning:
            return "warning";
        case HapticType::Failure:
            return "failure";
        case HapticType::LightImpact:
            return "light impact";
        case HapticType::MediumImpact:
            return "medium impact";
        case HapticType::HeavyImpact:
            return "heavy impact";
        case HapticType::RigidImpact:
            return "rigid impact";
        case HapticType::SoftImpact:
            return "soft impact";
        case HapticType::None:
            return "none";
    }
    return "unknown";
}

namespace {

bool Known(HapticType type) {
    const int n = static_cast<int>(type);
    // The range has to grow with the enum, or a new type would be refused even though
    // HapticTypeName can name it.
    return n >= 0 && n <= 9;
}

HapticResult Unknown(HapticType type) {
    return {"unknown haptic type " + std::to_string(static_cast<int>(type))};
}

}  // namespace

void DesktopHaptics::Record(const HapticRecord& record) {
    // The oldest record goes before the new one is added, so the history never exceeds kHistory.
    if (records_.size() == kHistory) records_.pop_front();
    records_.push_back(record);
}

HapticResult DesktopHaptics::PlayTransient(HapticType type) {
    if (!Known(type)) return Unknown(type);
    Record({HapticRecord::Kind::Transient, type, 1.0f, 0.0f, 0.0f});
    log_.Info("haptic: " + std::string(HapticTypeName(type)));
    return {};
}

HapticResult DesktopHaptics::PlayContinuous(float intensity, float sharpness, float duration,
                                            HapticType fallback, Component* host) {
    if (!Known(fallback)) return Unknown(fallback);
    // Written as a negated comparison so that NaN is refused along with negative values; zero is
    // accepted.
    if (!(duration >= 0.0f)) return {"continuous haptic duration must not be negative"};
    Record({HapticRecord::Kind::ContinuousStart, fallback, intensity, sharpness, duration});
    // A start during playback simply replaces the host, with no stop record in between.
    continuous_ = true;
    host_.Reset(host);
    log_.Info("haptic: continuous, intensity " + FloatToText(intensity) + ", sharpness " +
              FloatToText(sharpness) + ", " + FloatToText(duration) + " s");
    return {};
}

HapticResult DesktopHaptics::StopContinuous() {
    // A stop is recorded even when nothing was playing.
    Record({HapticRecord::Kind::ContinuousStop, HapticType::None, 0.0f, 0.0f, 0.0f});
    continuous_ = false;
    log_.Info("haptic: continuous stopped");
    return {};
}

}  // namespace ss
