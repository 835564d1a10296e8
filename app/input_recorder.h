// Recording and replaying what the game saw of the player, tick by tick.
//
// The recorder reads the input each tick latched (engine side, after the tick), not the
// raw events a front end queued: whatever queued them (the window's mouse and touch, keys,
// the autoplay bot, a script) is captured the same way, and events that no tick could tell
// apart (two moves in one tick) are one. For every tick that latched something it writes
// the shortest event sequence that latches the same again: a press, a release, both, or a
// release and a new press, each at the tick's pointer position; then the same for every key
// (a key that went down, went up, or both), then a loss of focus.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "app/replay_file.h"
#include "platform/world.h"

namespace ss::app {

class InputRecorder {
public:
    // The header comes in filled (version, scene, seed, stored values); events go on it.
    explicit InputRecorder(Recording header);

    // Call after every tick, with the screen size the tick ran at.
    void AfterTick(World& world, glm::ivec2 screenSize);
    // The end line: the tick count and the hash of the world's dump now.
    const Recording& Finish(World& world);

private:
    void Add(uint64_t tick, ReplayEvent::Kind kind, glm::vec2 position);

    Recording recording_;
    void AddKey(uint64_t tick, ReplayEvent::Kind kind, Key key);

    bool held_ = false;
    glm::vec2 position_{0.0f};
    bool keysHeld_[static_cast<size_t>(Key::Count)] = {};
    glm::ivec2 screen_{0};
};

// Plays a recording back into a world that was started from its header.
class ReplayFeed {
public:
    explicit ReplayFeed(Recording recording) : recording_(std::move(recording)) {}

    // Queues the events of the coming tick and applies its screen size; returns the
    // delta to tick with.
    float BeforeTick(World& world);
    bool finished(const World& world) const { return world.frameCount() >= recording_.endTick; }
    const Recording& recording() const { return recording_; }

private:
    Recording recording_;
    size_t next_ = 0;
};

// The hash of the world's state dump: equal dumps, equal hashes.
uint64_t StateHash(World& world);

}  // namespace ss::app
