// Shared test fixtures: a world that runs frames, and a log recorder.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame_driver.h"
#include "platform/world.h"

namespace ss::test {

// Records every log line; restores the previous sink when it goes.
class LogRecorder {
public:
    explicit LogRecorder(Log& log);
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const std::vector<std::pair<LogLevel, std::string>>& lines() const { return lines_; }
    // Lines of one level only, in order.
    std::vector<std::string> Lines(LogLevel level) const;
    bool Contains(LogLevel level, std::string_view line) const;
    void Clear() { lines_.clear(); }

private:
    Log& log_;
    Log::Sink previous_;
    std::vector<std::pair<LogLevel, std::string>> lines_;
};

// The graphics service (a 1080 x 1920 screen) and the UI service, for a bare world whose
// components draw, lay out or load materials.
void InstallGraphicsAndUi(World& world);

// A world stepped at a fixed rate, with its log recorded.
class WorldFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    WorldFixture() : logs(world.log()) {}

    void Step(int frames = 1, float delta = kFrame) {
        for (int i = 0; i < frames; ++i) FrameDriver::Tick(world, delta);
    }
    // Steps until the game clock has advanced by at least the given seconds.
    void StepSeconds(double seconds, float delta = kFrame) {
        const double end = world.time().time() + seconds - 1e-9;
        while (world.time().time() < end) FrameDriver::Tick(world, delta);
    }

    World world;
    LogRecorder logs;
};

}  // namespace ss::test
