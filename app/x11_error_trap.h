// Catches the X errors of the window's start-up.
//
// Xlib's own error handler prints the failed request over several lines and exits the
// process: an X server that refuses the OpenGL context (an indirect GLX context, as with
// LIBGL_ALWAYS_INDIRECT=1, offers no OpenGL 3.3 core) would end the program before it could
// say why in its one line. While a trap lives, X errors are recorded instead, and Check
// tells the first one. Elsewhere than on X11 a trap does nothing.
#pragma once

#include <string>

#include <SDL2/SDL.h>

namespace ss {

class X11ErrorTrap {
public:
    // Installs the recording handler; at most one trap lives at a time.
    X11ErrorTrap();
    // Puts the handler that was there before back.
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has answered every request sent so far on the window's display
    // (errors arrive late), then returns the first error as one line of text; empty when
    // there was none or the window is not on X11.
    std::string Check(SDL_Window* window) const;
};

}  // namespace ss
