// Pointer and key latching, and key names for scripts and settings.
#include <algorithm>
#include <array>

#include "platform/input.h"

namespace ss {

namespace {

// Translates keys to and from their names, and turns queued input events into a state that stays
// fixed for the frame. The Queue methods only store events; BeginFrame replays them in arrival
// order and empties the queue. Flags for presses, releases and lost focus last one frame, while
// held flags and the pointer position carry over.
struct KeyNameEntry {
    Key key;
    std::string_view name;
};

constexpr std::array<KeyNameEntry, 8> kSpecialKeys{{
    {Key::Space, "space"},
    {Key::Escape, "escape"},
    {Key::Enter, "enter"},
    {Key::Left, "left"},
    {Key::Right, "right"},
    {Key::Up, "up"},
    {Key::Down, "down"},
    {Key::F11, "f11"},
}};

// A character's position here is its offset from Key::A, and likewise for the digits from
// Key::Num0, so those keys must stay contiguous in the enum and in this order.
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        // Single letters match in either case: 'Q' becomes 'q', found at 16, which gives Key::A +
        // 16.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (auto i = kLetters.find(c); i != std::string_view::npos) {
            return static_cast<Key>(static_cast<int>(Key::A) + static_cast<int>(i));
        }
        if (auto i = kDigits.find(c); i != std::string_view::npos) {
            return static_cast<Key>(static_cast<int>(Key::Num0) + static_cast<int>(i));
        }
        return std::nullopt;
    }
    for (const auto& entry : kSpecialKeys) {
        // Longer names must match exactly, so "Space" is not found.
        if (entry.name == name) return entry.key;
    }
    return std::nullopt;
}

std::string_view KeyName(Key key) {
    const int k = static_cast<int>(key);
    if (key >= Key::A && key <= Key::Z)
        return kLetters.substr(static_cast<size_t>(k - static_cast<int>(Key::A)), 1);
    if (key >= Key::Num0 && key <= Key::Num9) {
        // The view points into a constant with static lifetime, so callers may keep it.
        return kDigits.substr(static_cast<size_t>(k - static_cast<int>(Key::Num0)), 1);
    }
    for (const auto& entry : kSpecialKeys) {
        if (entry.key == key) return entry.name;
    }
    // KeyFromName does not accept this text, so it does not convert back to a key.
    return "none";
}

void Input::QueueKeyDown(Key key) {
    // BeginFrame uses the key as an array index, so the two values that are not real keys are
    // dropped here.
    if (key == Key::None || key == Key::Count) return;
    // The position only fills the field; BeginFrame does not read it for key events.
    queue_.push_back({EventType::KeyDown, pointerPosition_, key});
}

void Input::QueueKeyUp(Key key) {
    if (key == Key::None || key == Key::Count) return;
    queue_.push_back({EventType::KeyUp, pointerPosition_, key});
}

void Input::BeginFrame() {
    pointerDown_ = false;
    pointerUp_ = false;
    focusLost_ = false;
    std::fill(std::begin(keysDown_), std::end(keysDown_), false);
    for (const QueuedEvent& e : queue_) {
        switch (e.type) {
            case EventType::Down:
                pointerPosition_ = e.position;
                // A second Down while the pointer is held is not a new press.
                if (!pointerHeld_) pointerDown_ = true;
                pointerHeld_ = true;
                break;
            case EventType::Move:
                pointerPosition_ = e.position;
                break;
            case EventType::Up:
                pointerPosition_ = e.position;
                // A tap that begins and ends within one frame sets both pointerDown_ and
                // pointerUp_ and leaves pointerHeld_ false, so readers of the held flag alone
                // would miss it.
                if (pointerHeld_) pointerUp_ = true;
                pointerHeld_ = false;
                break;
            case EventType::KeyDown:
                keysDown_[static_cast<size_t>(e.key)] = true;
                keysHeld_[static_cast<size_t>(e.key)] = true;
                break;
            case EventType::KeyUp:
                keysHeld_[static_cast<size_t>(e.key)] = false;
                break;
            case EventType::FocusLost:
                focusLost_ = true;
                break;
        }
    }
    queue_.clear();
}

}  // namespace ss
