// The mixer behind platform/audio.h: fixed voices over registered clips, one music loop.
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

namespace ss {

// The first clip registered under a name wins: a repeat returns its id and drops the new samples
// and limit. A limit below 1 becomes 1, because Play would otherwise find itself at the limit with
// no voice to replace.
SoundId Audio::AddClip(std::string name, std::vector<float> samples, int voiceLimit) {
    if (const SoundId existing = FindClip(name)) return existing;
    clips_.push_back(Clip{std::move(name), std::move(samples), std::max(voiceLimit, 1)});
    // The id is the clip's index, so clips_ must not be reordered or shortened.
    return SoundId{static_cast<int>(clips_.size()) - 1};
}

SoundId Audio::FindClip(std::string_view name) const {
    for (size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i].name == name) return SoundId{static_cast<int>(i)};
    }
    return SoundId{};
}

// The pointer goes into clips_ and dies when AddClip grows it, so use it at once and keep the id
// instead.
const Audio::Clip* Audio::ClipOf(SoundId id) const {
    if (!id || static_cast<size_t>(id.value) >= clips_.size()) return nullptr;
    return &clips_[static_cast<size_t>(id.value)];
}

size_t Audio::clipLength(SoundId clip) const {
    const Clip* c = ClipOf(clip);
    return c != nullptr ? c->samples.size() : 0;
}

void Audio::Play(SoundId clip, float volume) {
    const Clip* c = ClipOf(clip);
    if (c == nullptr || c->samples.empty()) return;
    Voice* oldest = nullptr;
    Voice* free = nullptr;
    int playing = 0;
    for (Voice& voice : voices_) {
        if (!voice.clip) {
            if (free == nullptr) free = &voice;
        } else if (voice.clip == clip) {
            ++playing;
            // started comes from the running count plays_, so the lowest is the earliest.
            if (oldest == nullptr || voice.started < oldest->started) oldest = &voice;
        }
    }
    // At its limit a clip replaces its own oldest voice even when others are free. With a limit of
    // 2 and voices started at 5 and 9, a third play takes over the one from 5.
    Voice* chosen = playing >= c->voiceLimit ? oldest : free;
    if (chosen == nullptr) return;  // every voice busy with other clips
    *chosen = Voice{clip, 0, std::clamp(volume, 0.0f, 1.0f), ++plays_};
}

void Audio::PlayMusic(SoundId clip, float volume) {
    const Clip* c = ClipOf(clip);
    // An empty clip must never become the music: Mix reads a sample before it wraps, and Advance
    // divides by the length.
    if (c == nullptr || c->samples.empty()) {
        StopMusic();
        return;
    }
    music_ = Music{clip, 0, std::clamp(volume, 0.0f, 1.0f)};
}

void Audio::StopMusic() {
    music_ = Music{};
}

int Audio::voicesPlaying() const {
    return static_cast<int>(std::count_if(
        voices_.begin(), voices_.end(), [](const Voice& v) { return static_cast<bool>(v.clip); }));
}

int Audio::voicesPlaying(SoundId clip) const {
    // Free voices hold an empty id too, so without this test they would be counted.
    if (!clip) return 0;
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [clip](const Voice& v) { return v.clip == clip; }));
}

void Audio::Mix(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    // While held the output is silence and no position moves, so sound resumes where it stopped.
    if (held_) return;
    for (Voice& voice : voices_) {
        const Clip* c = ClipOf(voice.clip);
        if (c == nullptr) continue;
        // Cannot go below zero, since Advance frees a voice that reaches its end. With 1000
        // samples and position 900, a buffer of 256 gets the last 100.
        const size_t n = std::min(out.size(), c->samples.size() - voice.position);
        const float* from = c->samples.data() + voice.position;
        for (size_t i = 0; i < n; ++i) out[i] += from[i] * voice.volume;
    }
    if (const Clip* c = ClipOf(music_.clip)) {
        // A local copy, because Advance moves the stored position below; changing both would skip
        // ahead.
        size_t position = music_.position;
        for (float& sample : out) {
            sample += c->samples[position] * music_.volume;
            if (++position == c->samples.size()) position = 0;
        }
    }
    // Clamped after everything is summed: 0.8 and 0.7 give 1.5, cut to 1.
    for (float& sample : out) sample = std::clamp(sample, -1.0f, 1.0f);
    Advance(out.size());
}

void Audio::AdvanceSilently(double seconds) {
    if (held_ || !(seconds > 0.0)) return;
    // The fraction of a sample is carried over: two calls worth 0.6 samples advance 0, then 1, and
    // leave 0.2.
    const double samples = seconds * kSampleRate + silentRemainder_;
    const double whole = std::floor(samples);
    silentRemainder_ = samples - whole;
    Advance(static_cast<size_t>(whole));
}

void Audio::Advance(size_t samples) {
    for (Voice& voice : voices_) {
        const Clip* c = ClipOf(voice.clip);
        if (c == nullptr) continue;
        voice.position += samples;
        if (voice.position >= c->samples.size()) voice = Voice{};
    }
    // Wraps just as Mix does: position 900 of 1000 plus 256 gives 156.
    if (const Clip* c = ClipOf(music_.clip))
        music_.position = (music_.position + samples) % c->samples.size();
}

}  // namespace ss
