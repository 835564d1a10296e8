// The game's sound player.
#include "ui/sound_player.h"

#include "platform/world.h"
#include "ui/music_manager.h"
#include "ui/sound_synth.h"

namespace ss {

// Fills the mixer with synthesised clips, then lets the sound switch start and stop the music and
// hold back the effects. Awake has to run before Start: BindEvent calls OnSoundSwitch at once, and
// that needs music_ to be set.
void SoundPlayer::VisitFields(FieldVisitor& v) {
    v("musicVolume", musicVolume);
    v("effectsVolume", effectsVolume);
}

void SoundPlayer::Awake() {
    RegisterInstance(*this);
    Audio* audio = world().TryService<Audio>();
    if (audio == nullptr) return;
    // Made once per mixer: a player made again finds its clips by name.
    for (const SoundEffectInfo& info : kSoundEffects) {
        SoundId& id = effects_[static_cast<size_t>(info.effect)];
        id = audio->FindClip(info.name);
        if (!id)
            id = audio->AddClip(std::string(info.name),
                                SynthesiseEffect(info.effect, Audio::kSampleRate), info.voiceLimit);
    }
    music_ = audio->FindClip(kMusicClip);
    if (!music_) music_ = audio->AddClip(kMusicClip, SynthesiseMusicLoop(Audio::kSampleRate), 1);
}

void SoundPlayer::Start() {
    MusicManager::Of(world()).BindEvent(this, &SoundPlayer::OnSoundSwitch);
    bound_ = true;
}

void SoundPlayer::OnDestroy() {
    if (bound_) MusicManager::Of(world()).UnbindEvent(this, &SoundPlayer::OnSoundSwitch);
    // Stops only this player's own loop; other music goes on.
    if (Audio* audio = world().TryService<Audio>(); audio != nullptr && audio->music() == music_)
        audio->StopMusic();
}

void SoundPlayer::Play(const World& world, SoundEffect effect) {
    if (SoundPlayer* player = instance(world)) player->PlayEffect(effect);
}

void SoundPlayer::PlayEffect(SoundEffect effect) {
    // Count is the size of the arrays, not an effect; as an index it would lie one past the end.
    if (effect == SoundEffect::Count || !MusicManager::Of(world()).MusicEnable()) return;
    if (Audio* audio = world().TryService<Audio>()) {
        // A shot at 0.25 with effectsVolume 0.5 plays at 0.125.
        audio->Play(effects_[static_cast<size_t>(effect)], InfoOf(effect).volume * effectsVolume);
    }
}

void SoundPlayer::OnSoundSwitch(bool isOn) {
    Audio* audio = world().TryService<Audio>();
    if (audio == nullptr) return;
    if (!isOn) {
        audio->StopMusic();
    } else if (audio->music() != music_) {
        // Reached only when this loop is not the current music, so a repeated "on" does not
        // restart it.
        audio->PlayMusic(music_, musicVolume);
    }
}

}  // namespace ss
