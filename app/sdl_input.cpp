// Mouse, touch and key translation for the desktop front end.
#include "app/sdl_input.h"

namespace ss {

namespace {

// Mouse events come in window units, which differ from pixels on high-density screens. With a
// 540x960 window and a 1080x1920 drawable, the top left unit (0, 0) becomes (1, 1919). An empty
// window size gives a scale of 1 instead of a division by zero.
glm::vec2 FromWindow(int x, int y, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    const float sx = windowSize.x > 0
                         ? static_cast<float>(drawableSize.x) / static_cast<float>(windowSize.x)
                         : 1.0f;
    const float sy = windowSize.y > 0
                         ? static_cast<float>(drawableSize.y) / static_cast<float>(windowSize.y)
                         : 1.0f;
    // Pixel centres, flipped so y grows upward from the bottom row.
    return {(static_cast<float>(x) + 0.5f) * sx,
            static_cast<float>(drawableSize.y) - (static_cast<float>(y) + 0.5f) * sy};
}

// SDL gives touches as fractions of the window from its top left, so the window size is not
// needed: y = 0.25 on a drawable 1920 high becomes 1440.
glm::vec2 FromTouch(float x, float y, glm::ivec2 drawableSize) {
    return {x * static_cast<float>(drawableSize.x),
            (1.0f - y) * static_cast<float>(drawableSize.y)};
}

}  // namespace

// Letters and digits are mapped by offset, as SDL's codes for them are consecutive. Key must
// therefore keep A to Z and Num0 to Num9 in unbroken runs. Keys without a mapping give None, which
// Handle drops.
Key KeyFromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Num0) + (key - SDLK_0));
    switch (key) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // a phone's back key
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_F11:
            return Key::F11;
        default:
            return Key::None;
    }
}

// Mouse and touch share one pointer: whichever presses first owns it until its release, and
// presses of the other are dropped meanwhile. So mouseHeld_ and fingerHeld_ are never both true,
// and each queued press is followed by one release.
void SdlInputMapper::Handle(const SDL_Event& e, glm::ivec2 windowSize, glm::ivec2 drawableSize,
                            Input& input) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under this id; taking them would queue
            // every tap twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                fingerHeld_)
                return;
            mouseHeld_ = true;
            last_ = FromWindow(e.button.x, e.button.y, windowSize, drawableSize);
            input.QueuePointerDown(last_);
            return;
        case SDL_MOUSEBUTTONUP:
            // A release counts just when its press was taken, so one whose press was dropped
            // during a touch ends nothing.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseHeld_)
                return;
            mouseHeld_ = false;
            last_ = FromWindow(e.button.x, e.button.y, windowSize, drawableSize);
            input.QueuePointerUp(last_);
            return;
        case SDL_MOUSEMOTION:
            // Moves pass with no button held too, but not during a touch, where they would pull
            // the pointer away from the finger.
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerHeld_) return;
            last_ = FromWindow(e.motion.x, e.motion.y, windowSize, drawableSize);
            input.QueuePointerMove(last_);
            return;
        case SDL_FINGERDOWN:
            // A second finger is ignored, and its later motion and release fail the id check
            // below.
            if (fingerHeld_ || mouseHeld_) return;
            fingerHeld_ = true;
            finger_ = e.tfinger.fingerId;
            last_ = FromTouch(e.tfinger.x, e.tfinger.y, drawableSize);
            input.QueuePointerDown(last_);
            return;
        case SDL_FINGERMOTION:
            if (!fingerHeld_ || e.tfinger.fingerId != finger_) return;
            last_ = FromTouch(e.tfinger.x, e.tfinger.y, drawableSize);
            input.QueuePointerMove(last_);
            return;
        case SDL_FINGERUP:
            if (!fingerHeld_ || e.tfinger.fingerId != finger_) return;
            fingerHeld_ = false;
            last_ = FromTouch(e.tfinger.x, e.tfinger.y, drawableSize);
            input.QueuePointerUp(last_);
            return;
        case SDL_KEYDOWN:
            // The system's auto-repeat sends further key downs while a key stays held; the first
            // alone is a press.
            if (e.key.repeat != 0) return;
            if (const Key key = KeyFromSdl(e.key.keysym.sym); key != Key::None) {
                keysHeld_[static_cast<size_t>(key)] = true;
                input.QueueKeyDown(key);
            }
            return;
        case SDL_KEYUP:
            // A key up without a recorded press is dropped, such as the real one that arrives
            // after Release has already let the key go.
            if (const Key key = KeyFromSdl(e.key.keysym.sym);
                key != Key::None && keysHeld_[static_cast<size_t>(key)]) {
                keysHeld_[static_cast<size_t>(key)] = false;
                input.QueueKeyUp(key);
            }
            return;
        default:
            return;
    }
}

// Ends everything held by queueing the releases itself. The flags are cleared along the way, so a
// second call queues nothing and late releases from SDL are ignored.
void SdlInputMapper::Release(Input& input) {
    for (size_t k = 0; k < static_cast<size_t>(Key::Count); ++k) {
        if (!keysHeld_[k]) continue;
        keysHeld_[k] = false;
        input.QueueKeyUp(static_cast<Key>(k));
    }
    if (!mouseHeld_ && !fingerHeld_) return;
    mouseHeld_ = fingerHeld_ = false;
    // No event supplies a position here, so the pointer is let go where it was last seen.
    input.QueuePointerUp(last_);
}

}  // namespace ss
