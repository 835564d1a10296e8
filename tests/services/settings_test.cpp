// Stored settings: both back ends' reads, and the SQLite file's durability and recovery.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/settings_store.h"
#include "temp_folder.h"
#include "world_fixture.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;
using test::TempFolder;

// Runs SQL on the file behind the store's back, as another program or an older build would.
void RunSql(const std::string& path, const std::string& sql) {
    // An ASSERT in a void helper returns from the helper alone, so the calling test goes on after
    // a failure here.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "") << " in " << sql;
    // SQLite allocates the message, so it is released with sqlite3_free, which accepts null when
    // there was no error.
    sqlite3_free(message);
    sqlite3_close(db);
}

// "integer 1099511627776", "null ", "blob x'00ff'": the stored type and value of one row.
std::string RawRow(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    // Stays "missing" when the key has no row, and also when the query cannot be prepared, for
    // instance because there is no settings table.
    std::string out = "missing";
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return "cannot open";
    sqlite3_stmt* stmt = nullptr;
    const std::string sql =
        "SELECT typeof(value), quote(value) FROM settings WHERE key = '" + key + "'";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        // quote() turns a stored NULL into the text NULL, so neither column pointer is null for a
        // row and the result is "null NULL".
        out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + " " +
              reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    }
    // The statement must be finalized before the close, because sqlite3_close refuses a connection
    // that still has one. Finalizing null does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Gives a test a folder of its own and a log whose lines it can count. The test body opens the
// store, often more than once, to see what a later start of the game would find.
class SettingsFileTest : public ::testing::Test {
protected:
    SettingsFileTest() : logs(log) {}
    // Each call opens the same file anew, so two results held at once are two separate
    // connections.
    std::unique_ptr<Settings> Open() { return OpenSqliteSettings(folder.File("settings.db"), log); }

    TempFolder folder;
    // Must be declared before logs, which is built from it; members are initialised in the order
    // of declaration.
    Log log;
    test::LogRecorder logs;
};

using Factory = std::function<std::unique_ptr<Settings>(const std::string& folder, const Log& log)>;

struct BackEnd {
    const char* name;
    // Receives the path of the settings file, not of its folder. The memory back end ignores both
    // arguments.
    Factory open;
};

// Runs the same reads on both back ends, so that the memory one can stand in for the file without
// the game noticing a difference.
class SettingsReadTest : public ::testing::TestWithParam<BackEnd> {
protected:
    std::unique_ptr<Settings> Open() { return GetParam().open(folder.File("settings.db"), log); }
    TempFolder folder;
    Log log;
};

TEST_P(SettingsReadTest, ReadsGiveTheStoredValueOrTheFallbackWhenMissingOrOfAnotherType) {
    auto s = Open();
    EXPECT_FALSE(s->HasKey("Level"));
    EXPECT_EQ(s->GetInt("Level"), 0);
    EXPECT_EQ(s->GetInt("Level", 7), 7);
    // 1.5 and 12.25 have exact binary forms, so plain equality is enough here.
    EXPECT_EQ(s->GetFloat("Money", 1.5f), 1.5f);
    EXPECT_EQ(s->GetString("Name", "none"), "none");

    s->SetInt("Level", 3);
    s->SetFloat("Money", 12.25f);
    s->SetString("Name", "squad");
    EXPECT_TRUE(s->HasKey("Level"));
    EXPECT_EQ(s->GetInt("Level", 7), 3);
    EXPECT_EQ(s->GetFloat("Money"), 12.25f);
    EXPECT_EQ(s->GetString("Name"), "squad");

    // Another type under the key: the fallback, never a conversion.
    EXPECT_EQ(s->GetInt("Money", -1), -1);
    EXPECT_EQ(s->GetFloat("Level", -1.0f), -1.0f);
    EXPECT_EQ(s->GetString("Level", "x"), "x");
    EXPECT_EQ(s->GetInt("Name", -1), -1);

    // A write replaces the type as well as the value.
    s->SetFloat("Level", 2.5f);
    // Level held the integer 3 until the float write; had the old value stayed beside the new one,
    // this would read 3 and not the fallback.
    EXPECT_EQ(s->GetInt("Level", -1), -1);
    EXPECT_EQ(s->GetFloat("Level"), 2.5f);
}

