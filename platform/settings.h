// Stored settings: the persistent key-value store of ints, floats and texts that holds the
// player's progress.
//
//     auto& settings = world().Service<Settings>();
//     if (!settings.HasKey("Level")) settings.SetInt("Level", 0);
//     const int level = settings.GetInt("Level");
//
// Contract:
// - A read returns the stored value, or the fallback when the key is missing or holds a
//   value of another type (a float stored under a key read as an int gives the fallback).
// - A write replaces the key's value and type, and is durable when the call returns: a
//   crash or power loss right after it loses nothing written before.
// - Keys are stored verbatim (any UTF-8 text, quotes included) and compared exactly.
// - Writes that belong together (a purchase: the balance and the upgrade level) go in one
//   transaction: reads see each write at once, and the disk gets all of them when the
//   outermost transaction commits, or none of them if the process dies before that.
//   Transactions nest; only the outermost one commits.
// - No call fails toward the game: a store that cannot reach its disk reports that once in
//   the log and carries on in memory.
#pragma once

#include <string>
#include <string_view>

namespace ss {

class Settings {
public:
    virtual ~Settings() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
    virtual float GetFloat(std::string_view key, float fallback = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback = {}) const = 0;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    // Use SettingsTransaction rather than calling these in pairs by hand.
    virtual void BeginTransaction() = 0;
    virtual void CommitTransaction() = 0;
};

// One transaction for the writes made while it lives:
//
//     SettingsTransaction purchase(settings);
//     settings.SetFloat("Money", money);
//     settings.SetInt("UpgradeLevel1", level);
//     // both reach the disk together when `purchase` goes out of scope
class SettingsTransaction {
public:
    explicit SettingsTransaction(Settings& settings) : settings_(settings) {
        settings_.BeginTransaction();
    }
    ~SettingsTransaction() { settings_.CommitTransaction(); }
    SettingsTransaction(const SettingsTransaction&) = delete;
    SettingsTransaction& operator=(const SettingsTransaction&) = delete;

private:
    Settings& settings_;
};

}  // namespace ss
