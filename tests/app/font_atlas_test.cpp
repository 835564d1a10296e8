// Text layout through SDL2_ttf: alignment inside a box, lines, sizes, and UTF-8 decoding
// that never reads past the text.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/common.hpp>

#include "app/font_atlas.h"
#include "gl_test_context.h"

namespace ss {
namespace {

// Checks text handling from bytes to lines: decoding UTF-8, placing glyph quads in a box, and
// measuring and wrapping text. The decoder is a free function and is tested alone; the rest goes
// through a FontAtlas that the fixture opens once a GL context exists. Positions and size ratios
// are compared with some slack, while quad counts and the surviving characters must match exactly.
TEST(Utf8, DecodesCodepointsAndReplacesMalformedBytes) {
    struct Case {
        std::string text;
        std::vector<char32_t> expected;
    };
    // The last text is split into two literals because a hex escape takes in every hex digit after
    // it, so an "a" directly behind \xFF would become part of the escape.
    const Case cases[] = {
        {"Ab", {U'A', U'b'}},
        {"\xC3\xA9", {U'\u00E9'}},
        {"\xE6\x88\xAA", {U'\u622A'}},
        {"\xF0\x9F\x99\x82", {U'\U0001F642'}},
        {"\xE6\x88", {U'\uFFFD'}},  // cut short at the end
        {"\xFF"
         "a",
         {U'\uFFFD', U'a'}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> got;
        // The loop has no step of its own: NextCodepoint moves i past the bytes it used, and must
        // do so even for bad input or the loop would not end. The cut-off pair E6 88 is used up as
        // one replacement character, while FF is replaced alone and the "a" behind it survives.
        for (size_t i = 0; i < c.text.size();) got.push_back(NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

class FontAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A failed ASSERT in SetUp keeps the test body from running, so no test lays out text
        // without a context or an opened font.
        ASSERT_TRUE(test::EnsureGlContext(error)) << error;
        ASSERT_TRUE(fonts.Open(std::string(SS_FONT_DIR) + "/DejaVuSans.ttf", error)) << error;
    }
    // Bounds of all quads.
    static std::pair<glm::vec2, glm::vec2> Bounds(const std::vector<GlyphQuad>& quads) {
        // The start values are inverted so that the first quad replaces both. An empty list would
        // return them unchanged, with lo above hi, so callers check the quad count first.
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const GlyphQuad& q : quads) {
            lo = glm::min(lo, q.min);
            hi = glm::max(hi, q.max);
        }
        return {lo, hi};
    }

    FontAtlas fonts;
    std::vector<GlyphQuad> quads;
};

TEST_F(FontAtlasTest, AlignsInsideTheBox) {
    struct Case {
        TextAlign h, v;
    };
    const glm::vec2 boxMin{100, 100}, boxMax{400, 200};
    for (const Case c :
         {Case{TextAlign::Start, TextAlign::Start}, Case{TextAlign::Middle, TextAlign::Middle},
          Case{TextAlign::End, TextAlign::End}}) {
        // The list belongs to the fixture and is reused, so it is emptied before each layout to
        // keep the count and bounds to this case alone.
        quads.clear();
        fonts.Layout("Money 300", 24, boxMin, boxMax, c.h, c.v, quads);
        ASSERT_EQ(quads.size(), 8u);  // the space has no quad
        const auto [lo, hi] = Bounds(quads);
        EXPECT_GE(lo.x, boxMin.x - 2);
        EXPECT_LE(hi.x, boxMax.x + 2);
        if (c.h == TextAlign::Start) {
            EXPECT_NEAR(lo.x, boxMin.x, 3);
        }
        if (c.h == TextAlign::End) {
            EXPECT_NEAR(hi.x, boxMax.x, 3);
        }
        if (c.h == TextAlign::Middle) {
            // The middle of the box is (100 + 400) / 2 = 250 across and, below, (100 + 200) / 2 =
            // 150 in height.
            EXPECT_NEAR((lo.x + hi.x) * 0.5f, 250.0f, 3);
        }
        // The y axis points up, so vertical Start is the bottom edge of the box and End is the top
        // edge.
        if (c.v == TextAlign::Start) {
            EXPECT_NEAR(lo.y, boxMin.y, 3);
        }
        if (c.v == TextAlign::End) {
            EXPECT_NEAR(hi.y, boxMax.y, 3);
        }
        if (c.v == TextAlign::Middle) {
            EXPECT_NEAR((lo.y + hi.y) * 0.5f, 150.0f, 3);
        }
    }
}

TEST_F(FontAtlasTest, LinesStackDownAndSizesScale) {
    const glm::vec2 one = fonts.Measure("Win", 20);
    const glm::vec2 two = fonts.Measure("Win\nWin", 20);
    const glm::vec2 big = fonts.Measure("Win", 40);
    // The width of a text is that of its widest line, so repeating the same line adds height only.
    EXPECT_FLOAT_EQ(two.x, one.x);
    EXPECT_GT(two.y, one.y * 1.8f);
    EXPECT_NEAR(big.x / one.x, 2.0f, 0.2f);
    fonts.Layout("A\nA", 20, {0, 0}, {100, 100}, TextAlign::Start, TextAlign::End, quads);
    // Three characters give two quads, because the line break draws nothing.
    ASSERT_EQ(quads.size(), 2u);
    // With y pointing up, a lower line has smaller values: its top edge may pass the first line's
    // bottom edge by less than one pixel.
    EXPECT_LT(quads[1].max.y, quads[0].min.y + 1);  // the second line is below the first
    quads.clear();
    fonts.Layout("", 20, {0, 0}, {100, 100}, TextAlign::Start, TextAlign::End, quads);
    EXPECT_TRUE(quads.empty());
}

TEST_F(FontAtlasTest, WrapKeepsEveryLineWithinTheWidthAndLosesNoCharacter) {
    struct Case {
        std::string text;
        float width;
        int minLines;  // at least this many lines after the wrap
    };
    const Case cases[] = {
        {"Assets/maps/map3.json: line 7, /map/children/4/position: expected [x, y, z]", 200, 3},
        {"short", 400, 1},
        {"one two three four five six seven eight nine ten", 120, 4},
        // A path without spaces is broken inside, not left running off the screen.
        {"/a/very/long/folder/name/without/any/space/at/all/in/it.json", 150, 3},
        {"first line\nsecond line", 400, 2},
    };
    for (const Case& c : cases) {
        const std::string wrapped = fonts.Wrap(c.text, 20, c.width);
        std::string lines = wrapped;
        int count = 1;
        size_t start = 0;
        // Runs one step past the last character, so that the end of the text closes the final line
        // as a line break would. For "short" left whole, the only line is measured at index 5 and
        // the count stays 1.
        for (size_t at = 0; at <= wrapped.size(); ++at) {
            if (at < wrapped.size() && wrapped[at] != '\n') continue;
            EXPECT_LE(fonts.Measure(wrapped.substr(start, at - start), 20).x, c.width)
                << "a line of \"" << wrapped << "\" is too wide";
            if (at < wrapped.size()) ++count;
            start = at + 1;
        }
        EXPECT_GE(count, c.minLines) << wrapped;
        // Breaks replace spaces or come between characters; nothing else changes.
        std::string joined, original;
        // Spaces and line breaks are dropped from both texts, so "one two" and "one\ntwo" both
        // become "onetwo", and a path broken inside a word joins up again. A lost, doubled or
        // reordered letter still makes them differ.
        for (char ch : wrapped) {
            if (ch != '\n' && ch != ' ') joined += ch;
        }
        for (char ch : c.text) {
            if (ch != '\n' && ch != ' ') original += ch;
        }
        EXPECT_EQ(joined, original);
    }
    // This comparison is exact, so text that already fits must keep its spaces and gain no break.
    EXPECT_EQ(fonts.Wrap("fits on one line", 20, 1000), "fits on one line");
}

}  // namespace
}  // namespace ss