// The last argument names the test instances. GoogleTest accepts letters, digits and underscores
// there, so a back end's name must have no spaces.
INSTANTIATE_TEST_SUITE_P(
    BothBackEnds, SettingsReadTest,
    ::testing::Values(BackEnd{"memory",
                              [](const std::string&, const Log&) -> std::unique_ptr<Settings> {
                                  return std::make_unique<MemorySettings>();
                              }},
                      BackEnd{"sqlite",
                              [](const std::string& path, const Log& log) {
                                  return OpenSqliteSettings(path, log);
                              }}),
    [](const ::testing::TestParamInfo<BackEnd>& p) { return std::string(p.param.name); });

TEST_F(SettingsFileTest, ValuesSurviveReopeningWithTheirTypes) {
    {
        // The inner scope closes this store, so the reads further down come from the file and not
        // from anything it still held.
        auto s = Open();
        s->SetInt("Level", 4);
        s->SetInt("Level", 5);  // the last write counts
        s->SetFloat("Money", 1234.5f);
        s->SetFloat("Tiny", 0.1f);  // a float that is not exact in binary comes back the same
        s->SetString("Tag", "new_user_tag");
        // The lowest int is written as a subtraction because 2147483648 does not fit in an int, so
        // negating it would not give an int constant.
        s->SetInt("Negative", -2147483647 - 1);
    }
    auto s = Open();
    EXPECT_EQ(s->GetInt("Level"), 5);
    EXPECT_EQ(s->GetFloat("Money"), 1234.5f);
    EXPECT_EQ(s->GetFloat("Tiny"), 0.1f);
    EXPECT_EQ(s->GetString("Tag"), "new_user_tag");
    EXPECT_EQ(s->GetInt("Negative"), -2147483647 - 1);
    // The type came back too: a float row still gives an integer read its fallback.
    EXPECT_EQ(s->GetInt("Money", -1), -1);
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(SettingsFileTest, EachWriteIsOnDiskBeforeTheStoreIsClosed) {
    auto s = Open();
    s->SetFloat("Money", 50.0f);
    // A second connection sees the committed write while the first is still open, as a
    // relaunch after a crash would.
    auto other = Open();
    EXPECT_EQ(other->GetFloat("Money"), 50.0f);
}

TEST_F(SettingsFileTest, AProcessThatDiesRightAfterAWriteLosesNothing) {
    // The child writes and dies at once: no destructor, no close, no checkpoint.
    EXPECT_EXIT(
        {
            auto s = Open();
            s->SetInt("Level", 7);
            s->SetFloat("Money", 250.0f);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    // The writes were made in a child process, so the parent can know these values from the file
    // alone. Exit code 3 shows that the child got past both writes.
    auto s = Open();
    EXPECT_EQ(s->GetInt("Level"), 7);
    EXPECT_EQ(s->GetFloat("Money"), 250.0f);
}

// Follows Money from 500 to 200 inside two nested transactions. The store's own reads see 200 at
// once, while RawRow, on a connection of its own, sees 500 until the outer scope ends.
TEST_F(SettingsFileTest, ATransactionsWritesReachTheDiskTogetherAtItsOutermostCommit) {
    const std::string path = folder.File("settings.db");
    auto s = Open();
    s->SetFloat("Money", 500.0f);
    {
        SettingsTransaction purchase(*s);
        s->SetFloat("Money", 200.0f);
        {
            // The end of this inner scope must not commit: the outer purchase is still open, and
            // its two writes belong together.
            SettingsTransaction inner(*s);
            s->SetInt("UpgradeLevel1", 2);
        }
        EXPECT_EQ(s->GetFloat("Money"), 200.0f) << "reads see a transaction's writes at once";
        EXPECT_EQ(s->GetInt("UpgradeLevel1"), 2);
        // Another reader of the file, as a relaunch after a crash here would be, sees the
        // state before the purchase: the inner commit committed nothing.
        EXPECT_EQ(RawRow(path, "Money"), "real 500.0");
        EXPECT_EQ(RawRow(path, "UpgradeLevel1"), "missing");
    }
    // The outer scope has ended, so both writes are in the file now.
    EXPECT_EQ(RawRow(path, "Money"), "real 200.0");
    EXPECT_EQ(RawRow(path, "UpgradeLevel1"), "integer 2");
    s->SetInt("Level", 1);  // writes after it commit on their own again
    EXPECT_EQ(RawRow(path, "Level"), "integer 1");
    EXPECT_TRUE(logs.lines().empty());
}

// Keys with quotes, SQL text, wildcards, outer spaces and non-ASCII letters must each reach their
// own row. A key pasted into a statement, trimmed, or compared without regard to case would mix up
// or lose values.
TEST_F(SettingsFileTest, KeysAreStoredVerbatim) {
    const std::string keys[] = {
        "Money",      "money",  "it's", "say \"hi\"", "Robert'); DROP TABLE settings;--",
        "  spaced  ", "中文键", "%_*?", "",
    };
    {
        auto s = Open();
        int i = 0;
        // The numbers run up from 1, so Money gets 1 and money gets 2; a mix-up of the two would
        // show in the reads.
        for (const std::string& key : keys) s->SetInt(key, ++i);
        s->SetInt(std::string_view(), 99);  // the empty key again, from a view with no pointer
    }
    auto s = Open();
    int i = 0;
    for (const std::string& key : keys) {
        ++i;
        // The empty key was written once more after the loop, so its number from the list no
        // longer holds; it is checked on its own below.
        if (!key.empty()) {
            EXPECT_EQ(s->GetInt(key, -1), i) << "key [" << key << "]";
        }
    }
    EXPECT_EQ(s->GetInt("", -1), 99);
    EXPECT_TRUE(logs.lines().empty());
    // The key that starts with this word was stored whole, not cut at its quote.
    EXPECT_FALSE(s->HasKey("Robert"));
}

TEST_F(SettingsFileTest, CorruptFileIsMovedAsideReportedAndReplaced) {
    const std::string garbage(8192, 'x');
    {
        // The stream's scope ends before the store opens, so that the whole text has been written
        // out by then.
        std::ofstream out(folder.File("settings.db"), std::ios::binary);
        out << "this is not a database" << garbage;
    }
    auto s = Open();
    const auto errors = logs.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The name after the prefix is not known beforehand, so the moved file is found by looking
    // through the folder.
    fs::path aside;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("settings.db.corrupt-")) aside = entry.path();
    }
    ASSERT_FALSE(aside.empty()) << "the bad file was not kept";
    // Compared byte for byte: the file is moved as it was, not repaired or rewritten.
    EXPECT_EQ(ReadAll(aside), "this is not a database" + garbage);
    EXPECT_NE(errors[0].find(folder.File("settings.db")), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(aside.string()), std::string::npos) << errors[0];

    // The game starts empty and its new progress is kept.
    EXPECT_FALSE(s->HasKey("Level"));
    s->SetInt("Level", 1);
    // Closed first, so that the next line reads what the replacement file holds.
    s.reset();
    EXPECT_EQ(Open()->GetInt("Level"), 1);
    // Still the one error from the first opening: the replacement file opens without complaint.
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 1u);
}

