// The recording X error handler behind X11ErrorTrap.
#include "app/x11_error_trap.h"

#include <SDL2/SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>

#include <cassert>
#include <cstdio>
#include <cstring>
#endif

namespace ss {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using Handler = int (*)(Display*, XErrorEvent*);

// Xlib calls its error handler with no context of ours: the one living trap's record.
struct TrappedError {
    bool trapping = false;
    Handler previous = nullptr;
    bool caught = false;
    char text[256] = {};
};
TrappedError trapped;

// Returning, instead of exiting as Xlib's default handler does, lets the program carry on. Xlib
// ignores the returned value. No request may be sent to the server from in here.
int RecordError(Display* display, XErrorEvent* event) {
    if (trapped.caught) return 0;  // the first error tells the story; the rest follow it
    trapped.caught = true;
    char what[160] = {};
    XGetErrorText(display, event->error_code, what, sizeof what);
    std::snprintf(trapped.text, sizeof trapped.text, "%s in X request %d.%d", what,
                  static_cast<int>(event->request_code), static_cast<int>(event->minor_code));
    return 0;
}

Display* X11DisplayOf(SDL_Window* window) {
    if (window == nullptr) return nullptr;
    SDL_SysWMinfo info;
    // SDL reads the version to learn which struct layout the caller was built with, so it must be
    // set before the query.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap() {
    assert(!trapped.trapping && "one X11ErrorTrap at a time");
    // The old record is cleared before the handler goes in, so an error from an earlier trap can't
    // show up in this one.
    trapped = TrappedError{};
    trapped.trapping = true;
    trapped.previous = XSetErrorHandler(RecordError);
}

// Errors that arrive after this go to the previous handler, so Check has to run while the trap
// lives.
X11ErrorTrap::~X11ErrorTrap() {
    XSetErrorHandler(trapped.previous);
    trapped.trapping = false;
}

std::string X11ErrorTrap::Check(SDL_Window* window) const {
    // False keeps the queued events. With no X11 display the wait is skipped.
    if (Display* display = X11DisplayOf(window)) XSync(display, False);
    return trapped.caught ? std::string(trapped.text) : std::string();
}

#else

// Without X11 support in SDL the trap is empty, so callers need no conditional code.
X11ErrorTrap::X11ErrorTrap() = default;
X11ErrorTrap::~X11ErrorTrap() = default;
std::string X11ErrorTrap::Check(SDL_Window*) const {
    return {};
}

#endif

}  // namespace ss
