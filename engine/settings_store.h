// The stored-settings back ends: an in-memory one for tests and a SQLite file in the data
// folder for the game. Both keep every value in memory; the file back end writes each
// change through at once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/log.h"
#include "platform/settings.h"

namespace ss {

// A stored row whose value no read understands (an integer beyond 32 bits, NULL, a blob,
// a real beyond float range): the key exists and every read gives its fallback, so a
// test-and-seed read never writes over what the player's file holds.
struct UnreadableValue {};

using SettingValue = std::variant<int, float, std::string, UnreadableValue>;

// The values themselves, with the typed reads every back end shares.
class MemorySettings : public Settings {
public:
    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int fallback = 0) const override;
    float GetFloat(std::string_view key, float fallback = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const override;

    void SetInt(std::string_view key, int value) override { Store(key, value); }
    void SetFloat(std::string_view key, float value) override { Store(key, value); }
    void SetString(std::string_view key, std::string_view value) override {
        Store(key, std::string(value));
    }
    void BeginTransaction() override;
    void CommitTransaction() override;

protected:
    // The outermost transaction's edges; a back end with a disk opens and commits its own.
    virtual void BeginOnDisk() {}
    virtual void CommitOnDisk() {}
    // Keeps the value; a back end with a disk writes it through afterwards.
    virtual void Store(std::string_view key, SettingValue value);
    void Put(std::string_view key, SettingValue value);
    const SettingValue* Find(std::string_view key) const;
    void ClearValues() { values_.clear(); }

private:
    std::map<std::string, SettingValue, std::less<>> values_;
    int transactionDepth_ = 0;
};

// Opens (or creates) the settings database at `path`. Never fails: a corrupt or
// unreadable file, or one laid out by another program, is moved aside and replaced; a file
// that can be read but not written is read and then kept in memory, as is everything when
// the place is unwritable; each is logged once as an error.
std::unique_ptr<Settings> OpenSqliteSettings(const std::string& path, const Log& log);

}  // namespace ss