// A settings file with many rows, so that it spans several pages and a cut loses some.
void WriteProgressFile(const std::string& path, const Log& log) {
    auto s = OpenSqliteSettings(path, log);
    s->SetInt("Level", 9);
    // 400 values of 64 characters make 25,600 bytes before keys and overhead, so cutting the file
    // in half must lose rows.
    for (int i = 0; i < 400; ++i) s->SetString("note" + std::to_string(i), std::string(64, 'n'));
    s.reset();
    // Moves whatever is still in the write-ahead log into the main file and empties the log.
    // Otherwise the damage done next could miss data that the log would bring back.
    RunSql(path, "PRAGMA wal_checkpoint(TRUNCATE)");
}

// One way a settings file can be spoiled. make leaves the damaged thing at the path, and keptAside
// tells the test which outcome to expect.
struct DamagedFile {
    const char* name;
    std::function<void(const std::string& path, const Log& log)> make;
    bool keptAside;  // there was something to keep, so it is moved aside
};

// The empty file is the one case without an error: SQLite takes a file of no bytes as a new
// database, and there is nothing in it to keep. A folder at the path is moved aside just as a
// damaged file is.
const DamagedFile kDamagedFiles[] = {
    {"zeroBytes", [](const std::string& path, const Log&) { test::WriteAll(path, ""); }, false},
    {"truncatedToHalf",
     [](const std::string& path, const Log& log) {
         WriteProgressFile(path, log);
         fs::resize_file(path, fs::file_size(path) / 2);
     },
     true},
    {"truncatedInsideTheHeader",
     [](const std::string& path, const Log& log) {
         WriteProgressFile(path, log);
         // An SQLite header is 100 bytes long, so 60 bytes cannot hold a whole one.
         fs::resize_file(path, 60);
     },
     true},
    {"pageDamaged",
     [](const std::string& path, const Log& log) {
         WriteProgressFile(path, log);
         std::string bytes = ReadAll(path);
         // Overwrites bytes 4104 to 4495 and leaves the length alone, so the size of the file
         // gives no hint of the damage. The second bound stops the loop at the end of a shorter
         // file.
         for (size_t i = 4096 + 8; i < 4096 + 400 && i < bytes.size(); ++i) bytes[i] = '\x5a';
         test::WriteAll(path, bytes);
     },
     true},
    {"foreignJson",
     [](const std::string& path, const Log&) { test::WriteAll(path, "{\"Level\": 3}\n"); }, true},
    {"folder",
     [](const std::string& path, const Log&) {
         fs::create_directories(path);
         test::WriteAll(path + "/inside.txt", "kept");
     },
     true},
};

