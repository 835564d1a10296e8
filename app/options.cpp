// Parsing the stacksquad command line.
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "app/map_generator.h"

namespace ss::app {

namespace {

// Turns the argument list into Options, or gives a message for the first problem found.
// ParseOptions first reads each argument and checks its value, then checks the combinations, which
// have to wait because options may come in any order. The result is built in a local Options that
// reaches the caller on success alone. ParseNumber stands behind the numeric options, and
// CheckPlayOptions holds the rules for recording, replay and the bot. FindDefaultScene is separate
// and looks on disk for a scene file.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // from_chars stops at the first character it cannot use and still reports success, so "12abc"
    // would pass as 12. Requiring ptr to reach the end refuses it. A number too large for T is
    // caught by ec.
    return !text.empty() && ec == std::errc() && ptr == end;
}

// A replay brings its own seed and input; the bot's level count and report are headless.
bool CheckPlayOptions(const Options& o, std::string& error) {
    if (!o.replayPath.empty() &&
        (o.autoplay || !o.recordPath.empty() || !o.inputPath.empty() || o.frames || o.seconds)) {
        error =
            "--replay brings its own input and length: leave out --autoplay, --record, "
            "--input, --frames and --seconds";
        return false;
    }
    // --levels needs two companions and --report needs three: "--report out.csv --autoplay
    // --headless" fails for want of --levels. Beside --generate-map the report is the generator's
    // own table, so there it does not call for the bot options.
    if ((o.levels || (!o.reportPath.empty() && !o.generateMap)) &&
        !(o.autoplay && o.headless && o.levels)) {
        error = "--levels and --report need --autoplay --headless, and --report needs --levels";
        return false;
    }
    // A reload starts a new world mid-game, which no recording or replay could follow.
    if (o.watch && (!o.recordPath.empty() || !o.replayPath.empty() || o.autoplay)) {
        error =
            "--watch reloads the scene mid-game: leave it out with --record, --replay and "
            "--autoplay";
        return false;
    }
    // Each of these sets where the run stops, so one has to be chosen.
    if (o.levels && (o.frames || o.seconds)) {
        error = "give --levels or --frames/--seconds, not both";
        return false;
    }
    return true;
}

}  // namespace

// The range 1..5 is written out here and again in ParseOptions' error message, so a change to
// kHighestDifficulty has to be carried into both. The same holds for kLongestTrack and the 40 in
// that message.
const char* UsageText() {
    return "usage: stacksquad [--headless] [options]\n"
           "  --headless          run without a window at a fixed 60 Hz\n"
           "  --scene PATH        the scene file (default Assets/scene.json); templates/ and\n"
           "                      maps/ beside it are loaded too\n"
           "  --data-dir DIR      folder of the stored settings (headless default: in memory)\n"
           "  --reset-progress    delete the stored progress (asks first on a terminal)\n"
           "  --seed N            random seed\n"
           "  --frames N          frames to run (headless; default 60)\n"
           "  --seconds S         seconds to run, as whole 60 Hz frames (headless)\n"
           "  --input FILE        scripted input: one event a line, '<seconds> down|move|up <x> "
           "<y>'\n"
           "                      or '<seconds> key|keydown|keyup <name>' or '<seconds> "
           "focuslost'\n"
           "  --dump FILE|-       write the final state as JSON (headless)\n"
           "  --screenshot T PATH save a PNG of the first frame T seconds into the run\n"
           "  --record FILE       write every tick's input, the seed, scene and version to FILE\n"
           "  --replay FILE       play a recording back and check it ends in the same state\n"
           "  --autoplay          the bot plays: taps to start, steers, presses on\n"
           "  --levels N          with --autoplay --headless: play N levels, then stop\n"
           "  --report FILE       with --levels: a CSV line per level and a summary\n"
           "  --window WxH        window size (default: as last closed, first 540x960)\n"
           "  --no-vsync          do not wait for the display between frames\n"
           "  --quit-after S      close the window after S seconds of real time\n"
           "  --fps               print the frames per second when the window closes\n"
           "  --watch             reload the scene when a file under its folder is saved\n"
           "  --generate-map      write a generated map, checked by the bot, to standard output\n"
           "                      (with --seed N, --difficulty 1..5, --length BEATS); with\n"
           "                      --report [FILE] the bot's balance table over 100 seeds\n"
           "  --endless           play generated maps one after another (seeded from the date\n"
           "                      or --seed); the designed levels' progress is kept as it was\n"
           "  --help              this text\n";
}

