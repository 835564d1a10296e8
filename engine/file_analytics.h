// The desktop analytics back end: events appended as JSON lines to a file in the data
// folder, kept there as an offline queue that nothing sends.
//
// Files (in the data folder):
//   analytics.json            optional settings: {"enabled": bool,
//                             "customDimensions01": ["allowed", "values"]}
//   analytics_events.jsonl    one event per line: {"time": ..., "event": ..., "value": ...}
//
// A worker thread does all file work, so no call waits on the disk. Its findings (a bad
// configuration, an unwritable folder) are handed to the main thread and logged there at
// the end of a frame (or when the back end goes).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/analytics.h"
#include "platform/log.h"

namespace ss {

class FileAnalytics final : public Analytics {
public:
    FileAnalytics(std::string dataDir, const Log& log);
    ~FileAnalytics() override;
    FileAnalytics(const FileAnalytics&) = delete;
    FileAnalytics& operator=(const FileAnalytics&) = delete;

    void Initialize() override;
    void SetCustomDimension01(std::string_view value) override;

    // Logs what the worker reported. Never waits: if the worker holds the lock, the
    // messages wait for the next frame.
    void DeliverMessages();
    // Blocks until the worker has handled every queued event (tests, shutdown).
    void WaitIdle();

    std::string eventsPath() const { return dataDir_ + "/analytics_events.jsonl"; }
    std::string configPath() const { return dataDir_ + "/analytics.json"; }

private:
    struct Job {
        enum class Kind { Initialize, Dimension01 } kind;
        std::string value;
        std::string time;
    };
    struct Config {
        bool enabled = true;
        bool restrictDimension01 = false;
        std::vector<std::string> dimension01;
    };

    void Run();
    void Handle(const Job& job);
    void LoadConfig();
    void Append(const std::string& line);
    void Report(LogLevel level, std::string line);

    const std::string dataDir_;
    const Log& log_;
    bool initialized_ = false;  // main thread only

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::vector<std::pair<LogLevel, std::string>> messages_;
    bool busy_ = false;
    bool stopping_ = false;

    // Worker only.
    Config config_;
    bool unwritableReported_ = false;

    std::thread worker_;  // last: starts once everything above exists
};

}  // namespace ss
