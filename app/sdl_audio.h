// The sound device: after each frame the main thread pulls the world's mix and queues it
// with SDL, keeping about kLeadSeconds ahead of the speaker, so nothing of the mixer runs
// on another thread. Without a sound device (or any sound driver) the game plays silently
// and the log says so once; the mixer's own silent clock then keeps the voices in time.
#pragma once

#include <vector>

#include <SDL.h>

#include "platform/audio.h"
#include "platform/log.h"

namespace ss {

class SdlAudioOutput {
public:
    static constexpr double kLeadSeconds = 0.08;

    // Opens the default device for the mixer's mono stream.
    SdlAudioOutput(Audio& audio, const Log& log);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool opened() const { return device_ != 0; }
    // Tops the device's queue up to the lead; once per frame. Nothing without a device.
    void Pump();
    // Samples waiting in the device's queue.
    size_t queuedSamples() const;

private:
    Audio& audio_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    std::vector<float> buffer_;
};

}  // namespace ss
