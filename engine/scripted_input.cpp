// Parsing and replay of scripted input.
#include "engine/scripted_input.h"

#include <charconv>

#include "platform/word_lines.h"

namespace ss {

namespace {

// Turns a text script into a list of timed events and replays it into Input as the clock moves on.
// Parse stops at the first bad line and reports its source and number. The order of times it
// enforces lets Feed walk the list with a single cursor, next_, and stop at the first event that
// is not yet due.
bool ParseNumber(std::string_view token, double& out) {
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, out);
    // from_chars stops at the first character it cannot use, so the end check is what rejects a
    // token such as "0.5s", which would otherwise read as 0.5.
    return ec == std::errc() && ptr == end;
}

}  // namespace

std::optional<ScriptedInput> ScriptedInput::Parse(std::string_view text, std::string_view source,
                                                  std::string& error) {
    // Filled locally and returned only once every line has parsed, so a failure never yields half
    // a script.
    ScriptedInput script;
    WordLines lines(text);
    double lastTime = 0.0;
    auto fail = [&](const std::string& what) {
        error = std::string(source) + ":" + std::to_string(lines.lineNumber()) + ": " + what;
        return std::nullopt;
    };
    while (lines.Next()) {
        const std::vector<std::string_view>& tokens = lines.words();

        // Zeroed so that kinds without a position or key still hold defined values there.
        Event event{};
        if (!ParseNumber(tokens[0], event.time) || event.time < 0.0) {
            return fail("expected a time in seconds, got \"" + std::string(tokens[0]) + "\"");
        }
        // Equal times pass, so several events can share one instant; they keep their order in the
        // file.
        if (event.time < lastTime) return fail("times must not decrease");
        lastTime = event.time;
        if (tokens.size() < 2) return fail("expected down, move, up or key after the time");
        const std::string_view verb = tokens[1];
        if (verb == "key" || verb == "keydown" || verb == "keyup") {
            if (tokens.size() != 3)
                return fail("expected: <time> " + std::string(verb) + " <name>");
            auto key = KeyFromName(tokens[2]);
            if (!key) return fail("unknown key \"" + std::string(tokens[2]) + "\"");
            event.kind = verb == "key"       ? Kind::Key
                         : verb == "keydown" ? Kind::KeyDown
                                             : Kind::KeyUp;
            event.key = *key;
        } else if (verb == "focuslost") {
            if (tokens.size() != 2) return fail("expected: <time> focuslost");
            event.kind = Kind::FocusLost;
        } else if (verb == "down" || verb == "move" || verb == "up") {
            double x = 0.0;
            double y = 0.0;
            // The word count is tested first, so the coordinate tokens are read only when they
            // exist.
            if (tokens.size() != 4 || !ParseNumber(tokens[2], x) || !ParseNumber(tokens[3], y)) {
                return fail("expected: <time> " + std::string(verb) + " <x> <y> in pixels");
            }
            event.kind = verb == "down" ? Kind::Down : verb == "move" ? Kind::Move : Kind::Up;
            event.position = {static_cast<float>(x), static_cast<float>(y)};
        } else {
            return fail("unknown event \"" + std::string(verb) +
                        "\" (down, move, up, key, keydown, keyup or focuslost)");
        }
        script.events_.push_back(event);
    }
    return script;
}

void ScriptedInput::Feed(Input& input, double now) {
    // The small slack absorbs rounding in a summed clock: ten steps of 0.1 add up to just under
    // 1.0, and an event at 1.0 still fires on that frame. After a long step, all events that have
    // come due are queued in one call, in script order.
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
        // The cursor moves before the event is queued, so no event is fed twice.
        const Event& e = events_[next_++];
        switch (e.kind) {
            case Kind::Down:
                input.QueuePointerDown(e.position);
                break;
            case Kind::Move:
                input.QueuePointerMove(e.position);
                break;
            case Kind::Up:
                input.QueuePointerUp(e.position);
                break;
            case Kind::Key:
                // Press and release are queued together, so a script needs no second line for a
                // tap.
                input.QueueKeyDown(e.key);
                input.QueueKeyUp(e.key);
                break;
            case Kind::KeyDown:
                input.QueueKeyDown(e.key);
                break;
            case Kind::KeyUp:
                input.QueueKeyUp(e.key);
                break;
            case Kind::FocusLost:
                input.QueueFocusLost();
                break;
        }
    }
}

}  // namespace ss
