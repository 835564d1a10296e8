// A recorded game: what it needs to start the same way (build version, scene and a digest of
// its files, seed, screen size, the stored progress it began with) and what every tick
// latched from the player, by tick number, ending with the tick count and the hash of the
// final state dump, so a replay can prove it ended where the recording did.
//
//     stacksquad-replay 1
//     version 0.1
//     scene Assets/scene.json 5f0c1d2e3a4b5c6d
//     seed 24301
//     screen 1080 1920
//     stored int Level 1
//     stored float Money 250
//     31 down 540 1200          # tick 31 latched a press at (540, 1200)
//     33 up 540 1200
//     40 move 560.5 1200
//     90 keydown right
//     99 keyup right
//     120 focuslost
//     95 screen 720 1280        # the window was resized before tick 95
//     96 step 0                 # tick 96 ran with another delta than 1/60 s
//     end 1834 a1b2c3d4e5f60718
//
// Ticks are counted from 1 and never decrease. Pointer and key events are the ones a tick
// latched, in an order that gives the same latched state again (see input_recorder.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input.h"

namespace ss::app {

// The version a recording states; a build refuses recordings of another.
const char* BuildVersion();

struct StoredValue {
    enum class Type { Int, Float };
    std::string key;
    Type type = Type::Int;
    int intValue = 0;
    float floatValue = 0.0f;
};

struct ReplayEvent {
    enum class Kind { Down, Move, Up, KeyDown, KeyUp, FocusLost, Screen, Step };
    uint64_t tick = 0;
    Kind kind = Kind::Move;
    glm::vec2 position{0.0f};  // Down, Move, Up; Screen: the size in pixels
    Key key = Key::None;       // KeyDown, KeyUp
    float step = 0.0f;         // Step: the tick's delta in seconds
};

struct Recording {
    std::string version;
    std::string scenePath;
    uint64_t sceneDigest = 0;
    uint64_t seed = 0;
    glm::ivec2 screenSize{1080, 1920};
    std::vector<StoredValue> stored;
    std::vector<ReplayEvent> events;
    uint64_t endTick = 0;
    uint64_t endHash = 0;
};

std::string RecordingText(const Recording& recording);
// Nothing, with "<source>:<line>: <what was expected>" in error, when the text is not a
// recording.
std::optional<Recording> ParseRecording(std::string_view text, std::string_view source,
                                        std::string& error);

// 64-bit FNV-1a, the digest of scene files and dumps.
uint64_t Fnv1a(std::string_view bytes, uint64_t seed = 0xcbf29ce484222325ull);
std::string HexDigest(uint64_t value);

}  // namespace ss::app
