// The game's sounds, made at start-up from oscillators and envelopes: no recorded sound
// ships with the game. Mono samples in [-1, 1]; the same call always gives the same sound.
#pragma once

#include <vector>

#include "ui/sound_effect.h"

namespace ss {

std::vector<float> SynthesiseEffect(SoundEffect effect, int sampleRate);
// A calm loop that ends where it starts, so it repeats without a click.
std::vector<float> SynthesiseMusicLoop(int sampleRate);

}  // namespace ss
