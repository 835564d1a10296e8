// The game's own scene run headless at 60 Hz with scripted input, for tests that play it:
// the script's times are seconds of frames run (unscaled), as in the headless runner, so
// a frozen game clock does not hold the script back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "app/headless_runner.h"
#include "engine/frame_driver.h"
#include "engine/scripted_input.h"
#include "platform/scene.h"

namespace ss::app::test {

class GameRun {
public:
    static constexpr int kHz = 60;

    // dataDir empty: the stored settings live in memory.
    explicit GameRun(std::string_view script, const std::string& dataDir = "") {
        Options options;
        options.headless = true;
        options.scenePath = std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
        RuntimeOptions runtime;
        runtime.dataDir = dataDir;
        runtime.inMemorySettings = dataDir.empty();
        std::string error;
        world = LoadSceneWorld(options, runtime, error);
        EXPECT_NE(world, nullptr) << error;
        auto parsed = ScriptedInput::Parse(script, "script", error);
        EXPECT_TRUE(parsed.has_value()) << error;
        if (parsed) script_ = std::move(*parsed);
    }

    bool ok() const { return world != nullptr; }
    int frames() const { return frames_; }
    // Runs frames until `seconds` of frames have run.
    void RunTo(double seconds) {
        while (frames_ < static_cast<int>(seconds * kHz + 0.5)) Frame();
    }
    void Frame() {
        ++frames_;
        script_.Feed(world->input(), static_cast<double>(frames_) / kHz);
        FrameDriver::Tick(*world, 1.0f / static_cast<float>(kHz));
    }

    GameObject& Object(const char* path) const {
        GameObject* found = world->FindByPath(path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    template <class T>
    T& Component(const char* path) const {
        T* found = Object(path).GetComponent<T>();
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    bool Shown(const char* path) const { return Object(path).activeInHierarchy(); }

    std::unique_ptr<World> world;

private:
    ScriptedInput script_;
    int frames_ = 0;
};

// A script time for frame n: a hair before n/60, so the event lands in frame n itself.
inline std::string FrameTime(int frame) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(frame) / GameRun::kHz - 5e-7);
    return text;
}

}  // namespace ss::app::test