class DamagedSettingsFileTest : public SettingsFileTest,
                                public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedSettingsFileTest, IsKeptAsideAndTheGameStartsAndSavesAgain) {
    const std::string path = folder.File("settings.db");
    {
        // Making the file opens a store too; a log of its own keeps those lines out of the error
        // count below.
        Log quiet;
        GetParam().make(path, quiet);
    }
    auto s = Open();
    EXPECT_FALSE(s->HasKey("Level")) << "nothing half-read from the damaged file";
    s->SetInt("Level", 1);
    s.reset();
    // Taken after the write and the close, so the single error has to cover the opening and the
    // saving together.
    const auto errors = logs.Lines(LogLevel::Error);
    std::vector<fs::path> asides;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        // Files that SQLite keeps beside a database may be moved along with it; they are left out
        // so that one damaged file counts once.
        if (name.starts_with("settings.db.corrupt-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm"))
            asides.push_back(entry.path());
    }
    if (GetParam().keptAside) {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("moved it to " + path + ".corrupt-"), std::string::npos)
            << errors[0];
        EXPECT_EQ(asides.size(), 1u);
    } else {
        // The streamed text is evaluated only if the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(asides.empty());
    }
    // Drops the expected error, so that the check at the end sees the second opening alone.
    logs.Clear();
    EXPECT_EQ(Open()->GetInt("Level", -1), 1) << "progress is saved again";
    EXPECT_TRUE(logs.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSettingsFileTest, ::testing::ValuesIn(kDamagedFiles),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsFileTest, UnwritablePlaceIsReportedOnceAndTheGameGoesOnInMemory) {
    // A plain file where the folder should be: no folder can be made there, even as root.
    { std::ofstream(folder.File("blocked")) << "file"; }
    // The path runs through a plain file, so neither the folder nor the database can be created.
    auto s = OpenSqliteSettings(folder.File("blocked") + "/settings.db", log);
    s->SetInt("Level", 2);
    s->SetFloat("Money", 3.0f);
    EXPECT_EQ(s->GetInt("Level"), 2);
    EXPECT_EQ(s->GetFloat("Money"), 3.0f);
    const auto errors = logs.Lines(LogLevel::Error);
    // One line for the whole session, although two writes followed the failed opening.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("blocked"), std::string::npos) << errors[0];
    // The file in the way is not moved aside or replaced; it is not the settings file itself.
    EXPECT_EQ(ReadAll(folder.File("blocked")), "file");
}

