// Sound: short clips played as voices over one mono mixer, and one looping music clip.
//
//     Audio& audio = world().Service<Audio>();
//     const SoundId shot = audio.AddClip("shot", SynthesiseShot(), 4);
//     audio.Play(shot, 0.5f);
//     audio.PlayMusic(loop, 0.3f);
//
// Contract:
// - Clips are mono samples in [-1, 1] at kSampleRate, added once and played by id.
// - Each clip has its own voice limit: a play beyond it restarts that clip's oldest voice,
//   so a gun firing every frame keeps its few voices instead of flooding the mixer. At most
//   kMaxVoices play in all; a play with every voice busy is dropped.
// - Music is one clip looping until StopMusic; PlayMusic replaces what was playing.
// - The front end pulls the mix from the main thread after each frame (Mix). While no
//   output is attached, the world's end of frame runs the mixer on in silence for the
//   frame's unscaled time (AdvanceSilently), so voices still end on time headless and on a
//   machine without a sound device.
// - While held (the world holds it exactly while its time is paused) the mix is silence and
//   nothing moves on: the music and every voice go on from where they stood once released.
// - Nothing allocates once the clips are added: voices live in a fixed array.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ss {

struct SoundId {
    int value = -1;
    explicit operator bool() const { return value >= 0; }
    bool operator==(const SoundId&) const = default;
};

class Audio {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kMaxVoices = 32;

    // A clip under a name; adding a name again keeps the first clip and returns its id.
    // A voice limit below 1 counts as 1.
    SoundId AddClip(std::string name, std::vector<float> samples, int voiceLimit);
    SoundId FindClip(std::string_view name) const;  // invalid when none has the name
    size_t clipLength(SoundId clip) const;          // samples; 0 for an unknown id

    // Starts the clip at volume (0..1); an unknown id plays nothing.
    void Play(SoundId clip, float volume = 1.0f);
    void PlayMusic(SoundId clip, float volume = 1.0f);
    void StopMusic();
    bool musicPlaying() const { return static_cast<bool>(music_.clip); }
    SoundId music() const { return music_.clip; }

    int voicesPlaying() const;
    int voicesPlaying(SoundId clip) const;

    // ---- front-end side ----------------------------------------------------------------
    // Writes the next out.size() samples of the mix (clipped to [-1, 1]) and moves on.
    void Mix(std::span<float> out);
    // Moves every voice and the music on by that many seconds without mixing them.
    void AdvanceSilently(double seconds);
    bool held() const { return held_; }
    void held(bool value) { held_ = value; }
    // Whether a front end pulls the mix; while false the end of frame advances silently.
    bool outputAttached() const { return outputAttached_; }
    void outputAttached(bool value) { outputAttached_ = value; }

private:
    struct Clip {
        std::string name;
        std::vector<float> samples;
        int voiceLimit = 1;
    };
    struct Voice {
        SoundId clip;  // invalid: free
        size_t position = 0;
        float volume = 1.0f;
        uint64_t started = 0;  // play order, to find a clip's oldest voice
    };
    struct Music {
        SoundId clip;
        size_t position = 0;
        float volume = 1.0f;
    };
    const Clip* ClipOf(SoundId id) const;
    void Advance(size_t samples);

    std::vector<Clip> clips_;
    std::array<Voice, kMaxVoices> voices_{};
    Music music_;
    uint64_t plays_ = 0;
    double silentRemainder_ = 0.0;  // fraction of a sample carried between silent frames
    bool outputAttached_ = false;
    bool held_ = false;
};

}  // namespace ss
