// The game's log: information, warning and error lines, UTF-8, to a replaceable sink.
// The default sink writes "[info] ", "[warning] " or "[error] " and the line to stderr.
#pragma once

#include <functional>
#include <string_view>

namespace ss {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    Log();
    void Info(std::string_view line) const { Write(LogLevel::Info, line); }
    void Warning(std::string_view line) const { Write(LogLevel::Warning, line); }
    void Error(std::string_view line) const { Write(LogLevel::Error, line); }
    void Write(LogLevel level, std::string_view line) const { sink_(level, line); }

    // Returns the previous sink, so a test can restore it.
    Sink SetSink(Sink sink);
    static void WriteToStderr(LogLevel level, std::string_view line);

private:
    Sink sink_;
};

}  // namespace ss