struct UnreadableRow {
    const char* sql;     // the stored value
    const char* stored;  // RawRow of it
    bool asFloat;        // the game reads the key as a float
};

// The first two lie outside a 32-bit int, NULL and the blob are not numbers, and 1e300 is above
// the largest float, about 3.4e38. RawRow spells them SQLite's way, so x'00ff' comes back as
// X'00FF'.
const UnreadableRow kUnreadableRows[] = {
    {"1099511627776", "integer 1099511627776", false},  // 2^40
    {"-1099511627776", "integer -1099511627776", false},
    {"NULL", "null NULL", false},
    {"x'00ff'", "blob X'00FF'", false},
    {"1e300", "real 1.0e+300", true},  // beyond float range
};

TEST_F(SettingsFileTest, AValueNoReadUnderstandsReadsAsTheFallbackAndKeepsItsRow) {
    const std::string path = folder.File("settings.db");
    // Opened and closed just to create the table that the INSERT statements need.
    Open().reset();  // our file, with our table
    for (const UnreadableRow& row : kUnreadableRows) {
        SCOPED_TRACE(row.sql);
        // OR REPLACE, because the row from the turn before is still there under the same key.
        RunSql(path,
               std::string("INSERT OR REPLACE INTO settings VALUES ('Level', ") + row.sql + ")");
        // Makes sure the odd value is really in the file before the store's reading of it is
        // judged.
        ASSERT_EQ(RawRow(path, "Level"), row.stored);
        {
            // Closed before the row is looked at again, so a write made on closing would be
            // noticed as well.
            auto s = Open();
            EXPECT_TRUE(s->HasKey("Level")) << "the row is there, whatever it holds";
            if (row.asFloat) {
                EXPECT_EQ(s->GetFloat("Level", 7.0f), 7.0f);
            } else {
                EXPECT_EQ(s->GetInt("Level", 7), 7);
            }
        }
        EXPECT_EQ(RawRow(path, "Level"), row.stored)
            << "a read never writes over the player's value";
    }
    EXPECT_TRUE(logs.lines().empty());
}

// The other side of the rule above: reading leaves the odd value alone, but a write by the game
// takes its place, type and all.
TEST_F(SettingsFileTest, AGameWriteReplacesAValueNoReadUnderstands) {
    const std::string path = folder.File("settings.db");
    Open().reset();
    RunSql(path, "INSERT INTO settings VALUES ('Level', 1099511627776)");
    // The store is a temporary that closes at the end of the statement, so the two checks below
    // read the file afresh.
    Open()->SetInt("Level", 4);
    EXPECT_EQ(RawRow(path, "Level"), "integer 4");
    EXPECT_EQ(Open()->GetInt("Level"), 4);
}

struct ReadOnlyCase {
    const char* name;
    const char* journal;  // the file's journal mode when it was made read-only
    // 0777 lets an ordinary user create files beside the database; 0555 lets them enter and list
    // the folder but create nothing there.
    mode_t folderMode;
};

class ReadOnlySettingsTest : public SettingsFileTest,
                             public ::testing::WithParamInterface<ReadOnlyCase> {};

