// The window's placement across launches: what is stored comes back, and it is fitted to
// the displays present so a window never opens off screen or larger than its display.
#include <gtest/gtest.h>

#include <vector>

#include "app/window_placement.h"
#include "engine/runtime.h"
#include "platform/settings.h"

namespace ss {
namespace {

// Checks storing and fitting apart from each other: one test writes and reads a WindowPlacement
// through in-memory Settings, the other hands placements and display lists straight to
// FitToDisplays, so no window is opened. A placement without a position is valid and asks to be
// centred.
TEST(WindowPlacement, WhatIsStoredIsReadBackAndNothingStoredReadsAsNothing) {
    RuntimeOptions options;
    options.inMemorySettings = true;
    auto world = CreateRuntime(options);
    Settings& settings = world->Service<Settings>();
    EXPECT_FALSE(ReadWindowPlacement(settings).has_value()) << "a first launch";

    // One coordinate is negative, so the sign has to survive being stored.
    const WindowPlacement stored{{600, 800}, glm::ivec2(120, -20), true};
    WriteWindowPlacement(settings, stored);
    EXPECT_EQ(ReadWindowPlacement(settings), stored);

    // One bad value drops the whole placement, although the others are still stored.
    settings.SetInt("WindowWidth", 3);  // not a window size: the default comes instead
    EXPECT_FALSE(ReadWindowPlacement(settings).has_value());
}

TEST(WindowPlacement, FittingKeepsTheWindowOnADisplayAndNoLargerThanIt) {
    // The second display runs from x 1920 to 1920 + 1280 = 3200 and is only 1024 high.
    const std::vector<DisplayArea> two = {{{0, 0}, {1920, 1080}}, {{1920, 0}, {1280, 1024}}};
    struct Case {
        const char* what;
        WindowPlacement stored;
        WindowPlacement fitted;
    };
    // Centred on the first display means (1920 - 540) / 2 = 690 and (1080 - 960) / 2 = 60. The
    // window at 2900 would end at 3440, past 3200, so it moves back to 2660. The one 1600 high is
    // cut to 1024 and keeps its width of 800.
    const Case cases[] = {
        {"inside the first display: kept",
         {{540, 960}, glm::ivec2(100, 50), false},
         {{540, 960}, glm::ivec2(100, 50), false}},
        {"on the second display: kept there",
         {{540, 960}, glm::ivec2(2000, 20), true},
         {{540, 960}, glm::ivec2(2000, 20), true}},
        {"half off the right edge: moved in",
         {{540, 960}, glm::ivec2(2900, 0), false},
         {{540, 960}, glm::ivec2(3200 - 540, 0), false}},
        {"on a display now gone: centred on the first",
         {{540, 960}, glm::ivec2(5000, 0), false},
         {{540, 960}, glm::ivec2(690, 60), false}},
        {"taller than its display: shrunk to it",
         {{800, 1600}, glm::ivec2(1950, 0), false},
         {{800, 1024}, glm::ivec2(1950, 0), false}},
        {"no position: centred",
         {{540, 960}, std::nullopt, false},
         {{540, 960}, glm::ivec2(690, 60), false}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitToDisplays(c.stored, two), c.fitted) << c.what;
    const WindowPlacement unknown{{540, 960}, glm::ivec2(-9000, 0), false};
    EXPECT_EQ(FitToDisplays(unknown, {}), unknown) << "no display known: nothing to fit to";
}

}  // namespace
}  // namespace ss
