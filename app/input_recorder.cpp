// What each tick latched, written down and played back.
#include "app/input_recorder.h"

#include "app/fixed_step.h"
#include "content/state_dump.h"
#include "platform/render.h"

namespace ss::app {

namespace {

// A few minutes of play latch a few thousand events; a recording rarely grows past this.
constexpr size_t kReservedEvents = 1 << 14;

}  // namespace

// Events already in the header are dropped. The size is read from recording_ because header has
// been moved from; a Screen event is then written only when a tick's size differs from the
// header's.
InputRecorder::InputRecorder(Recording header) : recording_(std::move(header)) {
    recording_.events.clear();
    recording_.events.reserve(kReservedEvents);
    screen_ = recording_.screenSize;
}

void InputRecorder::Add(uint64_t tick, ReplayEvent::Kind kind, glm::vec2 position) {
    ReplayEvent e;
    e.tick = tick;
    e.kind = kind;
    e.position = position;
    recording_.events.push_back(e);
}

// frameCount has already moved on when this runs, so it names the tick just done. ReplayFeed looks
// one ahead of the count to arrive at the same number.
void InputRecorder::AfterTick(World& world, glm::ivec2 screenSize) {
    const uint64_t tick = world.frameCount();
    if (screenSize != screen_) {
        Add(tick, ReplayEvent::Kind::Screen, glm::vec2(screenSize));
        screen_ = screenSize;
    }
    // Only a tick whose delta differs from the standard step is written. Playback assumes
    // kTickSeconds for the rest, hence the exact comparison.
    if (const float delta = world.time().unscaledDeltaTime(); delta != kTickSeconds) {
        ReplayEvent e;
        e.tick = tick;
        e.kind = ReplayEvent::Kind::Step;
        e.step = delta;
        recording_.events.push_back(e);
    }

    const Input& input = world.input();
    const glm::vec2 at = input.pointerPosition();
    const bool down = input.GetPointerDown();
    const bool up = input.GetPointerUp();
    const bool held = input.GetPointer();
    using Kind = ReplayEvent::Kind;
    // The latch turns a press into "went down" only when the pointer was not held, and a
    // release into "went up" only when it was; the order below follows from that.
    if (!held_) {
        // From a released pointer, a press alone gives Down, a tap within the tick gives Down, Up,
        // and a tap followed by a new press still held gives Down, Up, Down.
        if (down) Add(tick, Kind::Down, at);
        if (down && up) Add(tick, Kind::Up, at);
        if (down && up && held) Add(tick, Kind::Down, at);
    } else {
        // From a held pointer, a release gives Up, a release and new press gives Up, Down, and one
        // that ends released gives Up, Down, Up.
        if (up) Add(tick, Kind::Up, at);
        if (up && down) Add(tick, Kind::Down, at);
        if (up && down && !held) Add(tick, Kind::Up, at);
    }
    // Presses and releases already carry the position, so a Move is needed only in a tick without
    // either.
    if (!down && !up && at != position_) Add(tick, Kind::Move, at);
    held_ = held;
    position_ = at;

    for (int k = static_cast<int>(Key::None) + 1; k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        // Refers to the state after the previous tick and is overwritten at the end of the loop
        // body, once the comparisons are done.
        bool& wasHeld = keysHeld_[static_cast<size_t>(k)];
        const bool wentDown = input.GetKeyDown(key);
        const bool isHeld = input.GetKey(key);
        // A key held into this tick that went down again was released in between.
        if (wasHeld && (wentDown || !isHeld)) AddKey(tick, Kind::KeyUp, key);
        if (wentDown) AddKey(tick, Kind::KeyDown, key);
        // A held key that is released, pressed and released again within one tick is written as
        // KeyUp, KeyDown, KeyUp.
        if (wentDown && !isHeld) AddKey(tick, Kind::KeyUp, key);
        wasHeld = isHeld;
    }
    if (input.GetFocusLost()) Add(tick, Kind::FocusLost, at);
}

void InputRecorder::AddKey(uint64_t tick, ReplayEvent::Kind kind, Key key) {
    ReplayEvent e;
    e.tick = tick;
    e.kind = kind;
    e.key = key;
    recording_.events.push_back(e);
}

// The tick count and hash must describe the same moment, so call it after the last AfterTick and
// before the world changes again. The returned reference lives as long as the recorder.
const Recording& InputRecorder::Finish(World& world) {
    recording_.endTick = world.frameCount();
    recording_.endHash = StateHash(world);
    return recording_;
}

// Call once before each tick. Events are taken in stored order up to the coming tick, and the
// first later one stops the scan, so the list must be sorted by tick. Each event is consumed once,
// as next_ never goes back.
float ReplayFeed::BeforeTick(World& world) {
    const uint64_t tick = world.frameCount() + 1;
    float delta = kTickSeconds;
    Input& input = world.input();
    const auto& events = recording_.events;
    while (next_ < events.size() && events[next_].tick <= tick) {
        const ReplayEvent& e = events[next_++];
        switch (e.kind) {
            case ReplayEvent::Kind::Down:
                input.QueuePointerDown(e.position);
                break;
            case ReplayEvent::Kind::Move:
                input.QueuePointerMove(e.position);
                break;
            case ReplayEvent::Kind::Up:
                input.QueuePointerUp(e.position);
                break;
            case ReplayEvent::Kind::KeyDown:
                input.QueueKeyDown(e.key);
                break;
            case ReplayEvent::Kind::KeyUp:
                input.QueueKeyUp(e.key);
                break;
            case ReplayEvent::Kind::FocusLost:
                input.QueueFocusLost();
                break;
            case ReplayEvent::Kind::Screen:
                // Takes effect at once instead of being queued, so the coming tick already runs at
                // this size.
                world.Service<Graphics>().screenSize(glm::ivec2(e.position));
                break;
            case ReplayEvent::Kind::Step:
                // Holds for this tick only, because delta starts from the standard step on every
                // call.
                delta = e.step;
                break;
        }
    }
    return delta;
}

uint64_t StateHash(World& world) {
    // Only what the dump text contains counts; a difference in state that the dump leaves out does
    // not change the hash.
    return Fnv1a(content::DumpStateText(world));
}

}  // namespace ss::app
