// Writing and reading recordings.
#include "app/replay_file.h"

#include <charconv>
#include <cstdio>

#include "platform/word_lines.h"

namespace ss::app {

namespace {

// Turns a Recording into plain text lines and back. RecordingText writes the format line, the
// header lines, one line for each event and a closing line with the last tick and the state hash.
// ParseRecording reads the same lines, handing those that begin with no header word to ParseEvent,
// and stops at the first mistake with its source and line number. Both directions must agree on
// the words and the number of them on a line, so a change to one needs the same change in the
// other.
constexpr std::string_view kMagic = "stacksquad-replay";
// Compared for equality when reading, so raising it turns away recordings written before. The
// message for a wrong first line spells out the 1 and has to follow.
constexpr int kFileFormat = 1;

// Shortest text that reads back as the same float.
std::string FloatText(float value) {
    // 32 characters hold the shortest form of a float in any case. to_chars ignores the locale, so
    // the decimal mark is always a point, as from_chars expects.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// These are the words ParseEvent compares with.
std::string_view KindName(ReplayEvent::Kind kind) {
    switch (kind) {
        case ReplayEvent::Kind::Down:
            return "down";
        case ReplayEvent::Kind::Move:
            return "move";
        case ReplayEvent::Kind::Up:
            return "up";
        case ReplayEvent::Kind::KeyDown:
            return "keydown";
        case ReplayEvent::Kind::KeyUp:
            return "keyup";
        case ReplayEvent::Kind::FocusLost:
            return "focuslost";
        case ReplayEvent::Kind::Screen:
            return "screen";
        case ReplayEvent::Kind::Step:
            return "step";
    }
    // Reached only by a value outside the enum; "move" fits the default branch of RecordingText,
    // which writes a position.
    return "move";
}

// True only if the whole word is a number that fits T: "12" passes, while "12x", an empty word and
// an overflow fail. After a failure out may still have changed, as "12x" stores 12 first, so
// callers must not use it. The base counts for integers only.
template <class T>
bool Number(std::string_view word, T& out, int base = 10) {
    const char* end = word.data() + word.size();
    std::from_chars_result result{};
    if constexpr (std::is_integral_v<T>) {
        result = std::from_chars(word.data(), end, out, base);
    } else {
        result = std::from_chars(word.data(), end, out);
    }
    return !word.empty() && result.ec == std::errc() && result.ptr == end;
}

// One line of the event list: "<tick> <kind> ..."; false with what was expected.
bool ParseEvent(const std::vector<std::string_view>& w, ReplayEvent& e, std::string& what) {
    // w must hold at least one word. Ticks count from 1, so 0 is refused like a word that is no
    // number.
    if (!Number(w[0], e.tick) || e.tick == 0) {
        what = "expected a tick number from 1 or a header line, got \"" + std::string(w[0]) + "\"";
        return false;
    }
    // A line with a tick alone gets an empty kind and ends in the unknown event message.
    const std::string_view kind = w.size() > 1 ? w[1] : std::string_view();
    if (kind == "down" || kind == "move" || kind == "up") {
        e.kind = kind == "down"   ? ReplayEvent::Kind::Down
                 : kind == "move" ? ReplayEvent::Kind::Move
                                  : ReplayEvent::Kind::Up;
        if (w.size() == 4 && Number(w[2], e.position.x) && Number(w[3], e.position.y)) return true;
        what = "expected: <tick> " + std::string(kind) + " <x> <y>";
        return false;
    }
    if (kind == "keydown" || kind == "keyup") {
        const auto key = w.size() == 3 ? KeyFromName(w[2]) : std::nullopt;
        if (key) {
            e.kind = kind == "keydown" ? ReplayEvent::Kind::KeyDown : ReplayEvent::Kind::KeyUp;
            e.key = *key;
            return true;
        }
        what = "expected: <tick> " + std::string(kind) + " <name>";
        return false;
    }
    if (kind == "focuslost" && w.size() == 2) {
        e.kind = ReplayEvent::Kind::FocusLost;
        return true;
    }
    if (kind == "screen") {
        int width = 0, height = 0;
        if (w.size() == 4 && Number(w[2], width) && Number(w[3], height) && width > 0 &&
            height > 0) {
            e.kind = ReplayEvent::Kind::Screen;
            // The size travels in position; RecordingText casts it back to int. Floats hold whole
            // numbers exactly up to 16777216, far beyond a screen's size.
            e.position = {static_cast<float>(width), static_cast<float>(height)};
            return true;
        }
        what = "expected: <tick> screen <width> <height>";
        return false;
    }
    if (kind == "step") {
        // The comparison also turns away "nan", which from_chars reads as a valid float. A step of
        // 0 is allowed.
        if (w.size() == 3 && Number(w[2], e.step) && e.step >= 0.0f) {
            e.kind = ReplayEvent::Kind::Step;
            return true;
        }
        what = "expected: <tick> step <seconds>";
        return false;
    }
    what = "unknown event \"" + std::string(kind) +
           "\" (down, move, up, keydown, keyup, focuslost, screen or step)";
    return false;
}

}  // namespace

const char* BuildVersion() {
#ifdef SS_BUILD_VERSION
    // The macro must expand to a string literal.
    return SS_BUILD_VERSION;
#else
    return "unversioned";
#endif
}

// The result can be passed on as the next seed: hashing "ab" at once equals hashing "a" and then
// "b" with the first result. The product wraps at 64 bits, as intended for this hash.
uint64_t Fnv1a(std::string_view bytes, uint64_t seed) {
    uint64_t hash = seed;
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be sign-extended and flip all the upper
        // bits; the cast keeps the hash equal on every platform.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string HexDigest(uint64_t value) {
    // Sixteen digits and the terminator. Leading zeros are kept, so 255 becomes 00000000000000ff.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

// The version, the scene path and the stored keys must each be a single word, because
// ParseRecording counts the words on a line.
std::string RecordingText(const Recording& r) {
    std::string text;
    // Only an estimate to save reallocations; longer text still fits.
    text.reserve(64 + r.events.size() * 24);
    text += std::string(kMagic) + " " + std::to_string(kFileFormat) + "\n";
    text += "version " + r.version + "\n";
    text += "scene " + r.scenePath + " " + HexDigest(r.sceneDigest) + "\n";
    text += "seed " + std::to_string(r.seed) + "\n";
    text +=
        "screen " + std::to_string(r.screenSize.x) + " " + std::to_string(r.screenSize.y) + "\n";
    for (const StoredValue& s : r.stored) {
        text += s.type == StoredValue::Type::Int
                    ? "stored int " + s.key + " " + std::to_string(s.intValue) + "\n"
                    : "stored float " + s.key + " " + FloatText(s.floatValue) + "\n";
    }
    for (const ReplayEvent& e : r.events) {
        text += std::to_string(e.tick) + " " + std::string(KindName(e.kind));
        switch (e.kind) {
            case ReplayEvent::Kind::KeyDown:
            case ReplayEvent::Kind::KeyUp:
                text += " " + std::string(KeyName(e.key));
                break;
            case ReplayEvent::Kind::FocusLost:
                break;
            case ReplayEvent::Kind::Screen:
                text += " " + std::to_string(static_cast<int>(e.position.x)) + " " +
                        std::to_string(static_cast<int>(e.position.y));
                break;
            case ReplayEvent::Kind::Step:
                text += " " + FloatText(e.step);
                break;
            // Down, Move and Up carry a position and nothing else.
            default:
                text += " " + FloatText(e.position.x) + " " + FloatText(e.position.y);
                break;
        }
        text += "\n";
    }
    text += "end " + std::to_string(r.endTick) + " " + HexDigest(r.endHash) + "\n";
    return text;
}

std::optional<Recording> ParseRecording(std::string_view text, std::string_view source,
                                        std::string& error) {
    Recording r;
    WordLines lines(text);
    bool sawMagic = false;
    bool ended = false;
    bool sawVersion = false;
    bool sawScene = false;
    bool sawSeed = false;
    // Captures lines by reference, so the message names the line being read when it is called. The
    // nullopt it returns becomes the empty result of ParseRecording.
    auto fail = [&](const std::string& what) {
        error = std::string(source) + ":" + std::to_string(lines.lineNumber()) + ": " + what;
        return std::nullopt;
    };
    while (lines.Next()) {
        const std::vector<std::string_view>& w = lines.words();
        // The format line must come first; nothing else is looked at before it has matched.
        if (!sawMagic) {
            int format = 0;
            if (w[0] != kMagic || w.size() != 2 || !Number(w[1], format))
                return fail("not a stacksquad recording (expected \"stacksquad-replay 1\")");
            if (format != kFileFormat)
                return fail("recording format " + std::to_string(format) + ", this build reads " +
                            std::to_string(kFileFormat));
            sawMagic = true;
            continue;
        }
        if (ended) return fail("nothing may follow the end line");
        if (w[0] == "version") {
            if (w.size() != 2) return fail("expected: version <text>");
            r.version = std::string(w[1]);
            sawVersion = true;
        } else if (w[0] == "scene") {
            // Read in base 16 without a 0x prefix, as HexDigest writes it.
            if (w.size() != 3 || !Number(w[2], r.sceneDigest, 16))
                return fail("expected: scene <path> <digest in hex>");
            r.scenePath = std::string(w[1]);
            sawScene = true;
        } else if (w[0] == "seed") {
            if (w.size() != 2 || !Number(w[1], r.seed)) return fail("expected: seed <number>");
            sawSeed = true;
        } else if (w[0] == "screen") {
            if (w.size() != 3 || !Number(w[1], r.screenSize.x) || !Number(w[2], r.screenSize.y) ||
                r.screenSize.x <= 0 || r.screenSize.y <= 0)
                return fail("expected: screen <width> <height>");
        } else if (w[0] == "stored") {
            StoredValue s;
            // The type word picks the parser, so at most one of the two can be true.
            const bool isInt = w.size() == 4 && w[1] == "int" && Number(w[3], s.intValue);
            const bool isFloat = w.size() == 4 && w[1] == "float" && Number(w[3], s.floatValue);
            if (!isInt && !isFloat) return fail("expected: stored int|float <key> <value>");
            s.type = isInt ? StoredValue::Type::Int : StoredValue::Type::Float;
            s.key = std::string(w[2]);
            r.stored.push_back(std::move(s));
        } else if (w[0] == "end") {
            if (w.size() != 3 || !Number(w[1], r.endTick) || !Number(w[2], r.endHash, 16))
                return fail("expected: end <ticks> <state hash in hex>");
            // Ticks never decrease, so the last event has the highest one and checking it covers
            // all.
            if (!r.events.empty() && r.events.back().tick > r.endTick)
                return fail("the end comes before the last event");
            ended = true;
        } else {
            ReplayEvent e;
            std::string what;
            if (!ParseEvent(w, e, what)) return fail(what);
            // Equal ticks are fine: several events may fall on the same tick and keep their order
            // in the file.
            if (!r.events.empty() && e.tick < r.events.back().tick)
                return fail("tick numbers must not decrease");
            r.events.push_back(e);
        }
    }
    // An empty text also ends up here, since the loop never ran. The screen line is not required;
    // without it screenSize keeps the value a new Recording starts with.
    if (!sawVersion || !sawScene || !sawSeed)
        return fail("the version, scene and seed lines are missing");
    // The end line is written last, so a recording that was cut short is recognised by its
    // absence.
    if (!ended) return fail("the recording has no end line (was the game closed properly?)");
    return r;
}

}  // namespace ss::app
