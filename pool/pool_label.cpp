// Hashing of pool labels.
#include "pool/pool_label.h"

#include <functional>
#include <string_view>

namespace ss {

namespace {

// An absent text hashes apart from the empty text, though nothing requires it.
size_t HashText(const std::optional<std::string>& text) {
    return text ? std::hash<std::string_view>{}(*text) : size_t{0x9E3779B97F4A7C15ull};
}

size_t Combine(size_t seed, size_t value) {
    return seed ^ (value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

size_t LabelHash::operator()(const Label& label) const noexcept {
    size_t seed = HashText(label.Name);
    seed = Combine(seed, HashText(label.Path));
    return Combine(seed, std::hash<int>{}(label.Id));
}

}  // namespace ss
