// The game's own scene run headless at 60 Hz with scripted input, for tests that play it:
// the script's times are seconds of frames run (unscaled), as in the headless runner, so
// a frozen game clock does not hold the script back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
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

// A shown map's input script from level_scripts/ (map1_win.txt wins Map1 from the default
// squad), every time in it moved on by `delay` seconds: a run started or paused later plays
// the same drags at the same places on the track. Without its start tap (the first press and
// release) for a test that starts the run its own way.
inline std::string LevelScript(const std::string& name, double delay = 0.0,
                               bool withStartTap = true) {
    const std::string path = std::string(SS_SOURCE_DIR) + "/tests/app/level_scripts/" + name;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream out;
    std::string line;
    bool tapPassed = withStartTap;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        double time = 0.0;
        if (line.empty() || line[0] == '#' || !(words >> time)) {
            out << line << "\n";
            continue;
        }
        std::string rest;
        std::getline(words, rest);
        if (!tapPassed) {
            tapPassed = rest.rfind(" up ", 0) == 0;
            continue;
        }
        char moved[32];
        std::snprintf(moved, sizeof moved, "%.4f", time + delay);
        out << moved << rest << "\n";
    }
    return out.str();
}

}  // namespace ss::app::test
