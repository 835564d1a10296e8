// The vibration switch: the stored on/off state, and haptics that play only while it is on.
//
// One per world, made on first use (VibratorManager::Of); every caller of the same world
// shares its state, as the game's single switch should.
#pragma once

#include <string_view>

#include "platform/event.h"
#include "platform/haptics.h"

namespace ss {

class Component;
class World;

class VibratorManager {
public:
    // Stored-settings key: 1 on, 0 off; read with the fallback 1, and only exactly 1 is on.
    static constexpr const char* VibratorEnableKey = "VibratorEnable";

    explicit VibratorManager(World& world) : world_(world) {}
    VibratorManager(const VibratorManager&) = delete;
    VibratorManager& operator=(const VibratorManager&) = delete;

    static VibratorManager& Of(World& world);

    // Loaded from the stored settings on the first read, cached afterwards.
    bool VibratorEnable();
    // Caches and stores the state, then raises the switch event with it.
    void VibratorEnable(bool value);
    void Switch() { VibratorEnable(!VibratorEnable()); }

    // Subscribes the handler to every later switch and calls it at once with the current
    // state. A subscriber that goes away before the world unsubscribes with UnbindEvent.
    template <class T>
    void BindEvent(T* object, void (T::*method)(bool)) {
        if (object == nullptr) return;
        _onSwitch.Subscribe(object, method);
        (object->*method)(VibratorEnable());
    }
    template <class T>
    void UnbindEvent(T* object, void (T::*method)(bool)) {
        _onSwitch.Unsubscribe(object, method);
    }
    size_t boundCount() const { return _onSwitch.subscriberCount(); }

    // A transient haptic of the kind while vibration is on; a refused one logs
    // "Error:" and the reason.
    void Trigger(HapticType kind);
    // As Trigger, at most once per `interval` seconds of game time. The time is taken
    // whenever the interval has passed, even when vibration is off and nothing played.
    void UpdateTrigger(HapticType kind, float interval);
    // Runs on `host` and ends with it; plays whatever the switch says.
    void StartContinuousVibration(float intensity, float sharpness, float duration,
                                  HapticType fallbackOldiOS, Component* host);
    void StopContinuousVibration();

    // The device's model string names a tablet or a music player.
    bool IsiPadOriPod() const;
    // A phone whose model generation is above 8.
    bool IsTapticEngine() const;
    // The model-string rules of the two above, for any model string.
    static bool IsiPadOriPodModel(std::string_view model);
    static bool IsTapticEngineModel(std::string_view model);

private:
    World& world_;
    Event<bool> _onSwitch;
    bool _vibratorEnable = false;
    bool _isGotEnableState = false;
    double _lastTriggerTime = 0.0;
};

}  // namespace ss
