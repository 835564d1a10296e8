// The sound switch of the settings menu's music button: the stored on/off state of the
// game's music and effects.
//
// One per world, made on first use (MusicManager::Of), stored and read like the
// vibration switch.
#pragma once

#include "platform/event.h"

namespace ss {

class World;

class MusicManager {
public:
    // Stored-settings key: 1 on, 0 off; read with the fallback 1, and only exactly 1 is on.
    static constexpr const char* MusicEnableKey = "MusicEnable";

    explicit MusicManager(World& world) : world_(world) {}
    MusicManager(const MusicManager&) = delete;
    MusicManager& operator=(const MusicManager&) = delete;

    static MusicManager& Of(World& world);

    // Loaded from the stored settings on the first read, cached afterwards.
    bool MusicEnable();
    // Caches and stores the state, then raises the switch event with it.
    void MusicEnable(bool value);
    void Switch() { MusicEnable(!MusicEnable()); }

    // Subscribes the handler to every later switch and calls it at once with the current
    // state; UnbindEvent before the subscriber goes.
    template <class T>
    void BindEvent(T* object, void (T::*method)(bool)) {
        if (object == nullptr) return;
        onSwitch_.Subscribe(object, method);
        (object->*method)(MusicEnable());
    }
    template <class T>
    void UnbindEvent(T* object, void (T::*method)(bool)) {
        onSwitch_.Unsubscribe(object, method);
    }
    size_t boundCount() const { return onSwitch_.subscriberCount(); }

private:
    World& world_;
    Event<bool> onSwitch_;
    bool enabled_ = false;
    bool loaded_ = false;
};

}  // namespace ss
