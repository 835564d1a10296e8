// Effect and music synthesis: notes are a wave, a pitch that may glide, and an envelope.
#include "ui/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ss {

namespace {

// Builds each sound as a buffer of samples by laying notes over each other. AddNote takes a note's
// wave from WaveAt, shapes it with an envelope and adds it at the note's start; the sum is clamped
// to [-1, 1] once all notes are in. Effects pass short note lists through Render, while the music
// loop works out its notes bar by bar. Nothing is shared between calls, so equal arguments give
// equal samples.
constexpr double kTau = 6.283185307179586;

enum class Wave { Sine, Square, Triangle, Noise };

struct Note {
    double start;   // seconds into the sound
    double length;  // seconds
    double fromHz;
    double toHz;  // the pitch glides from fromHz to toHz over the note
    Wave wave;
    float gain;
    double attack = 0.004;  // seconds to full gain; the rest decays to silence
};

// A fixed generator, so noise sounds the same every run and the game's random draws stay
// untouched.
class Noise {
public:
    float Next() {
        // Unsigned arithmetic wraps on overflow, which this step relies on.
        state_ = state_ * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 0 to 2^24 - 1; divided by 2^23 and less 1, that runs from
        // -1 to just below 1.
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    uint32_t state_ = 0x2545F491u;
};

// The phase counts whole cycles, not radians, and only its fraction matters. Noise ignores it and
// draws the next value instead.
float WaveAt(Wave wave, double phase, Noise& noise) {
    const double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(std::sin(kTau * p));
        case Wave::Square:
            return p < 0.5 ? 0.6f : -0.6f;
        case Wave::Triangle:
            // Gives 1 at p = 0, 0 at 0.25, -1 at 0.5 and climbs back to 1.
            return static_cast<float>(4.0 * std::abs(p - 0.5) - 1.0);
        case Wave::Noise:
            return noise.Next();
    }
    return 0.0f;
}

// Adds to what the buffer already holds, so overlapping notes mix; samples past the buffer's end
// are dropped.
void AddNote(std::vector<float>& out, const Note& note, int sampleRate) {
    // New for each note, so a noise note does not depend on the notes before it.
    Noise noise;
    const auto first = static_cast<size_t>(note.start * sampleRate);
    const auto count = static_cast<size_t>(note.length * sampleRate);
    double phase = 0.0;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double progress = t / note.length;
        // The shot's square note falls from 900 to 300 Hz, so halfway through it stands at 600.
        const double hz = note.fromHz + (note.toHz - note.fromHz) * progress;
        // Summed sample by sample, so the wave stays continuous while the pitch glides; pitch
        // times elapsed time would overshoot toHz.
        phase += hz / sampleRate;
        // Falls from 1 at the end of the attack to 0 at the end of the note. Squared below, it is
        // down to 0.25 halfway, a quick drop with a soft tail.
        const double decay = 1.0 - (t - note.attack) / (note.length - note.attack);
        const double envelope = t < note.attack ? t / note.attack : decay * decay;
        out[first + i] +=
            WaveAt(note.wave, phase, noise) * note.gain * static_cast<float>(envelope);
    }
}

