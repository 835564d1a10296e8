/*
 * Captures log lines for tests and gives a bare world its graphics and UI services. A recorder
 * swaps in its own sink and keeps the old one, which gets no lines until the destructor puts it
 * back. Recorders on one log must therefore go in reverse order of creation.
 */
#include "world_fixture.h"

#include <algorithm>

#include "engine/render_install.h"

namespace ss::test {

LogRecorder::LogRecorder(Log& log) : log_(log) {
    previous_ = log_.SetSink([this](LogLevel level, std::string_view line) {
        lines_.emplace_back(level, std::string(line));
    });
}

LogRecorder::~LogRecorder() {
    log_.SetSink(std::move(previous_));
}

std::vector<std::string> LogRecorder::Lines(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& [l, text] : lines_) {
        if (l == level) out.push_back(text);
    }
    return out;
}

// Matches the whole line at that level; part of a message is not found.
bool LogRecorder::Contains(LogLevel level, std::string_view line) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const auto& entry) {
        return entry.first == level && entry.second == line;
    });
}

void InstallGraphicsAndUi(World& world) {
    InstallGraphics(world, {1080, 1920});
    InstallUi(world);
}

}  // namespace ss::test
