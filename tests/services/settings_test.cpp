// Stored settings: both back ends' reads, and the SQLite file's durability and recovery.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/settings_store.h"
#include "temp_folder.h"
#include "world_fixture.h"

namespace ss {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;
using test::TempFolder;

class SettingsFileTest : public ::testing::Test {
protected:
    SettingsFileTest() : logs(log) {}
    std::unique_ptr<Settings> Open() { return OpenSqliteSettings(folder.File("settings.db"), log); }

    TempFolder folder;
    Log log;
    test::LogRecorder logs;
};

using Factory = std::function<std::unique_ptr<Settings>(const std::string& folder, const Log& log)>;

struct BackEnd {
    const char* name;
    Factory open;
};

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
    EXPECT_EQ(s->GetInt("Level", -1), -1);
    EXPECT_EQ(s->GetFloat("Level"), 2.5f);
}

INSTANTIATE_TEST_SUITE_P(
    BothBackEnds, SettingsReadTest,
    ::testing::Values(BackEnd{"memory", [](const std::string&, const Log&) -> std::unique_ptr<Settings> {
                                  return std::make_unique<MemorySettings>();
                              }},
                      BackEnd{"sqlite", [](const std::string& path, const Log& log) {
                                  return OpenSqliteSettings(path, log);
                              }}),
    [](const ::testing::TestParamInfo<BackEnd>& p) { return std::string(p.param.name); });

TEST_F(SettingsFileTest, ValuesSurviveReopeningWithTheirTypes) {
    {
        auto s = Open();
        s->SetInt("Level", 4);
        s->SetInt("Level", 5);  // the last write counts
        s->SetFloat("Money", 1234.5f);
        s->SetFloat("Tiny", 0.1f);  // a float that is not exact in binary comes back the same
        s->SetString("Tag", "new_user_tag");
        s->SetInt("Negative", -2147483647 - 1);
    }
    auto s = Open();
    EXPECT_EQ(s->GetInt("Level"), 5);
    EXPECT_EQ(s->GetFloat("Money"), 1234.5f);
    EXPECT_EQ(s->GetFloat("Tiny"), 0.1f);
    EXPECT_EQ(s->GetString("Tag"), "new_user_tag");
    EXPECT_EQ(s->GetInt("Negative"), -2147483647 - 1);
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
    auto s = Open();
    EXPECT_EQ(s->GetInt("Level"), 7);
    EXPECT_EQ(s->GetFloat("Money"), 250.0f);
}

TEST_F(SettingsFileTest, KeysAreStoredVerbatim) {
    const std::string keys[] = {
        "Money", "money", "it's", "say \"hi\"", "Robert'); DROP TABLE settings;--",
        "  spaced  ", "中文键", "%_*?", "",
    };
    {
        auto s = Open();
        int i = 0;
        for (const std::string& key : keys) s->SetInt(key, ++i);
        s->SetInt(std::string_view(), 99);  // the empty key again, from a view with no pointer
    }
    auto s = Open();
    int i = 0;
    for (const std::string& key : keys) {
        ++i;
        if (!key.empty()) {
            EXPECT_EQ(s->GetInt(key, -1), i) << "key [" << key << "]";
        }
    }
    EXPECT_EQ(s->GetInt("", -1), 99);
    EXPECT_TRUE(logs.lines().empty());
    EXPECT_FALSE(s->HasKey("Robert"));
}

TEST_F(SettingsFileTest, CorruptFileIsMovedAsideReportedAndReplaced) {
    const std::string garbage(8192, 'x');
    {
        std::ofstream out(folder.File("settings.db"), std::ios::binary);
        out << "this is not a database" << garbage;
    }
    auto s = Open();
    const auto errors = logs.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    fs::path aside;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("settings.db.corrupt-")) aside = entry.path();
    }
    ASSERT_FALSE(aside.empty()) << "the bad file was not kept";
    EXPECT_EQ(ReadAll(aside), "this is not a database" + garbage);
    EXPECT_NE(errors[0].find(folder.File("settings.db")), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(aside.string()), std::string::npos) << errors[0];

    // The game starts empty and its new progress is kept.
    EXPECT_FALSE(s->HasKey("Level"));
    s->SetInt("Level", 1);
    s.reset();
    EXPECT_EQ(Open()->GetInt("Level"), 1);
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 1u);
}

TEST_F(SettingsFileTest, UnwritablePlaceIsReportedOnceAndTheGameGoesOnInMemory) {
    // A plain file where the folder should be: no folder can be made there, even as root.
    { std::ofstream(folder.File("blocked")) << "file"; }
    auto s = OpenSqliteSettings(folder.File("blocked") + "/settings.db", log);
    s->SetInt("Level", 2);
    s->SetFloat("Money", 3.0f);
    EXPECT_EQ(s->GetInt("Level"), 2);
    EXPECT_EQ(s->GetFloat("Money"), 3.0f);
    const auto errors = logs.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("blocked"), std::string::npos) << errors[0];
    EXPECT_EQ(ReadAll(folder.File("blocked")), "file");
}

}  // namespace
}  // namespace ss
