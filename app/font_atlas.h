// Glyphs rendered by SDL2_ttf (DejaVu Sans) into one alpha texture, cached per pixel size,
// and the layout of a text into glyph quads. Every label of the UI and every world-space
// text goes through here. Glyphs are rendered on first use; a frame whose glyphs are all
// cached allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include <SDL2/SDL_ttf.h>

#include "app/gl_api.h"

namespace ss {

enum class TextAlign { Start, Middle, End };  // left/bottom, centre, right/top

struct GlyphQuad {
    glm::vec2 min, max;      // pixels, y up, relative to the layout origin
    glm::vec2 uvMin, uvMax;  // in the atlas texture
};

class FontAtlas {
public:
    static constexpr int kAtlasSize = 1024;

    FontAtlas() = default;
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Opens the font file and makes the (GL) atlas texture. Needs a current GL context.
    bool Open(const std::string& fontPath, std::string& error);
    GLuint texture() const { return texture_; }

    // Lays the UTF-8 text out in the box [boxMin, boxMax] (pixels, y up), one line per
    // '\n', and appends its quads. Pixel sizes are rounded and kept within [4, 256].
    void Layout(std::string_view text, float pixelSize, glm::vec2 boxMin, glm::vec2 boxMax,
                TextAlign horizontal, TextAlign vertical, std::vector<GlyphQuad>& out);
    // Width and height in pixels of the laid-out text.
    glm::vec2 Measure(std::string_view text, float pixelSize);
    // The text with line breaks put in so that no line is wider than maxWidth pixels: at
    // the last space that keeps a line within it, or inside a word (a long path) that is
    // wider on its own. Breaks already in the text stay.
    std::string Wrap(std::string_view text, float pixelSize, float maxWidth);

    // Uploads glyphs rendered since the last call. Call once per frame before drawing.
    void Flush();

private:
    struct Glyph {
        glm::vec2 uvMin, uvMax;
        int width = 0, height = 0;
        int advance = 0;
    };
    struct Face {
        TTF_Font* font = nullptr;
        int ascent = 0, lineSkip = 0, height = 0;
    };

    Face* FaceFor(int pixelSize);
    const Glyph* GlyphFor(Face& face, int pixelSize, char32_t codepoint);
    bool Pack(int width, int height, int& x, int& y);
    void Clear();

    std::string path_;
    std::unordered_map<int, Face> faces_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::vector<uint8_t> pixels_;  // CPU copy of the atlas, uploaded by Flush
    bool dirty_ = false;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    GLuint texture_ = 0;
};

// Decodes one UTF-8 code point at text[i] and advances i; malformed bytes give U+FFFD.
char32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace ss
