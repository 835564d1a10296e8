// Analytics back ends: the JSON-lines queue file, its optional configuration, and the
// in-memory recorder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/file_analytics.h"
#include "engine/recording_analytics.h"
#include "temp_folder.h"
#include "world_fixture.h"

namespace ss {
namespace {

using nlohmann::json;
using test::TempFolder;

// Runs the file back end in a temporary folder, reads its queue back as JSON, and checks the
// in-memory recorder on its own. A configuration is written before the FileAnalytics that should
// read it is built. That object lives in an inner block, so it is destroyed before the queue or
// the log is examined. ReadEvents parses line by line, and a broken line throws and fails the
// test. Expected counts include the initialize event that an enabled run writes before its values.
std::vector<json> ReadEvents(const std::string& path) {
    std::vector<json> events;
    std::istringstream lines(test::ReadAll(path));
    for (std::string line; std::getline(lines, line);) events.push_back(json::parse(line));
    return events;
}

class FileAnalyticsTest : public ::testing::Test {
protected:
    // Attaches the recorder to this fixture's log, so the checks on lines and levels see what the
    // back end reports there.
    FileAnalyticsTest() : logs(log) {}
    // The fixture names this folder but does not create it. The first test relies on the back end
    // to do so, while the tests with a configuration create it themselves.
    std::string Dir() const { return (folder.path() / "data").string(); }

    TempFolder folder;
    // Must stay declared before logs, which is constructed from it. Members are built in this
    // order and destroyed in reverse.
    Log log;
    test::LogRecorder logs;
};

TEST_F(FileAnalyticsTest, AppendsEventsAsJsonLinesWithoutAConfigFile) {
    {
        FileAnalytics analytics(Dir(), log);
        analytics.Initialize();
        analytics.Initialize();  // once only
        analytics.SetCustomDimension01("new_user_tag");
        // A raw line break in the value would split the record over two lines and ReadEvents would
        // fail to parse it. Getting the text back unchanged shows that it was escaped.
        analytics.SetCustomDimension01("with \"quotes\" and\nnewline");
    }
    const auto events = ReadEvents(Dir() + "/analytics_events.jsonl");
    // Two Initialize calls and two values give three events, because the second Initialize writes
    // nothing.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["event"], "initialize");
    EXPECT_EQ(events[1]["event"], "custom_dimension_01");
    EXPECT_EQ(events[1]["value"], "new_user_tag");
    EXPECT_EQ(events[2]["value"], "with \"quotes\" and\nnewline");
    EXPECT_TRUE(events[0]["time"].get<std::string>().ends_with("Z"));
    EXPECT_TRUE(logs.lines().empty());

    // A second run appends to the same queue.
    {
        FileAnalytics analytics(Dir(), log);
        analytics.Initialize();
    }
    // Three events from the first run and one initialize from the second.
    EXPECT_EQ(ReadEvents(Dir() + "/analytics_events.jsonl").size(), 4u);
}

TEST_F(FileAnalyticsTest, ConfigListsTheAllowedDimensionValuesAndCanDisable) {
    // The folder has to exist already here, since the configuration is put into it before the back
    // end runs.
    std::filesystem::create_directories(Dir());
    test::WriteAll(
        Dir() + "/analytics.json",
        R"({"customDimensions01": ["new_user_tag"], "gameKey": "k-123", "secretKey": "s-456"})");
    {
        FileAnalytics analytics(Dir(), log);
        analytics.Initialize();
        analytics.SetCustomDimension01("new_user_tag");
        analytics.SetCustomDimension01("someone_else");
        // Waits for the back end's work to finish before delivering its messages; the refusal of
        // the second value is expected in the log afterwards.
        analytics.WaitIdle();
        analytics.DeliverMessages();
    }
    const auto events = ReadEvents(Dir() + "/analytics_events.jsonl");
    // The initialize event and the listed value. The unlisted one is left out of the queue and
    // gives a warning instead.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["value"], "new_user_tag");
    const auto warnings = logs.Lines(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("someone_else"), std::string::npos);
    // Goes through the recorded lines whatever their level, not just the warnings.
    for (const auto& [level, line] : logs.lines()) {
        EXPECT_EQ(line.find("s-456"), std::string::npos) << "a credential reached the log";
    }

    test::WriteAll(Dir() + "/analytics.json", R"({"enabled": false})");
    {
        FileAnalytics analytics(Dir(), log);
        analytics.Initialize();
        analytics.SetCustomDimension01("new_user_tag");
    }
    // Still the two events of the run before: when disabled, the back end does not even write its
    // initialize event.
    EXPECT_EQ(ReadEvents(Dir() + "/analytics_events.jsonl").size(), 2u);
}

TEST_F(FileAnalyticsTest, MalformedConfigIsReportedByNameAndNothingOfItApplies) {
    std::filesystem::create_directories(Dir());
    // "enabled" is fine, the list is not: the whole file is refused, so events still flow.
    test::WriteAll(Dir() + "/analytics.json", R"({"enabled": false, "customDimensions01": [1]})");
    {
        FileAnalytics analytics(Dir(), log);
        analytics.Initialize();
        analytics.SetCustomDimension01("new_user_tag");
    }
    const auto errors = logs.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(Dir() + "/analytics.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("customDimensions01"), std::string::npos) << errors[0];
    // Had the disabled setting been applied, no event would have been written. Two events show
    // that the valid key was dropped along with the bad list.
    EXPECT_EQ(ReadEvents(Dir() + "/analytics_events.jsonl").size(), 2u);

    // Forgets the first error, so the count below covers the next run alone.
    logs.Clear();
    test::WriteAll(Dir() + "/analytics.json", "{\n  \"enabled\": tru\n}");
    { FileAnalytics(Dir(), log).Initialize(); }
    ASSERT_EQ(logs.Lines(LogLevel::Error).size(), 1u);
    // The broken word is a syntax error, not a wrong type as before, so the message is expected to
    // give a position in the text.
    EXPECT_NE(logs.Lines(LogLevel::Error)[0].find("at line "), std::string::npos)
        << logs.Lines(LogLevel::Error)[0];
}

TEST_F(FileAnalyticsTest, UnwritableFolderIsReportedOnce) {
    // A plain file stands where the folder should be, so no queue file can be opened beneath that
    // path.
    test::WriteAll(folder.File("blocked"), "file");
    {
        FileAnalytics analytics(folder.File("blocked"), log);
        analytics.Initialize();
        analytics.SetCustomDimension01("a");
        analytics.SetCustomDimension01("b");
    }
    // Three events were attempted, yet the failure is logged a single time.
    EXPECT_EQ(logs.Lines(LogLevel::Error).size(), 1u);
}

TEST(RecordingAnalyticsTest, KeepsEventsInOrderAndRefusesThemBeforeInitialize) {
    Log log;
    test::LogRecorder logs(log);
    RecordingAnalytics analytics(log);
    analytics.SetCustomDimension01("early");
    EXPECT_EQ(logs.Lines(LogLevel::Warning).size(), 1u);
    analytics.Initialize();
    analytics.SetCustomDimension01("new_user_tag");
    // The initialize event and the later value. The early one was refused with a warning and is
    // not replayed after Initialize.
    ASSERT_EQ(analytics.events().size(), 2u);
    EXPECT_EQ(analytics.events()[1].second, "new_user_tag");
}

}  // namespace
}  // namespace ss
