// The one random source of the game. Seedable, so runs and tests repeat.
//
// Range(float a, float b) includes both bounds and never leaves them; Range(int a, int b)
// includes a and excludes b, whichever is larger (3, -3 gives -2..3; a when b == a).
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace ss {

class Random {
public:
    explicit Random(uint64_t seed = 0x5EED) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }

    float Range(float minInclusive, float maxInclusive);
    int Range(int minInclusive, int maxExclusive);
    float value() { return Range(0.0f, 1.0f); }
    // A random (version 4) GUID in lower case with hyphens: 8-4-4-4-12 hex digits.
    std::string NewGuid();

private:
    std::mt19937_64 engine_;
};

}  // namespace ss
