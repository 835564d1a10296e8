// The window's size, position and fullscreen flag, kept in the stored settings between
// launches ("WindowWidth", "WindowHeight", "WindowX", "WindowY", "WindowFullscreen") and
// fitted at start to the displays present: a display that was unplugged, or a smaller one
// than before, never leaves the window off screen or larger than the screen.
#pragma once

#include <optional>
#include <span>

#include <glm/vec2.hpp>

namespace ss {

class Settings;

struct WindowPlacement {
    glm::ivec2 size{540, 960};           // window units, windowed (also while fullscreen)
    std::optional<glm::ivec2> position;  // top-left corner; none: centred
    bool fullscreen = false;

    bool operator==(const WindowPlacement&) const = default;
};

// A display's usable area (without task bars), in the desktop's window units.
struct DisplayArea {
    glm::ivec2 min{0};
    glm::ivec2 size{0};
};

inline constexpr int kSmallestWindow = 64;

// The stored placement; nothing when no size is stored or the stored size is not one.
std::optional<WindowPlacement> ReadWindowPlacement(const Settings& settings);
void WriteWindowPlacement(Settings& settings, const WindowPlacement& placement);

// The placement fitted to the displays: on the display that holds most of it (the first
// display when it lies on none, and then centred on it), no larger than that display and
// moved inside it. With no display known the placement is kept as it is.
WindowPlacement FitToDisplays(WindowPlacement placement, std::span<const DisplayArea> displays);

}  // namespace ss
