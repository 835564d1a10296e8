// The vibration switch and the haptics it gates.
#include "ui/vibrator_manager.h"

#include <memory>

#include "platform/device.h"
#include "platform/settings.h"
#include "platform/world.h"

namespace ss {

namespace {

void LogIfRefused(const Log& log, const HapticResult& result) {
    if (!result.ok()) log.Error("Error:" + result.error);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

VibratorManager& VibratorManager::Of(World& world) {
    // Later calls find the manager that the first one registered, so the cached state and the
    // subscribers are shared.
    if (VibratorManager* manager = world.TryService<VibratorManager>()) return *manager;
    return world.AddService(std::make_unique<VibratorManager>(world));
}

bool VibratorManager::VibratorEnable() {
    if (!_isGotEnableState) {
        const Settings* settings = world_.TryService<Settings>();
        // With no settings service vibration counts as on. A stored 2 reads as off.
        _vibratorEnable = (settings != nullptr ? settings->GetInt(VibratorEnableKey, 1) : 1) == 1;
        _isGotEnableState = true;
    }
    return _vibratorEnable;
}

void VibratorManager::VibratorEnable(bool value) {
    _vibratorEnable = value;
    // A value set before the first read counts as loaded; otherwise that read would replace it
    // with the stored one.
    _isGotEnableState = true;
    if (Settings* settings = world_.TryService<Settings>())
        settings->SetInt(VibratorEnableKey, value ? 1 : 0);
    // Raised last, so a handler that reads the switch sees the new value. Setting the same value
    // again raises it too.
    _onSwitch.Raise(value);
}

void VibratorManager::Trigger(HapticType kind) {
    if (!VibratorEnable()) return;
    if (Haptics* haptics = world_.TryService<Haptics>())
        LogIfRefused(world_.log(), haptics->PlayTransient(kind));
}

void VibratorManager::UpdateTrigger(HapticType kind, float interval) {
    const double now = world_.time().time();
    // With interval 0.5 and a last trigger at 2.0, a call at 2.25 is dropped and one at 2.5
    // passes. The last time starts at 0, so calls earlier than one interval into game time are
    // dropped too.
    if (now - _lastTriggerTime < static_cast<double>(interval)) return;
    Trigger(kind);
    _lastTriggerTime = world_.time().time();
}

void VibratorManager::StartContinuousVibration(float intensity, float sharpness, float duration,
                                               HapticType fallbackOldiOS, Component* host) {
    if (Haptics* haptics = world_.TryService<Haptics>()) {
        LogIfRefused(world_.log(),
                     haptics->PlayContinuous(intensity, sharpness, duration, fallbackOldiOS, host));
    }
}

void VibratorManager::StopContinuousVibration() {
    if (Haptics* haptics = world_.TryService<Haptics>())
        LogIfRefused(world_.log(), haptics->StopContinuous());
}

bool VibratorManager::IsiPadOriPod() const {
    const Device* device = world_.TryService<Device>();
    return device != nullptr && IsiPadOriPodModel(device->model());
}

bool VibratorManager::IsTapticEngine() const {
    const Device* device = world_.TryService<Device>();
    return device != nullptr && IsTapticEngineModel(device->model());
}

bool VibratorManager::IsiPadOriPodModel(std::string_view model) {
    // The match is case-sensitive and may sit anywhere in the string, as in "iPad8,1".
    return model.find("Pad") != std::string_view::npos ||
           model.find("Pod") != std::string_view::npos;
}

bool VibratorManager::IsTapticEngineModel(std::string_view model) {
    // At least 8 characters are needed for the read of model[7] below to stay in range.
    if (IsiPadOriPodModel(model) || model.size() < 8) return false;
    // "iPhone9,1" has a one-digit generation before its comma, "iPhone10,3" two digits.
    const std::string_view digits = model[7] == ',' ? model.substr(6, 1) : model.substr(6, 2);
    int generation = 0;
    for (const char c : digits) {
        // Other text fails here: "simulator" yields "to", and 't' is no digit.
        if (!IsDigit(c)) return false;
        generation = generation * 10 + (c - '0');
    }
    // "iPhone8,1" gives 8 and fails; "iPhone10,3" builds 1, then 10, and passes.
    return generation > 8;
}

}  // namespace ss
