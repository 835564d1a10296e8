// Test-and-seed reads of stored progress.
#include "level/stored_progress.h"

#include <cmath>
#include <string>

#include "platform/float_text.h"

namespace ss {

// The first read of a missing key also stores the seed, so later calls find the key and take the
// first branch.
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

namespace {

void WarnUnusable(const Log& log, std::string_view key, const std::string& held,
                  const std::string& used) {
    log.Warning("Stored \"" + std::string(key) + "\" holds " + held + "; " + used +
                " is used instead");
}

// Two different fallbacks agree only when the key holds a value of the asked type.
bool HoldsInt(const Settings& settings, std::string_view key) {
    // A stored 7 reads as 7 both times and passes. A value of another type gives back the
    // fallbacks 0 and 1, which differ.
    return settings.GetInt(key, 0) == settings.GetInt(key, 1);
}
bool HoldsFloat(const Settings& settings, std::string_view key) {
    // NaN is not equal to itself, so a stored NaN would fail the comparison like a wrong type. The
    // second test lets it through as a number, and the range check then deals with it.
    return settings.GetFloat(key, 0.0f) == settings.GetFloat(key, 1.0f) ||
           std::isnan(settings.GetFloat(key, 0.0f));
}

}  // namespace

int ReadOrSeedIntInRange(Settings& settings, const Log& log, std::string_view key, int seed,
                         int min, int max) {
    // A missing key is seeded without a warning, and the seed is not checked against the range, so
    // callers must pass one that lies inside it.
    if (!settings.HasKey(key)) return ReadOrSeedInt(settings, key, seed);
    if (!HoldsInt(settings, key)) {
        WarnUnusable(log, key, "no whole number", std::to_string(seed));
        return seed;
    }
    const int value = settings.GetInt(key, seed);
    if (value >= min && value <= max) return value;
    // The nearer bound is used: for 0 to 1000000, a stored -3 gives 0 and 2000000 gives 1000000.
    // The stored value is not rewritten, so the warning comes back at the next read.
    const int used = value < min ? min : max;
    WarnUnusable(
        log, key,
        std::to_string(value) + ", outside " + std::to_string(min) + " to " + std::to_string(max),
        std::to_string(used));
    return used;
}

float ReadOrSeedFloatInRange(Settings& settings, const Log& log, std::string_view key, float seed,
                             float min, float max) {
    if (!settings.HasKey(key)) return ReadOrSeedFloat(settings, key, seed);
    if (!HoldsFloat(settings, key)) {
        WarnUnusable(log, key, "no number", FloatToText(seed));
        return seed;
    }
    const float value = settings.GetFloat(key, seed);
    if (value >= min && value <= max) return value;
    // NaN fails both comparisons above and lands here. It is tested by name because `value < min`
    // is false for it too, which would otherwise pick max.
    const float used = std::isnan(value) || value < min ? min : max;
    WarnUnusable(log, key,
                 FloatToText(value) + ", outside " + FloatToText(min) + " to " + FloatToText(max),
                 FloatToText(used));
    return used;
}

}  // namespace ss
