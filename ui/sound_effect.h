// The game's sound effects by name, with how many of each may sound at once.
#pragma once

#include <array>
#include <string_view>

namespace ss {

enum class SoundEffect { Shot, Hit, EnemyDeath, CoinLanding, Gate, SoliderLost, Win, Fail, Count };

struct SoundEffectInfo {
    SoundEffect effect;
    std::string_view name;  // the clip's name in the mixer
    int voiceLimit;         // a gun firing every frame keeps this many shots, no more
    float volume;
};

inline constexpr std::array<SoundEffectInfo, static_cast<size_t>(SoundEffect::Count)> kSoundEffects{
    {
        {SoundEffect::Shot, "shot", 4, 0.25f},
        {SoundEffect::Hit, "hit", 4, 0.35f},
        {SoundEffect::EnemyDeath, "enemy death", 3, 0.5f},
        {SoundEffect::CoinLanding, "coin landing", 4, 0.4f},
        {SoundEffect::Gate, "gate", 2, 0.5f},
        {SoundEffect::SoliderLost, "solider lost", 3, 0.5f},
        {SoundEffect::Win, "win", 1, 0.6f},
        {SoundEffect::Fail, "fail", 1, 0.6f},
    }};

inline constexpr const SoundEffectInfo& InfoOf(SoundEffect effect) {
    return kSoundEffects[static_cast<size_t>(effect)];
}

}  // namespace ss