std::vector<float> Render(double seconds, std::initializer_list<Note> notes, int sampleRate) {
    // The length is given, not derived from the notes: a note reaching past it is cut.
    std::vector<float> out(static_cast<size_t>(seconds * sampleRate), 0.0f);
    for (const Note& note : notes) AddNote(out, note, sampleRate);
    // Done after the whole mix, since a later note may bring a sum back into range.
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

double Midi(int key) {
    // Key 69 is 440 Hz and 12 keys double the pitch: 81 gives 880, 57 gives 220.
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

}  // namespace

// Each case gives the total length and its notes, with the attack left at its default. Count, or a
// value outside the enum, yields an empty buffer.
std::vector<float> SynthesiseEffect(SoundEffect effect, int sampleRate) {
    switch (effect) {
        case SoundEffect::Shot:
            return Render(
                0.07,
                {{0.0, 0.07, 900, 300, Wave::Square, 0.5f}, {0.0, 0.03, 0, 0, Wave::Noise, 0.4f}},
                sampleRate);
        case SoundEffect::Hit:
            return Render(
                0.06,
                {{0.0, 0.06, 220, 110, Wave::Triangle, 0.8f}, {0.0, 0.02, 0, 0, Wave::Noise, 0.5f}},
                sampleRate);
        case SoundEffect::EnemyDeath:
            return Render(
                0.3,
                {{0.0, 0.3, 520, 90, Wave::Square, 0.6f}, {0.0, 0.12, 0, 0, Wave::Noise, 0.4f}},
                sampleRate);
        // The second note enters at 0.06 s while the first fades until 0.08 s, and ends with the
        // buffer at 0.2 s.
        case SoundEffect::CoinLanding:
            return Render(0.2,
                          {{0.0, 0.08, Midi(83), Midi(83), Wave::Sine, 0.6f},
                           {0.06, 0.14, Midi(88), Midi(88), Wave::Sine, 0.6f}},
                          sampleRate);
        case SoundEffect::Gate:
            return Render(0.32,
                          {{0.0, 0.12, Midi(72), Midi(72), Wave::Triangle, 0.6f},
                           {0.08, 0.12, Midi(76), Midi(76), Wave::Triangle, 0.6f},
                           {0.16, 0.16, Midi(79), Midi(79), Wave::Triangle, 0.6f}},
                          sampleRate);
        case SoundEffect::SoliderLost:
            return Render(
                0.22,
                {{0.0, 0.22, 180, 60, Wave::Sine, 0.9f}, {0.0, 0.05, 0, 0, Wave::Noise, 0.3f}},
                sampleRate);
        case SoundEffect::Win:
            return Render(1.0,
                          {{0.0, 0.25, Midi(72), Midi(72), Wave::Triangle, 0.5f},
                           {0.15, 0.25, Midi(76), Midi(76), Wave::Triangle, 0.5f},
                           {0.3, 0.25, Midi(79), Midi(79), Wave::Triangle, 0.5f},
                           {0.45, 0.55, Midi(84), Midi(84), Wave::Triangle, 0.6f}},
                          sampleRate);
        case SoundEffect::Fail:
            return Render(1.0,
                          {{0.0, 0.3, Midi(67), Midi(67), Wave::Triangle, 0.5f},
                           {0.25, 0.3, Midi(63), Midi(63), Wave::Triangle, 0.5f},
                           {0.5, 0.5, Midi(60), Midi(55), Wave::Triangle, 0.6f}},
                          sampleRate);
        case SoundEffect::Count:
            break;
    }
    return {};
}

std::vector<float> SynthesiseMusicLoop(int sampleRate) {
    // Four bars at 120 beats a minute: C, A minor, F, G, a bass note per beat and a
    // broken chord per half beat. Every note ends inside the loop, so it restarts silent.
    constexpr double kBeat = 0.5;
    constexpr int kRoots[4] = {48, 45, 41, 43};
    constexpr int kChords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    // 16 beats of 0.5 s make 8 seconds.
    std::vector<float> out(static_cast<size_t>(16 * kBeat * sampleRate), 0.0f);
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            const double at = (bar * 4 + beat) * kBeat;
            // A bass note lasts 0.45 s of its 0.5 s beat, so the last one ends at 7.95 s.
            AddNote(out,
                    {at, kBeat * 0.9, Midi(kRoots[bar]), Midi(kRoots[bar]), Wave::Triangle, 0.35f,
                     0.01},
                    sampleRate);
            for (int half = 0; half < 2; ++half) {
                // The eight half beats of a bar take the chord tones 0, 1, 2, 0, 1, 2, 0, 1, an
                // octave up. In the first bar, beat 1 with half 1 gives index 3 % 3 = 0, so key 60
                // + 12 = 72.
                const int key = kChords[bar][(beat * 2 + half) % 3] + 12;
                AddNote(out,
                        {at + half * kBeat / 2, kBeat / 2 * 0.9, Midi(key), Midi(key), Wave::Sine,
                         0.2f, 0.01},
                        sampleRate);
            }
        }
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

}  // namespace ss
