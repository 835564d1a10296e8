// Test-and-seed reads of stored progress.
#include "level/stored_progress.h"

namespace ss {

int ReadOrSeedInt(Settings& settings, std::string_view key, int seed) {
    // A stored value of another type or range reads as the seed and stays as it is.
    if (settings.HasKey(key)) return settings.GetInt(key, seed);
    settings.SetInt(key, seed);
    return seed;
}

float ReadOrSeedFloat(Settings& settings, std::string_view key, float seed) {
    if (settings.HasKey(key)) return settings.GetFloat(key, seed);
    settings.SetFloat(key, seed);
    return seed;
}

}  // namespace ss
