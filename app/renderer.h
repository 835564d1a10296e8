// The OpenGL renderer: draws one DrawList into the current framebuffer.
//
// Passes, in order: opaque meshes (lit by one directional light, each shaded from its foot
// to its top, the track's surface banded across, the far track faded into the clear colour
// from DrawList::fogStart to fogEnd), grounding shadows (soft dark ellipses on the ground
// surface under each object), trails, transparent meshes back to front, world-space texts,
// then the UI in drawing order over everything.
// Needs a current GL 3.3 core (or GLES 3.0) context for its whole life.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/draw_list.h"
#include "app/font_atlas.h"
#include "app/gl_shader.h"

namespace ss {

struct GlRendererOptions {
    std::string fontPath;       // a TrueType font for every text
    std::string pictureFolder;  // UI pictures: <folder>/<name>.png; empty: plain colours
};

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool Init(const GlRendererOptions& options, std::string& error);
    // Draws into the bound framebuffer at the given size in pixels.
    void Render(const DrawList& list, glm::ivec2 framebufferSize);
    // The pixels of the bound framebuffer, bottom row first, RGBA, alpha forced opaque.
    void ReadPixels(glm::ivec2 size, std::vector<uint8_t>& rgba) const;

    FontAtlas& fonts() { return fonts_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct SpriteVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    enum class SpriteMode : int { Solid = 0, Text = 1, Picture = 2, Blob = 3 };
    struct SpriteBatch {
        uint32_t first = 0, count = 0;
        SpriteMode mode = SpriteMode::Solid;
        GLuint texture = 0;
    };

    void UploadMeshes();
    void DrawMeshes(const DrawList& list, bool transparent);
    void BuildShadows(const DrawList& list);
    void BuildTrails(const DrawList& list);
    void BuildWorldTexts(const DrawList& list);
    void BuildUi(const DrawList& list);
    void AddQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 uvA, glm::vec2 uvC,
                 glm::vec4 color, SpriteMode mode, GLuint texture);
    void AddQuadColors(const glm::vec3 (&corners)[4], const glm::vec4 (&colors)[4],
                       SpriteMode mode);
    void DrawSprites(const glm::mat4& matrix);
    GLuint Picture(const std::string& name);

    GlRendererOptions options_;
    FontAtlas fonts_;
    ShaderProgram litShader_;
    ShaderProgram spriteShader_;
    GpuMesh meshes_[static_cast<size_t>(PrimitiveShape::Count)];
    GLuint spriteVao_ = 0, spriteVbo_ = 0;
    size_t spriteCapacity_ = 0;
    std::vector<SpriteVertex> sprites_;
    std::vector<SpriteBatch> batches_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<uint32_t> order_;
    std::vector<uint32_t> grounds_;
    std::unordered_map<std::string, GLuint> pictures_;  // 0: missing, plain colour
    glm::mat4 viewProjection_{1.0f};
    bool ready_ = false;
};

}  // namespace ss
