// Haptic feedback: transient haptics of a named kind, and one continuous haptic.
//
// A call that the device refuses returns a HapticResult carrying the reason; nothing
// throws. The caller decides what to log:
//     if (HapticResult r = haptics.PlayTransient(HapticType::Selection); !r.ok())
//         log().Error("Error:" + r.error);
#pragma once

#include <string>
#include <string_view>

namespace ss {

class Component;

// The kinds a haptics library offers, numbered as the game stores them (0 to 9).
enum class HapticType : int {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};

// "selection", "light impact", ...; "unknown" outside 0..9.
std::string_view HapticTypeName(HapticType type);

struct HapticResult {
    std::string error;  // empty: played
    bool ok() const { return error.empty(); }
};

class Haptics {
public:
    virtual ~Haptics() = default;

    virtual HapticResult PlayTransient(HapticType type) = 0;
    // Intensity and sharpness in [0, 1], duration in seconds. `fallback` is what older
    // devices without continuous haptics play instead; `host` the component the haptic
    // runs on (it ends with its host; null: it runs until stopped or over).
    virtual HapticResult PlayContinuous(float intensity, float sharpness, float duration,
                                        HapticType fallback, Component* host) = 0;
    virtual HapticResult StopContinuous() = 0;
};

}  // namespace ss