// The store must read what a read-only file holds, take later writes in memory and log a single
// error. The child prints its reads on one line, which the expected pattern matches: Level is 2
// from the file, then 5 after its own write.
TEST_P(ReadOnlySettingsTest, AReadOnlyFileIsReadAndKeptInMemoryWithOneLine) {
    const std::string path = folder.File("settings.db");
    {
        auto s = Open();
        s->SetInt("Level", 2);
        s->SetInt("SoliderCount", 3);
        s->SetInt("FirstInitGAPrefKey", 1);
    }
    // Set while the file can still be written, since changing the mode alters the file.
    RunSql(path, std::string("PRAGMA journal_mode=") + GetParam().journal);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Comes last, after everything that had to write in the folder. Exit code 9 in the child means
    // it could not give up root, and that fails the test instead of letting it pass without the
    // permissions being tried.
    ASSERT_EQ(::chmod(folder.path().c_str(), GetParam().folderMode), 0);
    // The permission bits bind everyone but root, so the store is opened by an ordinary
    // user; the child reports what it read on its standard error.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(9);
            auto s = Open();
            const int level = s->GetInt("Level", -1);
            const int count = s->GetInt("SoliderCount", -1);
            const int mark = s->GetInt("FirstInitGAPrefKey", -1);
            s->SetInt("Level", 5);
            const auto errors = logs.Lines(LogLevel::Error);
            std::fprintf(stderr, "Level=%d SoliderCount=%d mark=%d then=%d errors=%zu [%s]\n",
                         level, count, mark, s->GetInt("Level", -1), errors.size(),
                         errors.empty() ? "" : errors[0].c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Level=2 SoliderCount=3 mark=1 then=5 errors=1 \\[Stored settings cannot be saved to "
        ".*settings.db "
        "\\(.*\\); settings are kept in memory");
    ::chmod(folder.path().c_str(), 0755);
    // The child read back 5 after its write, but that 5 stayed in its memory; the file still holds
    // 2.
    EXPECT_EQ(RawRow(path, "Level"), "integer 2") << "the read-only file is left as it was";
}

// Both journal modes are tried in an open folder, and the rollback mode also in one where no
// journal file can be created.
INSTANTIATE_TEST_SUITE_P(Files, ReadOnlySettingsTest,
                         ::testing::Values(ReadOnlyCase{"wal", "WAL", 0777},
                                           ReadOnlyCase{"rollback", "DELETE", 0777},
                                           ReadOnlyCase{"rollbackInAClosedFolder", "DELETE", 0555}),
                         [](const auto& p) { return std::string(p.param.name); });

struct ForeignLayout {
    const char* name;
    const char* sql;
};

// Databases that SQLite opens without trouble but whose tables are not the expected ones. In the
// last, a single extra table beside settings is enough for the file to count as foreign.
const ForeignLayout kForeignLayouts[] = {
    {"other columns",
     "CREATE TABLE settings (name TEXT, data TEXT); INSERT INTO settings VALUES ('Level', '9')"},
    {"no key", "CREATE TABLE settings (key TEXT, value); INSERT INTO settings VALUES ('Level', 9)"},
    {"another program's table", "CREATE TABLE players (id INTEGER PRIMARY KEY, score INTEGER)"},
    {"ours and more",
     "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; CREATE TABLE "
     "extra (x)"},
};

TEST_F(SettingsFileTest, AFileOfAnotherLayoutIsMovedAsideLikeACorruptOne) {
    for (const ForeignLayout& layout : kForeignLayouts) {
        SCOPED_TRACE(layout.name);
        // A new folder for each layout, so that a file moved aside in one turn is not counted in
        // the next.
        TempFolder place;
        const std::string path = place.File("settings.db");
        RunSql(path, layout.sql);
        // Taken before the store touches the file, to be compared with the moved one further down.
        const std::string before = ReadAll(path);
        logs.Clear();
        {
            auto s = OpenSqliteSettings(path, log);
            // Two of the layouts hold a 9 for Level; it must not be taken over from a file that is
            // about to be moved.
            EXPECT_FALSE(s->HasKey("Level"));
            s->SetInt("Level", 1);
        }
        const auto errors = logs.Lines(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("moved it to " + path + ".corrupt-"), std::string::npos)
            << errors[0];
        int asides = 0;
        for (const auto& entry : fs::directory_iterator(place.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("settings.db.corrupt-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm")) {
                ++asides;
                // The write of Level above must have gone to the new file, not to the one set
                // aside.
                EXPECT_EQ(ReadAll(entry.path()), before) << "the other file is kept as it was";
            }
        }
        EXPECT_EQ(asides, 1);
        // Progress is saved again, in a fresh file.
        logs.Clear();
        EXPECT_EQ(OpenSqliteSettings(path, log)->GetInt("Level", -1), 1);
        EXPECT_TRUE(logs.lines().empty());
    }
}

}  // namespace
}  // namespace ss
