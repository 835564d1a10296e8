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
// written by its owner the moment it changes; there is no saving step. Stored values are
// used as read, without range checks; a value no read understands is left in the store.
#pragma once

#include <string_view>

#include "platform/settings.h"

namespace ss {

// The stored value of `key`; when the key is missing, `seed` is written under it first.
// A key that holds a value of another type or range reads as `seed` and is not written.
int ReadOrSeedInt(Settings& settings, std::string_view key, int seed);
float ReadOrSeedFloat(Settings& settings, std::string_view key, float seed);

}  // namespace ss
