// SDL2_ttf glyph cache on a shelf-packed alpha atlas, and left/centre/right text layout.
#include "app/font_atlas.h"

#include <algorithm>
#include <cmath>

namespace ss {

namespace {

// Turns UTF-8 text into textured quads, rendering each glyph the first time it is needed. Measure,
// Wrap and Layout all round the size, fetch its face, decode code points and ask GlyphFor for each
// glyph; a miss there renders it, packs it into the CPU copy of the atlas and marks that dirty.
// Open must succeed before any of this, and Flush must run after layout and before drawing, or new
// glyphs are missing from the texture. When the atlas is full it is emptied and refilled, which
// invalidates earlier glyph pointers and texture coordinates.
constexpr int kPadding = 1;  // keeps linear filtering from bleeding between glyphs

// The size fills the high 32 bits and the code point the low 32, so the same letter at two sizes
// gets two entries.
uint64_t GlyphKey(int pixelSize, char32_t codepoint) {
    return (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
}

// Nearby sizes share one face and one set of glyphs: 12.4 becomes 12 and 12.6 becomes 13. The
// clamp also bounds how many faces can ever be open.
int RoundSize(float pixelSize) {
    return std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 256);
}

}  // namespace

// Needs i < text.size(), as the lead byte is read unchecked. At least one byte is consumed
// whatever it holds, so the callers' loops always end.
char32_t NextCodepoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    // The lead byte's high bits tell how many bytes follow, and its low bits start the value: C3
    // A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07u;
    } else
        return U'\uFFFD';
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so decoding resumes at it: C3 41 gives U+FFFD and
        // then 'A'.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return U'\uFFFD';
        cp = (cp << 6) | (byte(i++) & 0x3Fu);
    }
    return cp;
}

// The fonts are closed while SDL_ttf is still running, and the texture needs its GL context to be
// current here.
FontAtlas::~FontAtlas() {
    for (auto& [size, face] : faces_) TTF_CloseFont(face.font);
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    if (TTF_WasInit() != 0) TTF_Quit();
}