// Expects the arguments without the program name. On false, error is set and out is untouched. A
// repeated option with a value takes the last one given. --help does not stop the parse, so
// "--help --bogus" still ends in the unknown option error.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option: with "--seed 7", i goes from 0 to 1 here and the loop carries on at 2. The value
        // itself is not looked at, which lets "-" through for --dump.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--reset-progress") {
            o.resetProgress = true;
        } else if (arg == "--scene") {
            if (!value(o.scenePath)) return false;
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (arg == "--input") {
            if (!value(o.inputPath)) return false;
        } else if (arg == "--dump") {
            if (!value(o.dumpPath)) return false;
        } else if (arg == "--record") {
            if (!value(o.recordPath)) return false;
        } else if (arg == "--replay") {
            if (!value(o.replayPath)) return false;
        } else if (arg == "--report") {
            // Without a file (as the generator's table is read) the report goes to stdout.
            const bool fileGiven = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0;
            // In "--report --seed 3" the next argument starts with "--", so it is left for the
            // following round and the path becomes "-". A single "-" does not start with "--" and
            // is taken as the value, so "--report -" means the same as a bare "--report".
            o.reportPath = fileGiven ? args[++i] : "-";
        } else if (arg == "--endless") {
            o.endless = true;
        } else if (arg == "--generate-map") {
            o.generateMap = true;
        } else if (arg == "--difficulty" || arg == "--length") {
            int number = 0;
            if (!value(v)) return false;
            const bool isDifficulty = arg == "--difficulty";
            // Both options share this check, with the tighter bound applied to the difficulty
            // alone: 6 is a valid length but is refused as a difficulty.
            if (!ParseNumber(v, number) || number < 1 ||
                (isDifficulty && number > kHighestDifficulty) || number > kLongestTrack) {
                error = arg +
                        (isDifficulty ? " expects a whole number from 1 to 5"
                                      : " expects a whole number from 1 to 40") +
                        ", got \"" + v + "\"";
                return false;
            }
            (isDifficulty ? o.difficulty : o.length) = number;
        } else if (arg == "--autoplay") {
            o.autoplay = true;
        } else if (arg == "--levels") {
            int levels = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, levels) || levels < 1) {
                error = "--levels expects a whole number from 1, got \"" + v + "\"";
                return false;
            }
            o.levels = levels;
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            if (!ParseNumber(v, o.seed)) {
                error = "--seed expects a whole number from 0, got \"" + v + "\"";
                return false;
            }
            o.seedGiven = true;
        } else if (arg == "--frames") {
            int frames = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, frames) || frames < 0) {
                error = "--frames expects a whole number from 0, got \"" + v + "\"";
                return false;
            }
            o.frames = frames;
        } else if (arg == "--seconds") {
            double seconds = 0.0;
            if (!value(v)) return false;
            // from_chars also accepts "inf" and "nan" for a double. NaN compares false with both
            // bounds, so without isfinite it would get through. At 60 frames a second the upper
            // bound of 1e7 comes to 6e8 frames, which still fits a 32-bit int.
            if (!ParseNumber(v, seconds) || !std::isfinite(seconds) || seconds < 0.0 ||
                seconds > 1e7) {
                error = "--seconds expects a number of seconds from 0, got \"" + v + "\"";
                return false;
            }
            o.seconds = seconds;
        } else if (arg == "--screenshot") {
            double at = 0.0;
            // Two values follow this option, the time and then the path. The time is checked
            // before the path is taken, so a bad time is reported even when the path is missing
            // too.
            if (!value(v)) return false;
            if (!ParseNumber(v, at) || !std::isfinite(at) || at < 0.0) {
                error = "--screenshot expects a time in seconds from 0, got \"" + v + "\"";
                return false;
            }
            if (!value(o.screenshotPath)) return false;
            o.screenshotAt = at;
        } else if (arg == "--window") {
            if (!value(v)) return false;
            const size_t x = v.find('x');
            // "540x960" splits at index 3 into "540" and "960". An empty half, as in "x960", fails
            // in ParseNumber, and so does a second x, since "960x2" is not used up to its end. The
            // size is written straight into o, which is dropped on failure.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.windowWidth) ||
                !ParseNumber(v.substr(x + 1), o.windowHeight) || o.windowWidth < 64 ||
                o.windowHeight < 64 || o.windowWidth > 8192 || o.windowHeight > 8192) {
                error = "--window expects WIDTHxHEIGHT, each from 64 to 8192, got \"" + v + "\"";
                return false;
            }
            o.windowSizeGiven = true;
        } else if (arg == "--no-vsync") {
            o.vsync = false;
        } else if (arg == "--fps") {
            o.reportFps = true;
        } else if (arg == "--watch") {
            o.watch = true;
        } else if (arg == "--quit-after") {
            double seconds = 0.0;
            if (!value(v)) return false;
            // Zero is refused here, while --seconds accepts it.
            if (!ParseNumber(v, seconds) || !std::isfinite(seconds) || seconds <= 0.0) {
                error = "--quit-after expects a number of seconds above 0, got \"" + v + "\"";
                return false;
            }
            o.quitAfter = seconds;
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    // The first combination that fails decides the message, so the order of the checks from here
    // on decides which problem the user hears about.
    if (o.frames && o.seconds) {
        error = "give --frames or --seconds, not both";
        return false;
    }
    // A window runs on the real clock until it is closed: options that only a fixed-step
    // run can honour would be dropped without a word.
    if (!o.headless && (o.frames || o.seconds || !o.inputPath.empty() || !o.dumpPath.empty())) {
        error = "--frames, --seconds, --input and --dump need --headless";
        return false;
    }
    if (o.headless && (o.quitAfter || o.reportFps || !o.vsync)) {
        error = "--quit-after, --fps and --no-vsync are for the window; leave out --headless";
        return false;
    }
    if (!CheckPlayOptions(o, error)) return false;
    // An endless run changes its scene's maps level by level: no recording replays it.
    if (o.endless && (o.generateMap || !o.replayPath.empty() || !o.recordPath.empty() || o.watch ||
                      !o.inputPath.empty() || !o.dumpPath.empty() || o.screenshotAt)) {
        error =
            "--endless plays on its own: leave out --generate-map, --replay, --record, --watch, "
            "--input, --dump and --screenshot";
        return false;
    }
    // "-" stands for standard output. "--autoplay --headless --levels 3 --report" satisfies
    // CheckPlayOptions, because "-" is a non-empty path with all its companions present, so the
    // absent file name is caught here.
    if (!o.generateMap && o.reportPath == "-") {
        error = "--report needs a file, except beside --generate-map";
        return false;
    }
    if ((o.difficulty || o.length) && !o.generateMap) {
        error = "--difficulty and --length need --generate-map";
        return false;
    }
    if (o.headless && o.watch) {
        error = "--watch is for the window; leave out --headless";
        return false;
    }
    out = std::move(o);
    return true;
}

// Prefers the scene under the working directory, then the one in the source tree if the build
// defines SS_SOURCE_DIR. When neither exists the local path is returned all the same, so a result
// is no proof that the file is there.
std::string FindDefaultScene() {
    namespace fs = std::filesystem;
    // With an error code passed in, is_regular_file reports a missing or unreadable path as false
    // instead of throwing.
    std::error_code ec;
    const fs::path local = fs::path("Assets") / "scene.json";
    if (fs::is_regular_file(local, ec)) return local.string();
#ifdef SS_SOURCE_DIR
    const fs::path source = fs::path(SS_SOURCE_DIR) / "Assets" / "scene.json";
    if (fs::is_regular_file(source, ec)) return source.string();
#endif
    return local.string();
}

}  // namespace ss::app
