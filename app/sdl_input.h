// SDL events to the game's input: the left mouse button or the first finger drives the
// primary pointer, in pixels of the drawable from the bottom-left corner (y up), and key
// presses become Key downs and ups (the phone's back key is Esc). Other fingers are ignored
// until the first one lifts.
#pragma once

#include <SDL2/SDL.h>
#include <glm/vec2.hpp>

#include "platform/input.h"

namespace ss {

Key KeyFromSdl(SDL_Keycode key);

class SdlInputMapper {
public:
    // windowSize: SDL window units (mouse events); drawableSize: framebuffer pixels.
    void Handle(const SDL_Event& event, glm::ivec2 windowSize, glm::ivec2 drawableSize,
                Input& input);
    // Lifts a held pointer and every held key (focus lost mid-drag), so the game never sees
    // a stuck button: the window that gets the focus next gets their releases too.
    void Release(Input& input);

private:
    bool mouseHeld_ = false;
    bool fingerHeld_ = false;
    SDL_FingerID finger_ = 0;
    glm::vec2 last_{0.0f};
    bool keysHeld_[static_cast<size_t>(Key::Count)] = {};
};

}  // namespace ss
