// Storing the window's placement and fitting it to the displays.
#include "app/window_placement.h"

#include <algorithm>

#include <glm/common.hpp>

#include "platform/settings.h"

namespace ss {

namespace {

// Turns a window placement into integer settings and back, and fits one to the displays present.
// Reading rejects a missing or too small size but lets position be absent, and that absence is
// what later makes the fitting centre the window. Fitting picks a home display by overlap area,
// then clamps the size, then the position, which depends on the clamped size.
constexpr const char* kWidthKey = "WindowWidth";
constexpr const char* kHeightKey = "WindowHeight";
constexpr const char* kXKey = "WindowX";
constexpr const char* kYKey = "WindowY";
constexpr const char* kFullscreenKey = "WindowFullscreen";

// Shared area of a window and a display. Both extents are tested before multiplying, since two
// negative gaps would give a positive product; touching edges count as 0.
long long Overlap(glm::ivec2 min, glm::ivec2 size, const DisplayArea& display) {
    const long long w =
        std::min(min.x + size.x, display.min.x + display.size.x) - std::max(min.x, display.min.x);
    const long long h =
        std::min(min.y + size.y, display.min.y + display.size.y) - std::max(min.y, display.min.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

std::optional<WindowPlacement> ReadWindowPlacement(const Settings& settings) {
    if (!settings.HasKey(kWidthKey) || !settings.HasKey(kHeightKey)) return std::nullopt;
    WindowPlacement placement;
    placement.size = {settings.GetInt(kWidthKey), settings.GetInt(kHeightKey)};
    if (placement.size.x < kSmallestWindow || placement.size.y < kSmallestWindow)
        return std::nullopt;
    // Half a position is treated as none, so both keys must be present.
    if (settings.HasKey(kXKey) && settings.HasKey(kYKey))
        placement.position = glm::ivec2(settings.GetInt(kXKey), settings.GetInt(kYKey));
    placement.fullscreen = settings.GetInt(kFullscreenKey) == 1;
    return placement;
}

void WriteWindowPlacement(Settings& settings, const WindowPlacement& placement) {
    settings.SetInt(kWidthKey, placement.size.x);
    settings.SetInt(kHeightKey, placement.size.y);
    if (placement.position) {
        settings.SetInt(kXKey, placement.position->x);
        settings.SetInt(kYKey, placement.position->y);
    }
    settings.SetInt(kFullscreenKey, placement.fullscreen ? 1 : 0);
}

// Example: displays 1920x1080 at (0, 0) and 1280x720 at (1920, 0), window 540x960 at (1800, 100).
// The overlaps are 120 x 960 = 115200 and 420 x 620 = 260400, so the second display is home; the
// size becomes 540x720 and the position (1920, 0).
WindowPlacement FitToDisplays(WindowPlacement placement, std::span<const DisplayArea> displays) {
    if (displays.empty()) return placement;
    const DisplayArea* home = &displays.front();
    bool onADisplay = false;
    if (placement.position) {
        long long best = 0;
        for (const DisplayArea& display : displays) {
            const long long overlap = Overlap(*placement.position, placement.size, display);
            // Strictly greater: on a tie the earlier display stays home, and zero overlap never
            // replaces the first one.
            if (overlap > best) {
                best = overlap;
                home = &display;
            }
        }
        onADisplay = best > 0;
    }
    placement.size = glm::clamp(placement.size, glm::ivec2(kSmallestWindow),
                                glm::max(home->size, glm::ivec2(kSmallestWindow)));
    if (!onADisplay) {
        placement.position = home->min + (home->size - placement.size) / 2;
    } else {
        placement.position =
            glm::clamp(*placement.position, home->min, home->min + home->size - placement.size);
    }
    return placement;
}

}  // namespace ss
