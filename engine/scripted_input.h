// A recorded input source: one event a line, replayed at given times.
//
//     # comment
//     0.50 down 540 300
//     0.55 move 560 300
//     0.60 up 560 300
//     1.00 key z           # pressed and let go within one frame
//     1.20 keydown left    # held from here ...
//     1.50 keyup left      # ... to here
//     2.00 focuslost       # the application went to the background
//
// Times are seconds of unscaled time since the run began, non-decreasing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input.h"

namespace ss {

class ScriptedInput {
public:
    enum class Kind { Down, Move, Up, Key, KeyDown, KeyUp, FocusLost };
    struct Event {
        double time;
        Kind kind;
        glm::vec2 position;
        ss::Key key;
    };

    // Parses a script; on failure returns nothing and sets error to
    // "<source>:<line>: <what was expected>".
    static std::optional<ScriptedInput> Parse(std::string_view text, std::string_view source,
                                              std::string& error);

    // Queues every event whose time has come.
    void Feed(Input& input, double now);
    bool finished() const { return next_ >= events_.size(); }
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
    size_t next_ = 0;
};

}  // namespace ss
