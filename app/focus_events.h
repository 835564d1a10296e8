// Which SDL events pause the game and which resume it: losing focus, minimising, hiding
// and the app going to the background pause; the opposites resume.
#pragma once

#include <SDL2/SDL.h>

namespace ss {

enum class FocusChange { None, Pause, Resume };

inline FocusChange FocusChangeOf(const SDL_Event& e) {
    if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERBACKGROUND)
        return FocusChange::Pause;
    if (e.type == SDL_APP_DIDENTERFOREGROUND) return FocusChange::Resume;
    if (e.type != SDL_WINDOWEVENT) return FocusChange::None;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            return FocusChange::Pause;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            return FocusChange::Resume;
        default:
            return FocusChange::None;
    }
}

}  // namespace ss
