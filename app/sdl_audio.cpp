// The SDL sound device behind the mixer.
#include "app/sdl_audio.h"

#include <string>

namespace ss {

namespace {

constexpr size_t kLeadSamples =
    static_cast<size_t>(SdlAudioOutput::kLeadSeconds * Audio::kSampleRate);

void LogSilent(const Log& log) {
    log.Warning(std::string("sound: no sound device (") + SDL_GetError() +
                "); the game plays silently");
}

}  // namespace

// Both failures return with device_ still 0, which turns Pump and queuedSamples into no-ops. The
// buffer holds one full lead, the most that Pump ever mixes at once.
SdlAudioOutput::SdlAudioOutput(Audio& audio, const Log& log)
    : audio_(audio), buffer_(kLeadSamples) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogSilent(log);
        return;
    }
    // Remembered apart from the device, so the destructor also undoes the subsystem's start when
    // opening the device failed.
    subsystem_ = true;
    // The zeroed spec leaves the callback null, which puts SDL in queue mode; SDL_QueueAudio needs
    // that.
    SDL_AudioSpec want{};
    want.freq = Audio::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the device plays.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        LogSilent(log);
        return;
    }
    audio_.outputAttached(true);
    // SDL opens devices paused; nothing would be heard without this.
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        audio_.outputAttached(false);
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

size_t SdlAudioOutput::queuedSamples() const {
    // SDL counts bytes; the stream is mono, so one float is one sample.
    return device_ != 0 ? SDL_GetQueuedAudioSize(device_) / sizeof(float) : 0;
}

void SdlAudioOutput::Pump() {
    const size_t queued = queuedSamples();
    // Leaving at a full queue also keeps the unsigned subtraction below from wrapping. With a
    // quarter of the lead still queued, three quarters are mixed.
    if (device_ == 0 || queued >= kLeadSamples) return;
    const size_t n = kLeadSamples - queued;
    audio_.Mix({buffer_.data(), n});
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(n * sizeof(float)));
}

}  // namespace ss
