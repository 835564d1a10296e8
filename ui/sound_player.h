// The game's sound: on creation it makes the effects and the music loop and adds them to
// the mixer; it plays the music while the sound switch is on, and plays the effects the
// rest of the game names:
//
//     SoundPlayer::Play(world(), SoundEffect::Win);  // nothing without a player or a mixer
#pragma once

#include <array>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/instance.h"
#include "ui/sound_effect.h"

namespace ss {

class SoundPlayer final : public Component {
public:
    static constexpr const char* kMusicClip = "music loop";

    // The one reachable player of the world; null when there is none.
    static SoundPlayer* instance(const World& world) {
        return RegisteredInstance<SoundPlayer>(world);
    }

    float musicVolume = 0.3f;
    float effectsVolume = 1.0f;  // times each effect's own volume

    // Plays the effect through the registered player while the sound switch is on.
    static void Play(const World& world, SoundEffect effect);
    void PlayEffect(SoundEffect effect);

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnSoundSwitch(bool isOn);

    std::array<SoundId, static_cast<size_t>(SoundEffect::Count)> effects_{};
    SoundId music_;
    bool bound_ = false;
};

}  // namespace ss
