// The JSON-lines analytics back end and its worker thread (see file_analytics.h).
#include "engine/file_analytics.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace ss {

namespace {

using nlohmann::json;

// Carries analytics events from the caller's thread to a worker that filters them and appends them
// to the events file. Public calls stamp the time, push a job under the mutex and wake the worker,
// which takes jobs in order and handles each with the mutex released. Initialize has to come
// first: its job loads the configuration that decides whether later events are allowed and
// written. Problems travel back as queued messages, which reach the log through DeliverMessages or
// the destructor.
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // strftime has no field for fractions of a second, so the milliseconds are taken separately
    // and padded to three digits below: 7 becomes ".007Z".
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char full[48];
    std::snprintf(full, sizeof full, "%s.%03dZ", text, static_cast<int>(millis));
    return full;
}

}  // namespace

FileAnalytics::FileAnalytics(std::string dataDir, const Log& log)
    : dataDir_(std::move(dataDir)), log_(log), worker_([this] { Run(); }) {}

FileAnalytics::~FileAnalytics() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the change cannot fall between the worker's check of its wait
        // condition and its going to sleep, which would lose the wake-up and hang the join.
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
    // After the join no other thread touches messages_, so no lock is needed. This delivers
    // whatever the last jobs reported.
    for (auto& [level, line] : messages_) log_.Write(level, line);
}

void FileAnalytics::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    {
        std::lock_guard lock(mutex_);
        // The time is taken when the event is queued, so a slow disk does not shift it.
        jobs_.push_back({Job::Kind::Initialize, {}, UtcNow()});
    }
    wake_.notify_one();
}

void FileAnalytics::SetCustomDimension01(std::string_view value) {
    if (!initialized_) {
        log_.Warning("Analytics: custom dimension 1 set before Initialize; ignored");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({Job::Kind::Dimension01, std::string(value), UtcNow()});
    }
    wake_.notify_one();
}

void FileAnalytics::DeliverMessages() {
    std::vector<std::pair<LogLevel, std::string>> ready;
    {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock() || messages_.empty()) return;
        // The swap empties the shared list quickly; the log is written after the lock is released,
        // so logging never holds up the worker.
        ready.swap(messages_);
    }
    for (auto& [level, line] : ready) log_.Write(level, line);
}

void FileAnalytics::WaitIdle() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, because Run removes a job before handling it; busy_ covers
    // that gap.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void FileAnalytics::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Events queued before shutdown are still written.
        while (!jobs_.empty()) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            // Handle must run unlocked: callers can then queue during disk work, and Report locks
            // this same mutex, which is not recursive.
            lock.unlock();
            Handle(job);
            lock.lock();
            busy_ = false;
        }
        // The lock is held and the queue is empty here, so both the waiters in WaitIdle and the
        // stop check below see a finished state.
        idle_.notify_all();
        if (stopping_) return;
    }
}

void FileAnalytics::Handle(const Job& job) {
    json event;
    event["time"] = job.time;
    if (job.kind == Job::Kind::Initialize) {
        LoadConfig();
        event["event"] = "initialize";
    } else {
        // With the restriction on, an empty list refuses every value; with it off, any value
        // passes.
        if (config_.restrictDimension01 &&
            std::find(config_.dimension01.begin(), config_.dimension01.end(), job.value) ==
                config_.dimension01.end()) {
            Report(LogLevel::Warning, "Analytics: custom dimension 1 value \"" + job.value +
                                          "\" is not listed in " + configPath() + "; ignored");
            return;
        }
        event["event"] = "custom_dimension_01";
        event["value"] = job.value;
    }
    // The dump stays on one line, as the file format needs, and invalid UTF-8 is replaced instead
    // of throwing. An exception escaping the worker thread would end the program.
    if (config_.enabled) Append(event.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The configuration is all or nothing: a file with any fault leaves the defaults.
void FileAnalytics::LoadConfig() {
    const std::string path = configPath();
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // no configuration: the defaults
    std::stringstream text;
    text << in.rdbuf();
    // Settings collect in a separate object and reach config_ only after the whole file has been
    // checked, so a fault in a late key cannot leave earlier ones applied.
    Config parsed;
    try {
        const json root = json::parse(text.str());
        if (!root.is_object()) throw std::runtime_error("expected an object at the top");
        for (const auto& [key, value] : root.items()) {
            if (key == "enabled") {
                if (!value.is_boolean())
                    throw std::runtime_error("\"enabled\": expected true or false");
                parsed.enabled = value.get<bool>();
            } else if (key == "customDimensions01") {
                if (!value.is_array())
                    throw std::runtime_error("\"customDimensions01\": expected a list of texts");
                // The key's presence alone turns the restriction on, even with an empty list.
                parsed.restrictDimension01 = true;
                for (const json& item : value) {
                    if (!item.is_string()) {
                        throw std::runtime_error(
                            "\"customDimensions01\": expected a list of texts");
                    }
                    parsed.dimension01.push_back(item.get<std::string>());
                }
            } else if (key == "gameKey" || key == "secretKey") {
                // Credentials: a settings file may carry them; never logged, never used.
            } else {
                Report(LogLevel::Warning,
                       "Analytics: " + path + ": unknown setting \"" + key + "\" ignored");
            }
        }
    } catch (const std::exception& e) {
        Report(LogLevel::Error,
               "Analytics: " + path + ": " + e.what() + "; using the default settings");
        return;
    }
    config_ = std::move(parsed);
}

void FileAnalytics::Append(const std::string& line) {
    std::error_code ec;
    // The error code is not examined, since a missing folder shows up as a failed open just below.
    // Repeating this for each event restores a folder deleted during the run.
    std::filesystem::create_directories(dataDir_, ec);
    std::ofstream out(eventsPath(), std::ios::binary | std::ios::app);
    if (out) out << line << '\n';
    // Closing flushes the buffer, so a full disk may only show now; the stream must be tested
    // after this, not before.
    out.close();
    if (out) return;
    // One report per run is enough; later events are still attempted.
    if (unwritableReported_) return;
    unwritableReported_ = true;
    Report(LogLevel::Error,
           "Analytics: cannot write " + eventsPath() + "; events of this run are not kept");
}

void FileAnalytics::Report(LogLevel level, std::string line) {
    std::lock_guard lock(mutex_);
    messages_.emplace_back(level, std::move(line));
}

}  // namespace ss