bool FontAtlas::Open(const std::string& fontPath, std::string& error) {
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    // This only proves that the file is a usable font; FaceFor opens it again at each size the
    // text asks for.
    TTF_Font* probe = TTF_OpenFont(fontPath.c_str(), 16);
    if (probe == nullptr) {
        error = "font " + fontPath + ": " + TTF_GetError();
        TTF_Quit();
        return false;
    }
    TTF_CloseFont(probe);
    path_ = fontPath;
    pixels_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are one byte per pixel with no padding between them. GL's default alignment of 4 would
    // fit only because kAtlasSize is a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 pixels_.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// A size that failed to open is stored too, with a null font, so it is not tried again on every
// call. The pointer stays valid as sizes are added, since unordered_map does not move its
// elements.
FontAtlas::Face* FontAtlas::FaceFor(int pixelSize) {
    auto it = faces_.find(pixelSize);
    if (it != faces_.end()) return it->second.font != nullptr ? &it->second : nullptr;
    Face face;
    face.font = TTF_OpenFont(path_.c_str(), pixelSize);
    if (face.font != nullptr) {
        face.ascent = TTF_FontAscent(face.font);
        face.lineSkip = TTF_FontLineSkip(face.font);
        face.height = TTF_FontHeight(face.font);
    }
    auto& stored = faces_.emplace(pixelSize, face).first->second;
    return stored.font != nullptr ? &stored : nullptr;
}

// Fills shelves from left to right, each as high as its tallest glyph. Glyphs 20 wide and 30 and
// 25 high land at x 0 and 21, and the next shelf starts at y 31. On false x and y are untouched,
// though a new shelf may already have been begun.
bool FontAtlas::Pack(int width, int height, int& x, int& y) {
    if (width + kPadding > kAtlasSize || height + kPadding > kAtlasSize) return false;
    if (shelfX_ + width + kPadding > kAtlasSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_ + kPadding;
        shelfHeight_ = 0;
    }
    if (shelfY_ + height + kPadding > kAtlasSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += width + kPadding;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

// Every Glyph pointer handed out before dies here; the faces stay open. The pixels are zeroed so
// that old glyphs do not show through in the gaps between new ones.
void FontAtlas::Clear() {
    glyphs_.clear();
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    dirty_ = true;
}

// The result holds only until the next call, because a miss may clear the atlas; callers use or
// copy what they need first. Null means that the font lacks even '?'.
const FontAtlas::Glyph* FontAtlas::GlyphFor(Face& face, int pixelSize, char32_t codepoint) {
    const uint64_t key = GlyphKey(pixelSize, codepoint);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    Glyph glyph;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (TTF_GlyphMetrics32(face.font, codepoint, &minX, &maxX, &minY, &maxY, &glyph.advance) != 0) {
        if (codepoint == U'?') return nullptr;
        return GlyphFor(face, pixelSize, U'?');  // not in the font: show something
    }
    // A space keeps its advance but has zero width, so Layout moves on without adding a quad.
    if (codepoint != U' ') {
        SDL_Surface* rendered =
            TTF_RenderGlyph32_Blended(face.font, codepoint, SDL_Color{255, 255, 255, 255});
        // In RGBA32 the bytes lie in the order R, G, B, A on any machine, so the copy below finds
        // the coverage at offset 3.
        SDL_Surface* rgba = rendered != nullptr
                                ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0)
                                : nullptr;
        SDL_FreeSurface(rendered);
        if (rgba != nullptr) {
            int x = 0, y = 0;
            if (!Pack(rgba->w, rgba->h, x, y)) {
                // Full: start over. Quads laid out earlier this frame may show wrong
                // glyphs for one frame; the next frame lays them out again.
                Clear();
                Pack(rgba->w, rgba->h, x, y);
            }
            const auto* src = static_cast<const uint8_t*>(rgba->pixels);
            for (int row = 0; row < rgba->h; ++row) {
                for (int col = 0; col < rgba->w; ++col) {
                    pixels_[static_cast<size_t>(y + row) * kAtlasSize +
                            static_cast<size_t>(x + col)] = src[row * rgba->pitch + col * 4 + 3];
                }
            }
            const float s = 1.0f / kAtlasSize;
            glyph.width = rgba->w;
            glyph.height = rgba->h;
            // Bitmap rows run downwards while quads have y up, so uvMin takes the bottom row. A 10
            // by 20 glyph at the origin gets uvMin (0, 20/1024) and uvMax (10/1024, 0).
            glyph.uvMin = {static_cast<float>(x) * s, static_cast<float>(y + rgba->h) * s};
            glyph.uvMax = {static_cast<float>(x + rgba->w) * s, static_cast<float>(y) * s};
            dirty_ = true;
            SDL_FreeSurface(rgba);
        }
    }
    return &glyphs_.emplace(key, glyph).first->second;
}

// The width is the widest line's sum of advances. Three lines with height 20 and line skip 22 are
// 20 + 2 * 22 = 64 high; empty text still counts as one line.
glm::vec2 FontAtlas::Measure(std::string_view text, float pixelSize) {
    const int size = RoundSize(pixelSize);
    Face* face = FaceFor(size);
    if (face == nullptr) return {0.0f, 0.0f};
    int lines = 1, width = 0, lineWidth = 0;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodepoint(text, i);
        if (cp == U'\n') {
            ++lines;
            lineWidth = 0;
            continue;
        }
        if (const Glyph* g = GlyphFor(*face, size, cp)) lineWidth += g->advance;
        width = std::max(width, lineWidth);
    }
    return {static_cast<float>(width),
            static_cast<float>(face->height + (lines - 1) * face->lineSkip)};
}

std::string FontAtlas::Wrap(std::string_view text, float pixelSize, float maxWidth) {
    const int size = RoundSize(pixelSize);
    Face* face = FaceFor(size);
    std::string out(text);
    if (face == nullptr) return out;
    size_t lineStart = 0;
    size_t lastSpace = std::string::npos;  // in the current line
    int lineWidth = 0;
    for (size_t i = 0; i < out.size();) {
        const size_t at = i;
        const char32_t cp = NextCodepoint(out, i);
        if (cp == U'\n') {
            lineStart = i;
            lastSpace = std::string::npos;
            lineWidth = 0;
            continue;
        }
        const Glyph* g = GlyphFor(*face, size, cp);
        const int advance = g != nullptr ? g->advance : 0;
        // A line's first character is never pushed down, so a glyph wider than maxWidth cannot
        // loop for ever. A space may hang over the edge, since the next character turns it into
        // the break.
        if (lineWidth + advance > maxWidth && at > lineStart && cp != U' ') {
            if (lastSpace != std::string::npos) {
                out[lastSpace] = '\n';
                lineStart = lastSpace + 1;
            } else {
                // The insertion moves the current character one byte along, so i must follow;
                // replacing a space above leaves the length as it was.
                out.insert(at, 1, '\n');
                lineStart = at + 1;
                ++i;
            }
            lastSpace = std::string::npos;
            // The current character is already past i, so the new line's width must include it.
            // With 10-pixel glyphs and maxWidth 45, "aa bb" breaks when the second b reaches 50,
            // and the new line starts at 20.
            lineWidth = static_cast<int>(
                Measure(std::string_view(out).substr(lineStart, i - lineStart), pixelSize).x);
            continue;
        }
        if (cp == U' ') lastSpace = at;
        lineWidth += advance;
    }
    return out;
}

void FontAtlas::Layout(std::string_view text, float pixelSize, glm::vec2 boxMin, glm::vec2 boxMax,
                       TextAlign horizontal, TextAlign vertical, std::vector<GlyphQuad>& out) {
    const int size = RoundSize(pixelSize);
    Face* face = FaceFor(size);
    if (face == nullptr || text.empty()) return;
    // Measuring first also renders the text's glyphs before any quad is added.
    const glm::vec2 extent = Measure(text, pixelSize);
    // Top of the first line's cell.
    float top = boxMax.y;
    // With a box from 0 to 100 and text 40 high, the top is 70 and the text ends at 30. Text
    // larger than the box is not clipped.
    if (vertical == TextAlign::Middle) top = (boxMin.y + boxMax.y + extent.y) * 0.5f;
    if (vertical == TextAlign::Start) top = boxMin.y + extent.y;

    size_t lineStart = 0;
    // The <= lets a trailing newline yield one last empty line; after it lineStart passes the end.
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        const float lineWidth = Measure(line, pixelSize).x;
        float x = boxMin.x;
        if (horizontal == TextAlign::Middle) x = (boxMin.x + boxMax.x - lineWidth) * 0.5f;
        if (horizontal == TextAlign::End) x = boxMax.x - lineWidth;
        x = std::round(x);  // whole pixels keep small text sharp
        const float cellTop = std::round(top);
        for (size_t i = 0; i < line.size();) {
            const Glyph* g = GlyphFor(*face, size, NextCodepoint(line, i));
            if (g == nullptr) continue;
            if (g->width > 0) {
                out.push_back({{x, cellTop - static_cast<float>(g->height)},
                               {x + static_cast<float>(g->width), cellTop},
                               g->uvMin,
                               g->uvMax});
            }
            x += static_cast<float>(g->advance);
        }
        top -= static_cast<float>(face->lineSkip);
        lineStart = lineEnd + 1;
    }
}

// However many glyphs are new, the whole atlas goes up once. Without a texture the dirty mark is
// kept.
void FontAtlas::Flush() {
    if (!dirty_ || texture_ == 0) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasSize, kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                    pixels_.data());
    dirty_ = false;
}

}  // namespace ss
