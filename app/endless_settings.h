// The stored settings as an endless run sees them: money, upgrades, the squad and every
// other key are the player's own, read and written through; the level number lives in
// memory only, so the designed game's stored level (and with it its map cycle) is never
// written by a generated level.
#pragma once

#include <string>
#include <string_view>

#include "level/level_manager.h"
#include "platform/settings.h"

namespace ss::app {

class EndlessSettings final : public Settings {
public:
    EndlessSettings(Settings& stored, int level) : stored_(stored), level_(level) {}

    bool HasKey(std::string_view key) const override { return IsLevel(key) || stored_.HasKey(key); }
    int GetInt(std::string_view key, int fallback = 0) const override {
        return IsLevel(key) ? level_ : stored_.GetInt(key, fallback);
    }
    float GetFloat(std::string_view key, float fallback = 0.0f) const override {
        return IsLevel(key) ? fallback : stored_.GetFloat(key, fallback);
    }
    std::string GetString(std::string_view key, std::string_view fallback = {}) const override {
        return IsLevel(key) ? std::string(fallback) : stored_.GetString(key, fallback);
    }
    void SetInt(std::string_view key, int value) override {
        if (IsLevel(key)) {
            level_ = value;
        } else {
            stored_.SetInt(key, value);
        }
    }
    // The level is an int; another type written under its key is dropped.
    void SetFloat(std::string_view key, float value) override {
        if (!IsLevel(key)) stored_.SetFloat(key, value);
    }
    void SetString(std::string_view key, std::string_view value) override {
        if (!IsLevel(key)) stored_.SetString(key, value);
    }
    // The level kept here is not part of what a transaction makes durable.
    void BeginTransaction() override { stored_.BeginTransaction(); }
    void CommitTransaction() override { stored_.CommitTransaction(); }

private:
    static bool IsLevel(std::string_view key) { return key == LevelManager::LevelKey; }

    Settings& stored_;
    int level_;
};

}  // namespace ss::app
