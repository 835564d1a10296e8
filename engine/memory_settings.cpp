// Stored settings kept in memory: the typed reads with their fallbacks.
#include "engine/settings_store.h"

namespace ss {

// Answers typed reads from a map and returns the caller's fallback when a key is missing or holds
// another type. Transactions nest by a depth count, so only the outermost begin and commit reach
// the disk hooks.
const SettingValue* MemorySettings::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool MemorySettings::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

int MemorySettings::GetInt(std::string_view key, int fallback) const {
    const SettingValue* v = Find(key);
    // No conversion takes place: a stored float 2.0 read as an int gives the fallback.
    const int* i = v != nullptr ? std::get_if<int>(v) : nullptr;
    return i != nullptr ? *i : fallback;
}

float MemorySettings::GetFloat(std::string_view key, float fallback) const {
    const SettingValue* v = Find(key);
    const float* f = v != nullptr ? std::get_if<float>(v) : nullptr;
    return f != nullptr ? *f : fallback;
}

std::string MemorySettings::GetString(std::string_view key, std::string_view fallback) const {
    const SettingValue* v = Find(key);
    const std::string* s = v != nullptr ? std::get_if<std::string>(v) : nullptr;
    return s != nullptr ? *s : std::string(fallback);
}

void MemorySettings::BeginTransaction() {
    // Two nested pairs take the depth through 1, 2, 1, 0, and the inner pair calls no hook.
    if (transactionDepth_++ == 0) BeginOnDisk();
}

void MemorySettings::CommitTransaction() {
    // A commit without its begin is a caller's slip; it must not end someone else's.
    if (transactionDepth_ == 0) return;
    if (--transactionDepth_ == 0) CommitOnDisk();
}

void MemorySettings::Store(std::string_view key, SettingValue value) {
    Put(key, std::move(value));
}

void MemorySettings::Put(std::string_view key, SettingValue value) {
    // A std::string key is built only for a new entry. Overwriting may also change the stored
    // type.
    auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
}

}  // namespace ss
