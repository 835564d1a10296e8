// The two ways the game reads its stored progress, so every key keeps its own.
//
// The keys, their types and defaults, and their read mode:
//   "Level"              int    0  test and seed   LevelManager::LevelKey
//   "Money"              float  0  test and seed   UIManager::MoneyString
//   "UpgradeLevel1"      int    1  test and seed   UIManager::UpgradeString1
//   "UpgradeLevel2"      int    1  test and seed   UIManager::UpgradeString2
//   "SoliderCount"       int    2  test and seed   written out by the squad manager
//   "FirstInitGAPrefKey" int    0  read, default   GAInitializer::FirstInitGAPrefKey
//   "VibratorEnable"     int    1  read, default   written out by the vibration switch
// Test and seed: a missing key gets its default written, so after the first launch it
// always exists. Read with a default: nothing is written by the read. Every value is
// written by its owner the moment it changes; there is no saving step. A value no read
// understands is left in the store.
//
// The progress keys are also read within a range: a value the game never writes (a
// negative level, a soldier count beyond what the pool can make, a balance that is not a
// number) would overflow, never end or show nonsense, so it is used at the nearest sane
// value, and one warning names the key, what the store holds and what is used. The store
// keeps its value until the game next writes the key.
#pragma once

#include <string_view>

#include "platform/log.h"
#include "platform/settings.h"

namespace ss {

// The stored value of `key`; when the key is missing, `seed` is written under it first.
// A key that holds a value of another type or range reads as `seed` and is not written.
int ReadOrSeedInt(Settings& settings, std::string_view key, int seed);
float ReadOrSeedFloat(Settings& settings, std::string_view key, float seed);

// ReadOrSeedInt limited to [min, max]. A stored value of another type (a number stored as
// text) reads as the seed, like one out of range, with the warning.
int ReadOrSeedIntInRange(Settings& settings, const Log& log, std::string_view key, int seed,
                         int min, int max);
// ReadOrSeedFloat limited to [min, max]; a stored NaN reads as `min`.
float ReadOrSeedFloatInRange(Settings& settings, const Log& log, std::string_view key, float seed,
                             float min, float max);

}  // namespace ss
