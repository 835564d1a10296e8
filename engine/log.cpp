// The log's default sink and level names.
#include <cstdio>

#include "platform/log.h"

namespace ss {

// Gives a log a callable sink from construction on, stderr unless SetSink replaces it, and
// supplies the lowercase level names that prefix stderr lines.
std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

Log::Log() : sink_(&Log::WriteToStderr) {}

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(sink_);
    // An empty sink restores the stderr one.
    sink_ = sink ? std::move(sink) : Sink(&Log::WriteToStderr);
    return previous;
}

void Log::WriteToStderr(LogLevel level, std::string_view line) {
    const std::string_view name = LogLevelName(level);
    // A string_view need not end in a zero, so each precision bounds the read.
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(line.size()), line.data());
}

}  // namespace ss
