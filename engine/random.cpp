// Uniform draws with the game's bound rules, and GUIDs.
#include "platform/random.h"

#include <algorithm>

namespace ss {

float Random::Range(float minInclusive, float maxInclusive) {
    // A 24-bit draw over [0, 2^24 - 1] reaches both ends exactly.
    constexpr uint64_t kSteps = (1u << 24) - 1;
    const uint64_t draw = engine_() >> 40;
    const float t = static_cast<float>(draw) / static_cast<float>(kSteps);
    // The sum can round past the far bound (0.900000036 for [-0.3, 0.9]).
    const float value = minInclusive + (maxInclusive - minInclusive) * t;
    return std::clamp(value, std::min(minInclusive, maxInclusive),
                      std::max(minInclusive, maxInclusive));
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive == minInclusive) return minInclusive;
    // The first bound is in, the second out, whichever is larger: (3, -3) gives -2..3.
    const int low = maxExclusive > minInclusive ? minInclusive : maxExclusive + 1;
    const int high = maxExclusive > minInclusive ? maxExclusive - 1 : minInclusive;
    std::uniform_int_distribution<int> dist(low, high);
    return dist(engine_);
}

std::string Random::NewGuid() {
    static constexpr char kHex[] = "0123456789abcdef";
    unsigned char bytes[16];
    for (int i = 0; i < 16; i += 8) {
        const uint64_t r = engine_();
        for (int j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(r >> (8 * j));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace ss
