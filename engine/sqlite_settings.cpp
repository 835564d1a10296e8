// Stored settings in a SQLite file: one row per key, written through on every change.
//
// WAL mode with synchronous=FULL makes each single-row upsert its own durable commit, so
// a crash loses nothing that was written before it, and a write costs one WAL append and
// one fsync rather than a rewrite of the file. Inside a transaction the upserts wait for
// its COMMIT, which makes them durable together. The `value` column has no declared type, so
// SQLite keeps each value's own storage class (INTEGER, REAL or TEXT), which is the type
// the reads check.
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include <unistd.h>

#include "engine/settings_store.h"

namespace ss {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";

bool IsCorruption(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A free name beside the original, stamped with the time, so several bad files in a row
// are all kept.
std::string AsideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".corrupt-" + stamp;
    std::string candidate = base;
    std::error_code ec;
    for (int n = 2; fs::exists(candidate, ec); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

class SqliteSettings final : public MemorySettings {
public:
    SqliteSettings(std::string path, const Log& log) : path_(std::move(path)), log_(log) { Open(); }
    ~SqliteSettings() override { Close(); }

protected:
    void Store(std::string_view key, SettingValue value) override {
        Put(key, value);
        if (upsert_ == nullptr) return;
        // An empty view may carry no pointer, which SQLite would store as NULL, not "".
        sqlite3_bind_text(upsert_, 1, key.data() != nullptr ? key.data() : "",
                          static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(upsert_, 2, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            sqlite3_bind_double(upsert_, 2, static_cast<double>(*f));
        } else if (const std::string* s = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(upsert_, 2, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_null(upsert_, 2);
        }
        const int rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (rc != SQLITE_DONE) {
            ReportUnwritable(sqlite3_errmsg(db_));
            Close();
        }
    }

    // IMMEDIATE takes the write lock at once, so the commit cannot fail on a reader that
    // upgraded first; a store that cannot begin or commit goes on in memory, as a failed
    // write does (closing rolls back what the transaction wrote to the disk).
    void BeginOnDisk() override { Exec("BEGIN IMMEDIATE"); }
    void CommitOnDisk() override { Exec("COMMIT"); }

private:
    void Exec(const char* sql) {
        if (db_ == nullptr) return;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return;
        ReportUnwritable(sqlite3_errmsg(db_));
        Close();
    }

    enum class Outcome { Ok, Corrupt, Unwritable };

    void Open() {
        std::error_code ec;
        const fs::path folder = fs::path(path_).parent_path();
        if (!folder.empty() && !fs::create_directories(folder, ec) && ec) {
            ReportUnwritable("cannot create the folder " + folder.string() + ": " + ec.message());
            return;
        }
        std::string why;
        Outcome outcome = TryOpen(why);
        if (outcome == Outcome::Corrupt) {
            if (!MoveAside(why)) return;
            outcome = TryOpen(why);
        }
        if (outcome != Outcome::Ok) {
            ReportUnwritable(why);
            Close();
        }
    }

    // Reads before it writes anything: a file that turns out read-only has its values in
    // memory already, and a file of another layout is never changed.
    Outcome TryOpen(std::string& why) {
        Close();
        Clear();
        // A file that exists but cannot be read would only be opened read-only or not at
        // all; either way its contents are lost to us, so it is treated like a bad file.
        std::error_code ec;
        const fs::file_status status = fs::status(path_, ec);
        if (fs::exists(status) && ::access(path_.c_str(), R_OK) != 0) {
            why = std::strerror(errno);
            return Outcome::Corrupt;
        }
        // A folder (or a device) in the file's place would refuse every launch alike; it
        // is moved aside like a bad file, so progress is saved again.
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            why = fs::is_directory(status) ? "it is a folder" : "it is not a regular file";
            return Outcome::Corrupt;
        }
        int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
        if (rc != SQLITE_OK) return Fail(rc, why);
        sqlite3_extended_result_codes(db_, 1);
        rc = Check(why);
        if (rc != SQLITE_OK) return Fail(rc, why);
        bool hasTable = false;
        rc = CheckLayout(hasTable, why);
        if (rc != SQLITE_OK) return Fail(rc, why);
        if (hasTable) {
            rc = Load();
            if (rc != SQLITE_OK) {
                Clear();
                return Fail(rc, why);
            }
        }
        if (sqlite3_db_readonly(db_, "main") == 1) {
            why = "the file is read-only";
            return Outcome::Unwritable;
        }
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", kSchema}) {
            rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return Fail(rc, why);
        }
        rc = sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, why);
        return Outcome::Ok;
    }

    // Our file holds the one table and nothing else. Anything else was written by another
    // program (or another version of one): its rows cannot be read as settings and writing
    // ours into it would damage it, so it counts as a bad file.
    int CheckLayout(bool& hasTable, std::string& why) {
        sqlite3_stmt* stmt = nullptr;
        int rc =
            sqlite3_prepare_v2(db_, "SELECT type, name FROM sqlite_master", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        std::string foreign;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            const std::string t = type != nullptr ? type : "";
            const std::string n = name != nullptr ? name : "";
            if (t == "table" && n == "settings") {
                hasTable = true;
            } else if (foreign.empty()) {
                foreign = t + " \"" + n + "\"";
            }
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) return rc;
        if (!foreign.empty()) {
            why = "it holds a " + foreign + " that is not part of stored settings";
            return SQLITE_NOTADB;
        }
        if (hasTable && !HasOurColumns()) {
            why = "its settings table is not laid out as (key PRIMARY KEY, value)";
            return SQLITE_NOTADB;
        }
        return SQLITE_OK;
    }

    bool HasOurColumns() {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA table_info(settings)", -1, &stmt, nullptr) != SQLITE_OK)
            return false;
        std::string columns;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            columns += std::string(name != nullptr ? name : "") + ":" +
                       std::to_string(sqlite3_column_int(stmt, 5)) + ";";
        }
        sqlite3_finalize(stmt);
        return columns == "key:1;value:0;";
    }

    Outcome Fail(int rc, std::string& why) {
        if (why.empty()) why = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return IsCorruption(rc) ? Outcome::Corrupt : Outcome::Unwritable;
    }

    // Damage that a plain read of our one table would not notice still counts as damage.
    int Check(std::string& why) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (text == nullptr || std::strcmp(text, "ok") != 0) {
                why = std::string("integrity check failed: ") + (text != nullptr ? text : "");
                rc = SQLITE_CORRUPT;
            } else {
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(stmt);
        return rc;
    }

    int Load() {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (keyText == nullptr) continue;
            const std::string_view key(keyText, static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
            Put(key, ValueOf(stmt));
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // A row is kept whatever it holds; a value the game cannot read as one of its types
    // reads as the caller's fallback, and the row stays as it was until the game writes it.
    static SettingValue ValueOf(sqlite3_stmt* stmt) {
        switch (sqlite3_column_type(stmt, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
                if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                    return static_cast<int>(v);
                }
                return UnreadableValue{};
            }
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(stmt, 1);
                if (std::isfinite(v) &&
                    std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())) {
                    return static_cast<float>(v);
                }
                return UnreadableValue{};
            }
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
                return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
            }
            default:
                return UnreadableValue{};
        }
    }

    // Keeps the bad file (and its journal) under a new name for whoever wants to look.
    bool MoveAside(const std::string& why) {
        Close();
        Clear();
        const std::string aside = AsideName(path_);
        std::error_code ec;
        fs::rename(path_, aside, ec);
        if (ec) {
            ReportUnwritable("it is unreadable (" + why + ") and could not be moved aside to " +
                             aside + ": " + ec.message());
            return false;
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code ignored;
            if (fs::exists(path_ + suffix, ignored))
                fs::rename(path_ + suffix, aside + suffix, ignored);
        }
        log_.Error("Stored settings " + path_ + " could not be read (" + why + "); moved it to " +
                   aside + " and started with empty settings");
        return true;
    }

    void ReportUnwritable(const std::string& why) {
        if (reported_) return;
        reported_ = true;
        log_.Error("Stored settings cannot be saved to " + path_ + " (" + why +
                   "); settings are kept in memory for this run");
    }

    void Close() {
        if (upsert_ != nullptr) sqlite3_finalize(upsert_);
        upsert_ = nullptr;
        if (db_ != nullptr) sqlite3_close(db_);
        db_ = nullptr;
    }

    // Values read from a file that then turns out bad must not linger half-loaded.
    void Clear() { ClearValues(); }

    std::string path_;
    const Log& log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool reported_ = false;
};

}  // namespace

std::unique_ptr<Settings> OpenSqliteSettings(const std::string& path, const Log& log) {
    return std::make_unique<SqliteSettings>(path, log);
}

}  // namespace ss
