// The game's five screens and the settings menu on portrait phone screens from 540x960 to
// 1080x2400, as the renderer would draw them: every panel and label inside the screen,
// every label's text inside its own box, and no two labels of one screen over each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/draw_list.h"
#include "app/font_atlas.h"
#include "app/headless_runner.h"
#include "app/scene_gather.h"
#include "engine/frame_driver.h"
#include "gl_test_context.h"
#include "platform/scene.h"
#include "ui/game_settings.h"

namespace ss::app {
namespace {

// Loads the real scene headless for one screen size, then for each entry of kScreens switches the
// canvases, settles the settings menu and gathers a fresh draw list. Each UI item in that list is
// reduced to a Box in screen pixels, and text items are also measured through the FontAtlas to
// find the rectangle their glyphs take. The screen check uses the item's box, while the overlap
// check uses glyph rectangles, so the empty margins of two labels may cross. One World serves all
// the screens of a size, so canvas and menu state carries over from one entry to the next.
struct Box {
    glm::vec2 min, max;
    // The comparisons are strict, so boxes that merely share an edge do not overlap: (0, 0)-(10,
    // 10) and (10, 0)-(20, 10) give false because 10 < 10 fails.
    bool Overlaps(const Box& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.min.x << ", " << b.min.y << ")-(" << b.max.x << ", " << b.max.y << ")";
}

// Grows from the first corner over the others, so the result is the upright bounds of the item
// whatever order its corners come in, even when it is rotated.
Box BoxOf(const DrawUiItem& item) {
    Box b{item.corners[0], item.corners[0]};
    for (const glm::vec2& c : item.corners) {
        b.min = glm::min(b.min, c);
        b.max = glm::max(b.max, c);
    }
    return b;
}

// Where the glyphs of a label land: its measured size placed in its box as aligned.
Box TextBox(FontAtlas& fonts, const DrawList& list, const DrawUiItem& item) {
    const Box box = BoxOf(item);
    const glm::vec2 size = fonts.Measure(list.Text(item.text), item.pixelSize);
    // With lo 100, hi 300 and an extent of 60, Start gives 100, End gives 240 and the middle gives
    // 170. Centred text wider than its box sticks out equally on both sides.
    auto place = [](TextAlign align, float lo, float hi, float extent) {
        if (align == TextAlign::Start) return lo;
        if (align == TextAlign::End) return hi - extent;
        return (lo + hi - extent) * 0.5f;
    };
    const glm::vec2 min(place(item.horizontal, box.min.x, box.max.x, size.x),
                        place(item.vertical, box.min.y, box.max.y, size.y));
    return {min, min + size};
}

// One screen of the game: the canvases shown together, by path.
struct Screen {
    const char* name;
    // Canvases left out of this list are switched off by the test, so an entry has to name all
    // that its screen shows.
    std::vector<const char*> shown;
    // Entries that leave this out want the menu folded, which also closes it again after the entry
    // that opened it.
    bool menuOpen = false;
};

const Screen kScreens[] = {
    {"start", {"/UI/HudCanvas", "/UI/StartCanvas", "/UI/UpgradeCanvas", "/UI/SettingsCanvas"}},
    {"settings menu",
     {"/UI/HudCanvas", "/UI/StartCanvas", "/UI/UpgradeCanvas", "/UI/SettingsCanvas"},
     true},
    {"run", {"/UI/HudCanvas", "/UI/SliderCanvas", "/UI/SettingsCanvas"}},
    {"win", {"/UI/HudCanvas", "/UI/WinCanvas", "/UI/SettingsCanvas"}},
    {"fail", {"/UI/HudCanvas", "/UI/FailCanvas", "/UI/SettingsCanvas"}},
};

// The loop sets only these canvases active or inactive, so a path used in kScreens has to be
// listed here too.
const char* const kCanvases[] = {"/UI/HudCanvas",     "/UI/StartCanvas", "/UI/UpgradeCanvas",
                                 "/UI/SliderCanvas",  "/UI/WinCanvas",   "/UI/FailCanvas",
                                 "/UI/SettingsCanvas"};

class ScreenLayout : public ::testing::TestWithParam<glm::ivec2> {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so the body can count on
    // an open font.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::EnsureGlContext(error)) << error;
        ASSERT_TRUE(fonts.Open(std::string(SS_FONT_DIR) + "/DejaVuSans.ttf", error)) << error;
    }
    FontAtlas fonts;
};

TEST_P(ScreenLayout, EveryScreenFitsAndNoLabelCoversAnother) {
    const glm::ivec2 size = GetParam();
    Options options;
    options.headless = true;
    options.scenePath = std::string(SS_SOURCE_DIR) + "/Assets/scene.json";
    RuntimeOptions runtime;
    runtime.inMemorySettings = true;
    runtime.screenSize = size;
    std::string error;
    std::unique_ptr<World> world = LoadSceneWorld(options, runtime, error);
    ASSERT_NE(world, nullptr) << error;
    FrameDriver::Tick(*world, 1.0f / 60.0f);
    const float slack = 1.0f;  // a pixel of rounding
    const glm::vec2 screen(size);

    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        for (const char* canvas : kCanvases) {
            // Compares the characters, not the pointers: equal string literals need not share an
            // address.
            const bool show = std::find_if(s.shown.begin(), s.shown.end(), [&](const char* p) {
                                  return std::string(p) == canvas;
                              }) != s.shown.end();
            world->FindByPath(canvas)->SetActive(show);
        }
        GameObject& menu = *world->FindByPath("/UI/SettingsCanvas");
        GameSettings& settings = *menu.GetComponent<GameSettings>();
        // The menu's tween takes a moment: run until it has popped out or folded.
        if (settings.isShowing != s.menuOpen) settings.MenuController();
        // Sixty ticks of 1/60 s give the tween one second of game time.
        for (int i = 0; i < 60; ++i) FrameDriver::Tick(*world, 1.0f / 60.0f);

        DrawList list;
        UiGatherer ui;
        GatherScene(*world, size, list, ui, 0.01f);
        // Glyph rectangles of the labels already seen on this screen. A new label is compared with
        // these before it joins them, so a pair is checked once and no label meets itself.
        std::vector<std::pair<Box, std::string>> labels;
        for (const DrawUiItem& item : list.ui) {
            const Box box = BoxOf(item);
            // A folded menu's buttons are scaled to nothing: not drawn at all.
            if (box.max.x - box.min.x < slack || box.max.y - box.min.y < slack) continue;
            const std::string what =
                item.kind == UiItemKind::Text ? std::string(list.Text(item.text)) : "a panel";
            // An item may pass an edge by up to the slack: on a screen 540 wide a right edge at
            // 541 still fits, one at 541.5 does not.
            EXPECT_TRUE(box.min.x >= -slack && box.min.y >= -slack &&
                        box.max.x <= screen.x + slack && box.max.y <= screen.y + slack)
                << what << " at " << box << " leaves the " << size.x << "x" << size.y << " screen";
            // Panels stop here, so a label lying on its own panel does not count as covered.
            if (item.kind != UiItemKind::Text) continue;
            const Box glyphs = TextBox(fonts, list, item);
            // A centred text 120 pixels wide in a box of 100 sticks out by 10 on each side and
            // fails.
            EXPECT_TRUE(glyphs.min.x >= box.min.x - slack && glyphs.max.x <= box.max.x + slack)
                << "\"" << what << "\" is " << glyphs.max.x - glyphs.min.x
                << " pixels wide in a box of " << box.max.x - box.min.x;
            for (const auto& [other, text] : labels) {
                EXPECT_FALSE(glyphs.Overlaps(other)) << "\"" << what << "\" at " << glyphs
                                                     << " covers \"" << text << "\" at " << other;
            }
            labels.emplace_back(glyphs, what);
        }
        // Without this a screen that gathered no labels would pass, as the loop would have nothing
        // to check.
        EXPECT_GE(labels.size(), 2u) << "the screen shows its labels";
    }
}

// GoogleTest takes only letters, digits and underscores in a parameter name, so the size is joined
// with an x, as in 540x960.
std::string SizeName(const ::testing::TestParamInfo<glm::ivec2>& info) {
    return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
}

INSTANTIATE_TEST_SUITE_P(PortraitPhones, ScreenLayout,
                         ::testing::Values(glm::ivec2(540, 960), glm::ivec2(720, 1280),
                                           glm::ivec2(1080, 1920), glm::ivec2(1080, 2340),
                                           glm::ivec2(1080, 2400)),
                         SizeName);

}  // namespace
}  // namespace ss::app
