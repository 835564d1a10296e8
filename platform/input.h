// Player input as the game sees it: one primary pointer (mouse button or first touch) and
// single keys. Positions are pixels from the bottom-left corner of the screen, y up.
//
// Front ends queue raw events at any time; the world latches them at the start of each
// frame, so "went down this frame" holds for exactly one frame. A press and release inside
// one frame report both the down and the up, and the key or pointer is not held after it.
// The application losing focus (a window in the background, a phone app sent away) is an
// event too, so the game can pause itself in the frame it is told.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace ss {

enum class Key {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Space,
    Escape,
    Enter,
    Left,
    Right,
    Up,
    Down,
    F11,
    Count
};

// "a".."z", "0".."9", "space", "escape", "enter", "left", "right", "up", "down", "f11".
std::optional<Key> KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

class Input {
public:
    bool GetPointerDown() const { return pointerDown_; }
    bool GetPointer() const { return pointerHeld_; }
    bool GetPointerUp() const { return pointerUp_; }
    glm::vec2 pointerPosition() const { return pointerPosition_; }
    bool GetKeyDown(Key key) const { return keysDown_[static_cast<size_t>(key)]; }
    // Down now: from the frame it went down until the frame it went up.
    bool GetKey(Key key) const { return keysHeld_[static_cast<size_t>(key)]; }
    bool GetFocusLost() const { return focusLost_; }

    // Front-end side.
    void QueuePointerDown(glm::vec2 position) { Queue(EventType::Down, position); }
    void QueuePointerMove(glm::vec2 position) { Queue(EventType::Move, position); }
    void QueuePointerUp(glm::vec2 position) { Queue(EventType::Up, position); }
    void QueueKeyDown(Key key);
    void QueueKeyUp(Key key);
    void QueueFocusLost() { queue_.push_back({EventType::FocusLost, pointerPosition_, Key::None}); }

    Input() { queue_.reserve(64); }

private:
    friend struct FrameDriver;
    // Engine side, at the start of each frame: turns the queued events into this frame's
    // state.
    void BeginFrame();

    enum class EventType { Down, Move, Up, KeyDown, KeyUp, FocusLost };
    struct QueuedEvent {
        EventType type;
        glm::vec2 position;
        Key key;
    };
    void Queue(EventType type, glm::vec2 position) {
        queue_.push_back({type, position, Key::None});
    }

    std::vector<QueuedEvent> queue_;
    glm::vec2 pointerPosition_{0.0f, 0.0f};
    bool pointerDown_ = false;
    bool pointerHeld_ = false;
    bool pointerUp_ = false;
    bool focusLost_ = false;
    bool keysDown_[static_cast<size_t>(Key::Count)] = {};
    bool keysHeld_[static_cast<size_t>(Key::Count)] = {};
};

}  // namespace ss
