// The stacksquad command line, shared by the desktop mode and the headless runner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ss::app {

struct Options {
    bool help = false;
    bool headless = false;
    bool resetProgress = false;  // --reset-progress: delete the stored settings and stop
    std::string scenePath;       // empty: Assets/scene.json, found by FindDefaultScene
    std::string dataDir;         // empty: headless runs keep stored settings in memory only
    uint64_t seed = 0x5EED;
    bool seedGiven = false;         // --endless seeds itself from the date without --seed
    std::optional<int> frames;      // --frames N
    std::optional<double> seconds;  // --seconds S (rounded up to whole frames)
    std::string inputPath;          // --input FILE: scripted input
    std::string dumpPath;           // --dump FILE, or "-" for standard output
    // Both modes: capture the first frame at the time, in seconds the run has run (a
    // paused or frozen game clock does not hold the capture back).
    std::optional<double> screenshotAt;  // --screenshot TIME PATH
    std::string screenshotPath;
    // Both modes: replays, recordings and the autoplay bot.
    std::string recordPath;     // --record FILE: write what every tick latched
    std::string replayPath;     // --replay FILE: play a recording back
    bool autoplay = false;      // --autoplay: the bot plays
    std::optional<int> levels;  // --levels N: levels the bot plays (headless)
    std::string reportPath;     // --report FILE: the bot's per-level table as CSV (headless)
    // Window mode.
    int windowWidth = 540, windowHeight = 960;  // --window WxH (window units)
    bool windowSizeGiven = false;               // else the window opens as it was last closed
    bool vsync = true;                          // --no-vsync
    std::optional<double> quitAfter;            // --quit-after S: close after S real seconds
    bool reportFps = false;                     // --fps: print frames per second on close
    bool watch = false;  // --watch: reload the scene when a file under its folder is saved
    // The map generator (headless by nature: it plays every map before writing it).
    bool generateMap = false;       // --generate-map: write a checked map to standard output
    std::optional<int> difficulty;  // --difficulty D (1..5)
    std::optional<int> length;      // --length L: beats of the track
    bool endless = false;           // --endless: generated levels one after another
};

// False, with a message, on an unknown option, a missing or malformed value, or options
// that contradict each other.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

const char* UsageText();

// The scene to run when none is given: Assets/scene.json in the working folder, else the
// one in the source tree this program was built from.
std::string FindDefaultScene();

}  // namespace ss::app
